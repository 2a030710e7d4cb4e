// Event delivery for the Win32 backend's tests: pumping the thread's messages until something
// has happened, and tasks run soon from whichever message loop runs then (a modal run's too),
// as a thread timer's callback.
#pragma once
#include "platform/win32/win32_backend.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace win32_events {

// Dispatches the thread's messages until done() or until timeoutMs have passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  DWORD end = GetTickCount() + DWORD(timeoutMs);
  while (!done()) {
    if (LONG(GetTickCount() - end) > 0) return false;
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (!any) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Real key strokes, as the keyboard gives them to the window with the focus: each a virtual key
// and whether it goes down (true) or up.
inline void TypeKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
  std::vector<INPUT> inputs;
  for (const auto& stroke : strokes) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = stroke.first;
    input.ki.dwFlags = stroke.second ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline std::deque<std::function<void()>>& Tasks() {
  static std::deque<std::function<void()>> tasks;
  return tasks;
}

inline void CALLBACK RunOneTask(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (Tasks().empty()) return;
  auto task = std::move(Tasks().front());
  Tasks().pop_front();
  task();
}

// One timer per task: each runs once, in the order given.
inline void RunSoon(std::function<void()> task) {
  Tasks().push_back(std::move(task));
  SetTimer(nullptr, 0, 1, RunOneTask);
}

}  // namespace win32_events
