// Recognises the address at which the game starts and takes the login values out of it.
// Pure string work: no window system, no browser.
#pragma once
#include <string>

struct GameStartAddress {
  bool recognised = false;
  std::u16string serverId;  // after "sid=", at most 99 units
  std::u16string account;   // after "acc=", at most 99 units
};

// Login values are held in fields of this many UTF-16 units, the terminator included.
constexpr size_t kGameStartValueUnits = 100;

// True when all four keys occur, each first found after the address's first character.
bool IsGameStartAddress(const std::u16string& address);
// The text after the first occurrence of `marker` up to the next '&' or '#', cut to fit its field;
// empty when the marker does not occur.
std::u16string TakeLoginValue(const std::u16string& address, const std::u16string& marker);

GameStartAddress ParseGameStartAddress(const std::u16string& address);
