// The desktop shell as the program uses it: opening an address outside the program and the
// plain message box.
#pragma once
#include <string>

namespace plat {

class Window;

// Hands the address to the desktop's default handler for its scheme (the default web browser for
// http addresses) as data, never as part of a command, and returns without waiting for it. The
// caller gets no result: a missing handler leaves the click inert (Linux notes it on standard
// error).
void OpenInDefaultHandler(const std::u16string& address);

enum class MessageButtons { Ok = 0, YesNo = 4 };
enum MessageAnswer { kAnswerNone = 0, kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

// A modal message box; returns the button the user chose. Other windows of the program keep
// working while it is open. Its loop is a modal run like RunModal's (platform/window.h):
// QuitProgram ends it with no answer (kAnswerNone), together with the runs around it.
int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons);

}  // namespace plat
