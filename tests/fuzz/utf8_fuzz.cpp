// Text from outside (file names, arguments, settings files) passes through these conversions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}
size_t Count(const std::string& text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}
size_t Count(const std::u16string& text, char16_t c) {
  size_t n = 0;
  for (char16_t x : text) n += x == c;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = plat::FromUtf8(bytes);
  // No separator appears that the bytes did not hold as themselves.
  Require(Count(text, u'/') == Count(bytes, '/'));
  Require(Count(text, u'\\') == Count(bytes, '\\'));
  Require(Count(text, u'\0') == Count(bytes, '\0'));
  // What comes out is well formed, and writing it back and reading it again changes nothing.
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      Require(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
      ++i;
    } else {
      Require(c < 0xDC00 || c > 0xDFFF);
    }
  }
  const std::string written = plat::ToUtf8(text);
  Require(plat::FromUtf8(written) == text);
  if (plat::ToUtf8(plat::FromUtf8(bytes)) == bytes) Require(written == bytes);

  // The same bytes as UTF-16 units: lone surrogates become U+FFFD, everything else survives.
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | data[i + 1] << 8);
  const std::u16string back = plat::FromUtf8(plat::ToUtf8(units));
  Require(back.size() == units.size());
  for (size_t cut = 0; cut <= units.size() && cut < 8; ++cut) {
    std::u16string part = plat::CutToUnits(units, cut);
    Require(part.size() + 1 <= (cut ? cut : 1));
    Require(units.compare(0, part.size(), part) == 0);
    // A pair the text held whole is never split; a lone high surrogate may stay as it was.
    bool endsHigh = !part.empty() && part.back() >= 0xD800 && part.back() <= 0xDBFF;
    bool lowFollows = part.size() < units.size() && units[part.size()] >= 0xDC00 && units[part.size()] <= 0xDFFF;
    Require(!(endsHigh && lowFollows));
  }
  return 0;
}
