// Win32 backend: the process, start-up, the shell and message boxes.
// Stands on kernel32, comctl32, ole32 and shell32.
#include "platform/win32/win32_backend.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <functional>
#include <vector>

#include "brand_config.h"
#include "platform/core/window_core.h"
#include "platform/posted_tasks.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace plat {
namespace win32 {
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }
}  // namespace win32

std::u16string CommandLine() { return win32::U(GetCommandLineW()); }

std::u16string ProgramPath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(path), n);
}

void InitCommonControls() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

void RegisterForRestart() {
  // Restart only, no recovery callback; a restarted program starts normally.
  typedef HRESULT(WINAPI * RegisterRestart)(PCWSTR, DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto call = reinterpret_cast<RegisterRestart>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "RegisterApplicationRestart")));
  if (call) call(L"/RestartByRestartManager", 0);
}

void InitOle() { OleInitialize(nullptr); }
void UseNativeLook() {}  // the manifest asks for version 6 of the common controls
void ShutdownOle() { OleUninitialize(); }

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

namespace {
void CALLBACK OnTasksPosted(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  RunPostedTasks();
}
}  // namespace

// A thread timer rather than a posted message: it needs no window, and every loop of the
// thread dispatches it to its procedure, the dialog manager's and a message box's included.
void PostTask(std::function<void()> task) {
  if (tasks::Push(std::move(task))) SetTimer(nullptr, 0, 0, OnTasksPosted);
}

namespace {

class ThreadWork : public AsideWork {
 public:
  explicit ThreadWork(std::function<void()> work) : m_work(std::move(work)) {
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    if (!m_thread) m_work();  // no thread to be had: the work runs at once
  }
  ~ThreadWork() override { Wait(); }
  void Wait() override {
    if (!m_thread) return;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<ThreadWork*>(self)->m_work();
    return 0;
  }

  std::function<void()> m_work;
  HANDLE m_thread = nullptr;
};

}  // namespace

std::unique_ptr<AsideWork> AsideWork::Start(std::function<void()> work) {
  return std::make_unique<ThreadWork>(std::move(work));
}

void OpenInDefaultHandler(const std::u16string& address) {
  ShellExecuteW(nullptr, L"open", win32::W(address), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Windows gives a box without a Cancel button no cancel answer: Esc and the close request leave a
// Yes/No box open and answer OK on an OK box. Some implementations of the system (Wine) end every
// box with IDCANCEL on them; the box is held to the Windows rule by seeing its commands first.
constexpr wchar_t kBoxProc[] = L"client.box.proc";
constexpr wchar_t kBoxType[] = L"client.box.type";
HHOOK g_boxHook = nullptr;
UINT g_boxType = 0;

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(box, kBoxProc));
  UINT type = UINT(reinterpret_cast<UINT_PTR>(GetPropW(box, kBoxType)));
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && lParam == 0) {
    if (type == MB_YESNO) return 0;
    if (type == MB_OK) wParam = MAKEWPARAM(IDOK, HIWORD(wParam));
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(box, kBoxProc);
    RemovePropW(box, kBoxType);
  }
  return CallWindowProcW(original, box, message, wParam, lParam);
}

// The first top-level window that MessageBoxW makes is its box, made before its loop runs.
LRESULT CALLBACK SeeBoxMade(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && g_boxHook) {
    const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (!(create->style & WS_CHILD)) {
      HWND box = reinterpret_cast<HWND>(wParam);
      HHOOK hook = g_boxHook;
      g_boxHook = nullptr;
      SetPropW(box, kBoxType, reinterpret_cast<HANDLE>(UINT_PTR(g_boxType)));
      SetPropW(box, kBoxProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(box, GWLP_WNDPROC)));
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxProc));
      LRESULT next = CallNextHookEx(hook, code, wParam, lParam);
      UnhookWindowsHookEx(hook);
      return next;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

namespace {

// The system's own modal loop (a message box's, a dialog box's) as one of the program's runs.
// The quit message ends it, and the system posts it again for the loops around it: that ends
// every run, and the message is taken back once the box has gone. The box disables and enables
// its owner itself. True when the quit ended it (or came before it, and it never showed).
bool RunSystemBox(const std::function<void()>& box) {
  struct Loop : core::ModalLoop {
    const std::function<void()>* box;
    int Spin() override {
      (*box)();
      MSG quit;
      if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) core::QuitRuns();
      return 0;
    }
    // The runs inside the box took the quit message: the box's loop hears it again.
    void Stop() override { PostQuitMessage(0); }
  } loop;
  loop.box = &box;
  if (core::RunModal(nullptr, nullptr, loop) != -1) return false;
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return true;
}

}  // namespace

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  HWND ownerHandle = owner ? win32::HandleOf(owner) : nullptr;
  bool ownerEnabled = ownerHandle && IsWindowEnabled(ownerHandle);
  int answer = kAnswerNone;
  bool quit = RunSystemBox([&] {
    g_boxType = static_cast<UINT>(buttons);
    g_boxHook = SetWindowsHookExW(WH_CBT, SeeBoxMade, nullptr, GetCurrentThreadId());
    answer = MessageBoxW(ownerHandle, win32::W(text), win32::W(caption), static_cast<UINT>(buttons));
    if (g_boxHook) UnhookWindowsHookEx(g_boxHook);  // no box was made
    g_boxHook = nullptr;
  });
  // No button was chosen, whatever the box returned (Wine's returns OK). The box ended without
  // EndDialog, which is what gives the owner its input back, and Wine leaves it disabled.
  if (quit) {
    if (ownerEnabled && IsWindow(ownerHandle) && !IsWindowEnabled(ownerHandle)) EnableWindow(ownerHandle, TRUE);
    return kAnswerNone;
  }
  return answer;
}

