// Text at the edges of the program: the portable code holds UTF-16, the backends speak UTF-8
// (GTK, files) or wchar_t (Windows). Conversions live here so that every limit the program
// states in UTF-16 units means the same on every platform.
#pragma once
#include <string>

namespace plat {

std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const std::string& text);

// Copies at most `units - 1` UTF-16 units, as a fixed buffer of `units` would hold them, and
// never leaves half of a surrogate pair at the end.
std::u16string CutToUnits(const std::u16string& text, size_t units);

}  // namespace plat
