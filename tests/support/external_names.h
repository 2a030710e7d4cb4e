// Which names a page may read as the external object's one member: the rule's table, run on the
// rule itself and the object (fake platform), on the page script in WebKit (GTK) and on the COM
// face and the system's width-insensitive comparison (Windows).
#pragma once

struct ExternalNameCase {
  const char16_t* name;
  bool member;
};

// Width folds, case does not; three characters are the least that can match.
inline const ExternalNameCase kExternalNameCases[] = {
    {u"xxyyzz", true},
    {u"xxy", true},
    {u"xxyab", true},
    {u"xxyanything", true},
    {u"xxyyzzXX", true},
    {u"\uff58\uff58\uff59\uff59\uff5a\uff5a", true},  // ｘｘｙｙｚｚ
    {u"\uff58x\uff59", true},                          // ｘxｙ
    {u"\uff58x\uff59zz", true},
    {u"xx\uff59", true},
    {u"XXYYZZ", false},
    {u"xXy", false},
    {u"xxY", false},
    {u"\uff38\uff58\uff59", false},  // Ｘｘｙ: width folds, case still counts
    {u"xxz", false},
    {u"yxx", false},
    {u" xxy", false},
    {u"\u3000xxy", false},
    {u"\u3000\uff58\uff58\uff59", false},
    {u"xx\u3000", false},
    {u"xx", false},
    {u"x", false},
    {u"", false},
    {u"\uff58\uff58", false},
    {u"\u1e8bxy", false},  // a letter with a dot above is another letter
    {u"xx\u0000y", false},  // the name ends at the first null
    {u"toString", false},   // names every script object answers
    {u"then", false},
    {u"constructor", false},
    {u"__proto__", false},
    {u"valueOf", false},
    {u"abc", false},
};
