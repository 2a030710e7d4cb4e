// The desktop shell as the program uses it: opening an address outside the program and the
// plain message box.
#pragma once
#include <string>
#include <vector>

namespace plat {

class Window;

// Hands the address to the desktop's default handler for its scheme (the default web browser for
// http addresses) as data, never as part of a command, and returns without waiting for it. The
// caller gets no result: a missing handler leaves the click inert (Linux notes it on standard
// error).
void OpenInDefaultHandler(const std::u16string& address);

enum class MessageButtons { Ok = 0, OkCancel = 1, YesNo = 4 };
enum MessageAnswer { kAnswerNone = 0, kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// A modal message box; returns the button the user chose. Other windows of the program keep
// working while it is open. Its loop is a modal run like RunModal's (platform/window.h):
// QuitProgram ends it with no answer (kAnswerNone), together with the runs around it.
int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons);

// One line the player fills in on an input box.
struct InputField {
  std::u16string label;  // shown before the line; may be empty
  std::u16string value;  // what the line starts with, and what the player left in it
  bool secret = false;   // a password: what is typed is not shown
};

// A modal box with `text`, a line for each field and the buttons 确定 and 取消, modal to its
// owner alone as the message box is. Enter answers 确定 (true: each field's value is what the
// player left in it), Esc and the close request 取消 (false: the fields are left as they were).
bool ShowInputBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                  std::vector<InputField>* fields);

}  // namespace plat
