// The texts the game window builds from the login values: the server label and the top-up
// address. Pure string work, so that any login value can be tried on it.
#pragma once
#include <cstddef>
#include <string>

// Login values and the label are fixed buffers of 100 units: 99 and the terminator. The top-up
// address has 500.
constexpr size_t kLoginValueUnits = 100;
constexpr size_t kLabelUnits = 100;
constexpr size_t kTopUpUnits = 500;

// "双线%s区" with the server id, the server id cut so that the whole text keeps to 99 units.
std::u16string ServerLabelText(const std::u16string& serverId);
// `payPage` with "server=" and "account=" joined by "?" (or "&" when it has a query already),
// each only when given, its value written by QueryValueText; at most 499 units. A parameter
// whose written form would not fit in whole is left out (the top-up page then asks for it):
// a value cut short could name another player's account. Values that need no escaping always
// fit with the build's top-up page; an escaped one can grow ninefold (a Chinese character of one
// unit becomes %XX%XX%XX).
std::u16string TopUpAddress(const std::u16string& payPage, const std::u16string& serverId,
                            const std::u16string& account);

// A login value as one query value: spaces, control characters, " < > \ ^ ` { | }, the
// separators & and #, and every character outside ASCII (as its UTF-8 bytes; a lone surrogate as
// U+FFFD) are percent-encoded; everything else, "%" included, is kept, so a value the portal
// has already encoded passes through unchanged.
std::u16string QueryValueText(const std::u16string& value);
