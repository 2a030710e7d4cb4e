// The top-up address and the server label are built from login values that a web page chose.
// Whatever they hold, the address stays one address: the page, then at most the two parameters,
// each whole and written byte by byte as a query may hold it, or left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/login_text.h"
#include "platform/text.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}

// Checked on its own terms rather than against QueryValueText: each byte of the value's UTF-8
// is either kept (printable ASCII that a query may hold raw, "%" among them) or "%XX".
bool IsValueWritten(const std::u16string& value, const std::u16string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t at = 0;
  for (unsigned char byte : plat::ToUtf8(value)) {
    bool raw = byte > 0x20 && byte < 0x7F && !std::strchr("\"<>\\^`{|}&#", byte);
    if (raw) {
      if (at >= text.size() || text[at] != byte) return false;
      ++at;
    } else {
      if (text.compare(at, 3, std::u16string{u'%', char16_t(kHex[byte >> 4]), char16_t(kHex[byte & 15])}) != 0)
        return false;
      at += 3;
    }
  }
  return at == text.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three texts of UTF-16 units, split at the first two zero units.
  std::u16string parts[3];
  int part = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t c = char16_t(data[i] | data[i + 1] << 8);
    if (c == 0 && part < 2) ++part;
    else parts[part] += c;
  }
  const std::u16string& pay = parts[0];
  const std::u16string& server = parts[1];
  const std::u16string& account = parts[2];
  const std::u16string address = TopUpAddress(pay, server, account);
  Require(address.size() < kTopUpUnits);
  if (pay.size() < kTopUpUnits) {
    // A page that fits comes first, unchanged; after it only whole parameters.
    Require(address.compare(0, pay.size(), pay) == 0);
    std::u16string rest = address.substr(pay.size());
    bool hasQuery = pay.find(u'?') != std::u16string::npos;
    const struct {
      const char16_t* key;
      std::u16string value;
    } parameters[] = {{u"server=", plat::CutToUnits(server, kLoginValueUnits)},
                      {u"account=", plat::CutToUnits(account, kLoginValueUnits)}};
    size_t length = pay.size();
    for (const auto& p : parameters) {
      if (p.value.empty()) continue;
      const std::u16string key = std::u16string(hasQuery ? u"&" : u"?") + p.key;
      const std::u16string written = QueryValueText(p.value);
      Require(IsValueWritten(p.value, written));
      if (rest.compare(0, key.size(), key) == 0) {
        Require(rest.compare(key.size(), written.size(), written) == 0);
        rest.erase(0, key.size() + written.size());
        length += key.size() + written.size();
        hasQuery = true;
      } else {
        // Left out only when it would not have fitted.
        Require(length + key.size() + written.size() > kTopUpUnits - 1);
      }
    }
    Require(rest.empty());
  }
  const std::u16string label = ServerLabelText(server);
  Require(label.size() < kLabelUnits);
  Require(label.compare(0, 2, u"双线") == 0 && label.back() == u'区');
  return 0;
}
