#include "launcher/game_start_address.h"

#include "platform/text.h"

bool IsGameStartAddress(const std::u16string& address) {
  if (address == u"about:blank") return false;
  static const char16_t* const kKeys[] = {u"uid", u"token", u"sid", u"isclient"};
  for (const char16_t* key : kKeys) {
    // Only the first occurrence counts: a key at the very start fails even if it recurs later.
    size_t at = address.find(key);
    if (at == std::u16string::npos || at == 0) return false;
  }
  return true;
}

std::u16string TakeLoginValue(const std::u16string& address, const std::u16string& marker) {
  size_t at = address.find(marker);
  if (at == std::u16string::npos) return {};
  size_t start = at + marker.size();
  // "#" ends the query: what follows is the page's fragment, never part of the value.
  size_t end = address.find_first_of(u"&#", start);
  std::u16string value =
      address.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  // A longer value would not fit the game window's fields; it is cut rather than overflowing.
  return plat::CutToUnits(value, kGameStartValueUnits);
}

GameStartAddress ParseGameStartAddress(const std::u16string& address) {
  GameStartAddress result;
  if (!IsGameStartAddress(address)) return result;
  result.recognised = true;
  result.serverId = TakeLoginValue(address, u"sid=");
  result.account = TakeLoginValue(address, u"acc=");
  return result;
}
