#include "browser/external_name.h"

#include <cstdint>
#include <cstdio>

const char16_t kExternalMemberPrefix[] = u"xxy";

namespace {

// Width folding as the system's string comparison applies it when told to ignore width: the
// full-width forms of printable ASCII, and the ideographic space. Other width pairs (katakana,
// hangul, symbols) never fold to a letter of the prefix, so they cannot change an answer.
struct WidthFold {
  char16_t first;
  char16_t last;
  int32_t offset;
};
constexpr WidthFold kWidthFolds[] = {
    {0xFF01, 0xFF5E, 0x0021 - 0xFF01},
    {0x3000, 0x3000, 0x0020 - 0x3000},
};

}  // namespace

char16_t FoldWidth(char16_t c) {
  for (const WidthFold& fold : kWidthFolds)
    if (c >= fold.first && c <= fold.last) return static_cast<char16_t>(c + fold.offset);
  return c;
}

bool IsExternalMemberName(const char16_t* name) {
  if (name == nullptr) return false;
  for (size_t i = 0; i < kExternalMemberPrefixLength; ++i) {
    if (name[i] == 0) return false;  // shorter than the prefix: never read past its end
    if (FoldWidth(name[i]) != kExternalMemberPrefix[i]) return false;
  }
  return true;
}

bool IsExternalMemberName(const std::u16string& name) {
  // A name with an embedded zero ends there, as a zero-terminated name would.
  return IsExternalMemberName(name.c_str());
}

std::string ExternalMemberRuleScript() {
  std::string folds;
  for (const WidthFold& fold : kWidthFolds) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s[%u,%u,%d]", folds.empty() ? "" : ",", unsigned(fold.first),
                  unsigned(fold.last), int(fold.offset));
    folds += entry;
  }
  std::string prefix;
  for (size_t i = 0; i < kExternalMemberPrefixLength; ++i)
    prefix += (i ? "," : "") + std::to_string(unsigned(kExternalMemberPrefix[i]));
  return "function(name){"
         "if(typeof name!=='string'||name.length<" + std::to_string(kExternalMemberPrefixLength) + ")return false;"
         "var prefix=[" + prefix + "],folds=[" + folds + "];"
         "for(var i=0;i<prefix.length;i++){"
         "var c=name.charCodeAt(i);"
         "if(c===0)return false;"
         "for(var j=0;j<folds.length;j++){if(c>=folds[j][0]&&c<=folds[j][1]){c+=folds[j][2];break;}}"
         "if(c!==prefix[i])return false;}"
         "return true;}";
}
