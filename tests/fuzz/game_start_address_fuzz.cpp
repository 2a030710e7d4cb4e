// The game start address comes from a web page: any text must give a sane answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/game_start_address.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string address;
  for (size_t i = 0; i + 1 < size; i += 2) address += char16_t(data[i] | data[i + 1] << 8);
  GameStartAddress parsed = ParseGameStartAddress(address);
  Require(parsed.recognised == IsGameStartAddress(address));
  for (const std::u16string* value : {&parsed.serverId, &parsed.account}) {
    Require(value->size() < kGameStartValueUnits);
    Require(value->find_first_of(u"&#") == std::u16string::npos);  // a value ends at either
    Require(address.find(*value) != std::u16string::npos);  // cut out of the address, never made up
  }
  if (!parsed.recognised) Require(parsed.serverId.empty() && parsed.account.empty());
  return 0;
}
