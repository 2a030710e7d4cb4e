// The desktop shell as the program uses it: opening an address outside the program and the
// plain message box.
#pragma once
#include <string>

namespace plat {

class Window;

// Hands the address to the desktop's default handler (the default web browser for http
// addresses). The result is deliberately not reported: a missing handler leaves the click inert.
void OpenInDefaultHandler(const std::u16string& address);

enum class MessageButtons { Ok = 0, YesNo = 4 };
enum MessageAnswer { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

// A modal message box; returns the button the user chose. Other windows of the program keep
// working while it is open.
int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons);

}  // namespace plat