namespace {

// An input box built as a dialog template in memory: the text, a label and a line for each
// field, then 确定 (the default button, IDOK) and 取消 (IDCANCEL), as a Windows dialog answers
// Enter and Esc. In dialog units of the message font.
class InputTemplate {
 public:
  void Header(const std::u16string& caption, int items, int width, int height) {
    Align(4);
    DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    Put32(style);
    Put32(0);  // extended style
    Put16(WORD(items));
    Put16(0), Put16(0), Put16(WORD(width)), Put16(WORD(height));
    Put16(0), Put16(0);  // no menu, the standard class
    PutText(caption);
    Put16(9);
    PutText(u"Segoe UI");
  }
  void Item(WORD id, WORD cls, DWORD style, int x, int y, int width, int height, const std::u16string& text) {
    Align(4);
    Put32(style | WS_CHILD | WS_VISIBLE);
    Put32(0);
    Put16(WORD(x)), Put16(WORD(y)), Put16(WORD(width)), Put16(WORD(height));
    Put16(id);
    Put16(0xFFFF), Put16(cls);
    PutText(text);
    Put16(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void Put16(WORD w) { m_words.push_back(w); }
  void Put32(DWORD d) { Put16(LOWORD(d)), Put16(HIWORD(d)); }
  void PutText(const std::u16string& text) {
    for (char16_t c : text) Put16(WORD(c));
    Put16(0);
  }
  void Align(size_t bytes) {
    while ((m_words.size() * 2) % bytes) Put16(0);
  }
  std::vector<WORD> m_words;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
constexpr WORD kFirstLine = 100;

struct InputRun {
  std::vector<InputField>* fields;
  std::vector<std::u16string> values;
};

INT_PTR CALLBACK InputProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<InputRun*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      run = reinterpret_cast<InputRun*>(lParam);
      for (size_t i = 0; i < run->fields->size(); ++i)
        SetDlgItemTextW(box, int(kFirstLine + i), win32::W((*run->fields)[i].value));
      if (!run->fields->empty()) {
        HWND first = GetDlgItem(box, kFirstLine);
        SetFocus(first);
        SendMessageW(first, EM_SETSEL, 0, -1);
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (size_t i = 0; i < run->fields->size(); ++i) {
          HWND line = GetDlgItem(box, int(kFirstLine + i));
          std::vector<wchar_t> text(size_t(GetWindowTextLengthW(line)) + 1);
          GetWindowTextW(line, text.data(), int(text.size()));
          run->values.push_back(win32::U(text.data()));
        }
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool ShowInputBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                  std::vector<InputField>* fields) {
  const int width = 220, lineHeight = 14, top = 32;
  int rows = int(fields->size());
  int height = top + rows * (lineHeight + 4) + 26;
  InputTemplate dialog;
  dialog.Header(caption, 1 + 2 * rows + 2, width, height);
  dialog.Item(0xFFFF, kStatic, SS_LEFT, 8, 8, width - 16, 20, text);
  for (int i = 0; i < rows; ++i) {
    const InputField& field = (*fields)[size_t(i)];
    int y = top + i * (lineHeight + 4);
    dialog.Item(0xFFFF, kStatic, SS_RIGHT, 8, y + 2, 40, lineHeight, field.label);
    dialog.Item(WORD(kFirstLine + i), kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (field.secret ? ES_PASSWORD : 0),
                52, y, width - 60, lineHeight, u"");
  }
  dialog.Item(IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, width - 112, height - 22, 50, 14, brand::text::kDialogOk);
  dialog.Item(IDCANCEL, kButton, BS_PUSHBUTTON | WS_TABSTOP, width - 58, height - 22, 50, 14, brand::text::kDialogCancel);
  InputRun run{fields, {}};
  INT_PTR answer = IDCANCEL;
  bool quit = RunSystemBox([&] {
    answer = DialogBoxIndirectParamW(win32::Instance(), dialog.Get(), owner ? win32::HandleOf(owner) : nullptr,
                                     InputProc, reinterpret_cast<LPARAM>(&run));
  });
  if (quit || answer != IDOK) return false;
  for (size_t i = 0; i < fields->size() && i < run.values.size(); ++i) (*fields)[i].value = run.values[i];
  return true;
}

}  // namespace plat
