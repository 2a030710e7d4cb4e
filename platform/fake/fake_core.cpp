// Fake platform: process, shell, message boxes, modal runs and windows.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/dialog_units.h"
#include "platform/fake/fake.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text.h"

namespace fake {

State& GetState() {
  static State state;
  return state;
}

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<FakeWindow*>& Windows() {
  static std::vector<FakeWindow*> windows;
  return windows;
}

void Reset() {
  GetState() = State();
  Calls().clear();
}

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& call : Calls())
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  return out;
}

std::u16string Fold(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

FakeWindow* FindWindow(int id) {
  for (FakeWindow* w : Windows())
    if (w->Id() == id) return w;
  return nullptr;
}

namespace {
std::string Hex(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08x", v);
  return buffer;
}

std::string RectText(const plat::Rect& r) {
  std::ostringstream s;
  s << r.x << "," << r.y << " " << r.width << "x" << r.height;
  return s.str();
}
}  // namespace

FakeWindow::FakeWindow(const plat::WindowParams& params, plat::WindowHandler* handler)
    : m_params(params), m_handler(handler), m_rect(params.rect), m_title(params.title),
      m_visible(params.visible) {
  const char* kinds[] = {"dialog", "child", "input-only", "label"};
  Calls().push_back(std::string("Window.Create ") + kinds[int(params.kind)] + " id=" +
                    std::to_string(params.id) + " " + RectText(params.rect) +
                    (params.style ? " style=" + Hex(params.style) : std::string()));
  Windows().push_back(this);
}

FakeWindow::~FakeWindow() {
  Calls().push_back("Window.Destroy id=" + std::to_string(m_params.id));
  if (m_handler) m_handler->OnDestroy();
  auto& all = Windows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FakeWindow::Show(plat::ShowCommand command) {
  Calls().push_back("Window.Show id=" + std::to_string(m_params.id) + " " +
                    std::to_string(int(command)));
  m_visible = command != plat::ShowCommand::kHide;
  m_minimized = command == plat::ShowCommand::kMinimize;
}

void FakeWindow::Move(const plat::Rect& rect, bool repaint) {
  Calls().push_back("Window.Move id=" + std::to_string(m_params.id) + " " + RectText(rect) +
                    (repaint ? " repaint" : ""));
  m_rect = rect;
  if (m_handler) {
    m_handler->OnMove(rect.x, rect.y);
    m_handler->OnSize(rect.width, rect.height);
  }
}

void FakeWindow::SetPosition(int x, int y) {
  Calls().push_back("Window.SetPosition id=" + std::to_string(m_params.id) + " " +
                    std::to_string(x) + "," + std::to_string(y));
  m_rect.x = x;
  m_rect.y = y;
  if (m_handler) m_handler->OnMove(x, y);
}

void FakeWindow::SetTitle(const std::u16string& title) {
  Calls().push_back("Window.SetTitle id=" + std::to_string(m_params.id) + " " + plat::ToUtf8(title));
  m_title = title;
}

void FakeWindow::SetSize(int width, int height, bool raise) {
  Calls().push_back("Window.SetSize id=" + std::to_string(m_params.id) + " " + std::to_string(width) + "x" +
                    std::to_string(height) + (raise ? " raise" : ""));
  m_rect.width = width;
  m_rect.height = height;
  if (m_handler) m_handler->OnSize(width, height);
}

void FakeWindow::InvalidateArea(const plat::Rect& area, bool erase) {
  Calls().push_back("Window.InvalidateArea id=" + std::to_string(m_params.id) + " " + RectText(area) +
                    (erase ? " erase" : ""));
}

void FakeWindow::SetCapture() {
  Calls().push_back("Window.SetCapture id=" + std::to_string(m_params.id));
  for (FakeWindow* w : Windows()) w->m_capture = false;
  m_capture = true;
}

void FakeWindow::ReleaseCapture() {
  Calls().push_back("Window.ReleaseCapture id=" + std::to_string(m_params.id));
  m_capture = false;
}

bool FakeWindow::TrackMouse(int hoverMs) {
  Calls().push_back("Window.TrackMouse id=" + std::to_string(m_params.id) + " " + std::to_string(hoverMs));
  return !GetState().trackMouseFails;
}

void FakeWindow::SetFont(const plat::Font* font, bool redraw) {
  Calls().push_back("Window.SetFont id=" + std::to_string(m_params.id) + " #" + std::to_string(SerialOf(font)) +
                    (redraw ? " redraw" : ""));
  m_font = font;
}

void FakeWindow::Paint() {
  Calls().push_back("Window.Paint id=" + std::to_string(m_params.id));
  FakeCanvas canvas;
  if (m_handler) m_handler->OnPaint(canvas);
}

const plat::Brush* FakeWindow::AskColors(plat::ControlColors* colors) {
  return m_handler ? m_handler->OnControlColor(*colors) : nullptr;
}

void FakeWindow::Mouse(plat::MouseKind kind, int x, int y) {
  if (!m_handler || !m_enabled) return;  // a disabled window gets no mouse input
  plat::MouseEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  m_handler->OnMouse(event);
}

void FakeWindow::Invalidate() { Calls().push_back("Window.Invalidate id=" + std::to_string(m_params.id)); }

void FakeWindow::Enable(bool enabled) {
  Calls().push_back("Window.Enable id=" + std::to_string(m_params.id) + " " + (enabled ? "1" : "0"));
  bool changed = enabled != m_enabled;
  m_enabled = enabled;
  if (changed && m_handler) m_handler->OnEnable(enabled);
}

void FakeWindow::Focus() { Calls().push_back("Window.Focus id=" + std::to_string(m_params.id)); }

void FakeWindow::NotifyParentCommand() {
  Calls().push_back("Window.Command id=" + std::to_string(m_params.id));
  auto* parent = static_cast<FakeWindow*>(m_params.parent);
  if (parent && parent->handler()) parent->handler()->OnCommand(m_params.id);
}

}  // namespace fake

namespace plat {

std::u16string CommandLine() {
  fake::Calls().push_back("CommandLine");
  return fake::GetState().commandLine;
}

std::u16string ProgramPath() { return fake::GetState().programPath; }

void InitCommonControls() { fake::Calls().push_back("InitCommonControls"); }
void RegisterForRestart() { fake::Calls().push_back("RegisterForRestart"); }
void InitOle() { fake::Calls().push_back("InitOle"); }
void UseNativeLook() { fake::Calls().push_back("UseNativeLook"); }
void ShutdownOle() { fake::Calls().push_back("ShutdownOle"); }

void OpenInDefaultHandler(const std::u16string& address) {
  fake::Calls().push_back("OpenInDefaultHandler " + ToUtf8(address));
}

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  fake::Calls().push_back("MessageBox owner=" + std::to_string(owner ? owner->Id() : 0) + " [" +
                          ToUtf8(text) + "] [" + ToUtf8(caption) + "] " +
                          std::to_string(int(buttons)));
  auto& answers = fake::GetState().messageAnswers;
  if (answers.empty()) return buttons == MessageButtons::YesNo ? kAnswerNo : kAnswerOk;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  auto window = std::make_unique<fake::FakeWindow>(params, handler);
  if (handler) handler->OnCreate(*window);
  return window;
}

int RunModal(Window& window) {
  fake::Calls().push_back("RunModal id=" + std::to_string(window.Id()));
  int code = fake::GetState().onModal ? fake::GetState().onModal(window) : 0;
  fake::Calls().push_back("RunModal.End id=" + std::to_string(window.Id()));
  return code;
}

void QuitModal(int code) { fake::Calls().push_back("QuitModal " + std::to_string(code)); }

Rect WorkArea() { return fake::GetState().workArea; }

// The base units of "MS Shell Dlg" 9 pt at 96 DPI on Windows, so sizes read as they do there.
Point DialogUnitsToPixels(int x, int y) { return {x * 7 / 4, y * 15 / 8}; }

}  // namespace plat
