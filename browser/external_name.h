// The one name the external object answers: any name that begins with "xxy", where full-width
// and half-width forms of a letter count as equal and upper and lower case do not. The rule is
// kept here once; the Win32 object calls it directly and web engines that must answer inside
// the page get a script generated from the same table.
#pragma once
#include <string>

// The prefix every member name starts with (the first three characters of "xxyyzz").
extern const char16_t kExternalMemberPrefix[];
constexpr size_t kExternalMemberPrefixLength = 3;

// The half-width form of a full-width character (and the ordinary space for the ideographic
// one); any other character as it is.
char16_t FoldWidth(char16_t c);

// True when the zero-terminated `name` is at least three characters long and its first three,
// width folded, are "xxy". A null name is no member.
bool IsExternalMemberName(const char16_t* name);
bool IsExternalMemberName(const std::u16string& name);

// A JavaScript function expression, function(name) -> boolean, that applies the same rule to a
// page's string (JavaScript strings are UTF-16 too).
std::string ExternalMemberRuleScript();
