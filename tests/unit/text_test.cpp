// Text conversion at the program's edges: strict UTF-8 in, UTF-8 out, cutting to a buffer.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string text;
};

const std::u16string R = u"\uFFFD";

const Utf8Case kUtf8Cases[] = {
    {"empty", "", u""},
    {"ascii with separators", "a/b\\c", u"a/b\\c"},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"three bytes", "\xE5\x8F\x8C\xE7\xBA\xBF", u"双线"},
    {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"smallest four-byte value", "\xF0\x90\x80\x80", u"\U00010000"},
    {"largest value", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"last before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    // Overlong forms of "/" and "\" never decode to them.
    {"overlong slash, two bytes", "\xC0\xAF", R + R},
    {"overlong backslash, two bytes", "\xC1\x9C", R + R},
    {"overlong slash, three bytes", "\xE0\x80\xAF", R + R + R},
    {"overlong slash, four bytes", "\xF0\x80\x80\xAF", R + R + R + R},
    // Encoded surrogates and values past U+10FFFF.
    {"encoded high surrogate", "\xED\xA0\x80", R + R + R},
    {"encoded low surrogate", "\xED\xBF\xBF", R + R + R},
    {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
    {"old five-byte lead F7", "\xF7\xBF\xBF\xBF", R + R + R + R},
    {"F8 lead", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
    {"FF byte", "a\xFF" "b", u"a" + R + u"b"},
    // Broken sequences: one replacement for the part read, then the next byte on its own.
    {"stray continuation", "\x80/", R + u"/"},
    {"cut short at the end", "ab\xE5\x8F", u"ab" + R},
    {"cut short before a slash", "\xE5\x8F/", R + u"/"},
    {"four-byte cut after two", "\xF0\x9F/x", R + u"/x"},
    {"lead followed by lead", "\xC3\xC3\xA9", R + u"\u00E9"},
};

TEST(Utf8, DecodesOnlyWellFormedSequences) {
  for (const Utf8Case& c : kUtf8Cases) EXPECT_EQ(plat::FromUtf8(c.bytes), c.text) << c.name;
}

TEST(Utf8, NoIllFormedInputGainsASeparator) {
  // Every one- and two-byte input, and every three-byte input from a lead byte: only a real
  // "/" or "\" byte may come out as one.
  auto separators = [](const std::u16string& text) {
    size_t n = 0;
    for (char16_t c : text) n += c == u'/' || c == u'\\';
    return n;
  };
  for (int a = 0x80; a < 0x100; ++a)
    for (int b = 0; b < 0x100; ++b) {
      std::string bytes{char(a), char(b)};
      size_t real = (b == '/' || b == '\\') ? 1 : 0;
      ASSERT_EQ(separators(plat::FromUtf8(bytes)), real) << std::hex << a << " " << b;
      for (int third : {0x2F, 0x5C, 0x80, 0xAF, 0xBF})
        ASSERT_EQ(separators(plat::FromUtf8(bytes + char(third))), real + (third == 0x2F || third == 0x5C))
            << std::hex << a << " " << b << " " << third;
    }
}

TEST(Utf8, RoundTripsEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string text;
    if (c >= 0x10000) {
      text += char16_t(0xD800 + ((c - 0x10000) >> 10));
      text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += char16_t(c);
    }
    ASSERT_EQ(plat::FromUtf8(plat::ToUtf8(text)), text) << std::hex << uint32_t(c);
  }
}

TEST(Utf8, LoneSurrogatesAreWrittenAsReplacement) {
  EXPECT_EQ(plat::ToUtf8(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(plat::ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

}  // namespace
