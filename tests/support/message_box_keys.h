// The keys a player presses on a message box and what each answers, as Windows has them: every
// box's default button is its first (Enter answers Yes or OK); a Yes/No box has no cancel answer,
// so Esc and the close request leave it open; an OK box answers OK to all of them, an OK/Cancel
// box (a page's confirm) Cancel. One table for
// every backend's run of plat::ShowMessageBox.
#pragma once
#include <ostream>

#include "platform/shell.h"

namespace message_box_keys {

enum class Key {
  kEnter,
  kEscape,
  kAltF4,  // the desktop's close shortcut
  kClose,  // the window manager's close request (the caption's close button)
};

// The box is still open after the key, waiting for another answer.
constexpr int kStaysOpen = 0;

struct Case {
  const char* name;
  plat::MessageButtons buttons;
  Key key;
  int answer;  // plat::MessageAnswer, or kStaysOpen
};

// Test frameworks name a case by this.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

inline constexpr Case kCases[] = {
    {"YesNoEnterIsYes", plat::MessageButtons::YesNo, Key::kEnter, plat::kAnswerYes},
    {"YesNoEscStays", plat::MessageButtons::YesNo, Key::kEscape, kStaysOpen},
    {"YesNoAltF4Stays", plat::MessageButtons::YesNo, Key::kAltF4, kStaysOpen},
    {"YesNoCloseStays", plat::MessageButtons::YesNo, Key::kClose, kStaysOpen},
    {"OkEnterIsOk", plat::MessageButtons::Ok, Key::kEnter, plat::kAnswerOk},
    {"OkEscIsOk", plat::MessageButtons::Ok, Key::kEscape, plat::kAnswerOk},
    {"OkAltF4IsOk", plat::MessageButtons::Ok, Key::kAltF4, plat::kAnswerOk},
    {"OkCloseIsOk", plat::MessageButtons::Ok, Key::kClose, plat::kAnswerOk},
    {"OkCancelEnterIsOk", plat::MessageButtons::OkCancel, Key::kEnter, plat::kAnswerOk},
    {"OkCancelEscIsCancel", plat::MessageButtons::OkCancel, Key::kEscape, plat::kAnswerCancel},
    {"OkCancelAltF4IsCancel", plat::MessageButtons::OkCancel, Key::kAltF4, plat::kAnswerCancel},
    {"OkCancelCloseIsCancel", plat::MessageButtons::OkCancel, Key::kClose, plat::kAnswerCancel},
};

}  // namespace message_box_keys
