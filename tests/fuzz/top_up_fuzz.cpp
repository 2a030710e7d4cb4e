// The top-up address and the server label are built from login values that a web page chose.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/login_text.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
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
  if (pay.size() + 8 + 9 + 2 * (kLoginValueUnits - 1) < kTopUpUnits) {
    // With room for the longest query nothing is cut and the page comes first, unchanged.
    Require(address.compare(0, pay.size(), pay) == 0);
    if (server.empty() && account.empty()) Require(address == pay);
    if (!server.empty()) Require(address.find(u"server=") != std::u16string::npos);
    if (!account.empty()) Require(address.find(u"account=") != std::u16string::npos);
  }
  const std::u16string label = ServerLabelText(server);
  Require(label.size() < kLabelUnits);
  Require(label.compare(0, 2, u"双线") == 0 && label.back() == u'区');
  return 0;
}
