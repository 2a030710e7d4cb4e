// The web view and the external object on the real Win32 backend, under Wine: the WebBrowser
// control on our site, its pre-navigation event against a loopback server in this process that
// logs every request, the site's document host answers, and the external object through COM.
// (Wine packages no HTML engine here, so pages do not render; what the control itself does is
// tested.)
#include <winsock2.h>

#include <mshtmhst.h>

#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "browser/external_name.h"
#include "browser/imp_idispatch.h"
#include "browser/web_explorer.h"
#include "platform/win32/win32_webview.h"
#include "support/check.h"

using plat::win32::W;

namespace {

// ---------------------------------------------------------------- the loopback server

class Server {
 public:
  Server() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    InitializeCriticalSection(&m_lock);
    m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 8);
    int size = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~Server() {
    closesocket(m_listen);
    WaitForSingleObject(m_thread, 5000);
    CloseHandle(m_thread);
    DeleteCriticalSection(&m_lock);
    WSACleanup();
  }

  std::wstring Base() const { return L"http://127.0.0.1:" + std::to_wstring(m_port); }
  bool Saw(const std::string& part) {
    EnterCriticalSection(&m_lock);
    bool seen = false;
    for (const std::string& t : m_log) seen = seen || t.find(part) != std::string::npos;
    LeaveCriticalSection(&m_lock);
    return seen;
  }
  int Count(const std::string& target) {
    EnterCriticalSection(&m_lock);
    int n = 0;
    for (const std::string& t : m_log) n += t == target;
    LeaveCriticalSection(&m_lock);
    return n;
  }
  std::string LogText() {
    EnterCriticalSection(&m_lock);
    std::string all;
    for (const std::string& t : m_log) all += t + " ";
    LeaveCriticalSection(&m_lock);
    return all;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* server = static_cast<Server*>(self);
    for (;;) {
      SOCKET client = accept(server->m_listen, nullptr, nullptr);
      if (client == INVALID_SOCKET) return 0;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
      }
      size_t sp1 = request.find(' ');
      size_t sp2 = sp1 == std::string::npos ? std::string::npos : request.find(' ', sp1 + 1);
      if (sp2 != std::string::npos) {
        EnterCriticalSection(&server->m_lock);
        server->m_log.push_back(request.substr(sp1 + 1, sp2 - sp1 - 1));
        LeaveCriticalSection(&server->m_lock);
      }
      std::string body = "<html><body>page</body></html>";
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
                           "Connection: close\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
      send(client, answer.data(), int(answer.size()), 0);
      closesocket(client);
    }
  }

  SOCKET m_listen = INVALID_SOCKET;
  unsigned short m_port = 0;
  HANDLE m_thread = nullptr;
  CRITICAL_SECTION m_lock;
  std::vector<std::string> m_log;
};

// ---------------------------------------------------------------- helpers

template <typename Done>
bool PumpUntil(Done done, DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (!done()) {
    if (LONG(GetTickCount() - end) > 0) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  return true;
}

void Pump(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

class RecordingEvents : public IWebExplorerEvents {
 public:
  void OnBeforeNavigate2(const std::u16string& url, bool* cancel) override {
    seen.push_back(Narrow(url));
    startedFalse = startedFalse && !*cancel;
    onGuiThread = onGuiThread && GetCurrentThreadId() == guiThread;
    *cancel = url.find(u"cancelme") != std::u16string::npos;
  }
  bool Saw(const std::string& url) const {
    for (const std::string& s : seen)
      if (s == url) return true;
    return false;
  }
  std::vector<std::string> seen;
  bool startedFalse = true;
  bool onGuiThread = true;
  DWORD guiThread = GetCurrentThreadId();
};

// The application's external object and control-container manager for one case, and a dialog
// to put browsers in.
struct Scene {
  Scene(bool customSite = true) {
    OleInitialize(nullptr);
    savedManager = ControlContainerManager();
    EnableControlContainer(customSite ? &manager : nullptr);
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 102;
    params.rect = {40, 40, 640, 480};
    window = plat::Window::Create(params, nullptr);
  }
  ~Scene() {
    browser.DestroyWindow();
    window.reset();
    Pump(50);
    EnableControlContainer(savedManager);
  }
  CImpIDispatch external;
  CCustomOccManager manager{[this] { return &external; }};
  RecordingEvents events;
  std::unique_ptr<plat::Window> window;
  CWebExplorer browser;
  CCustomOccManager* savedManager;
};

std::string Url(const std::wstring& url) {
  std::string out;
  for (wchar_t c : url) out += char(c);
  return out;
}

IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();
  return identity;
}

}  // namespace

// ---------------------------------------------------------------- the control on our site

TEST_CASE("webview: the control is created in place, fills its rectangle, follows moves and takes the focus") {
  Scene scene;
  CHECK(scene.window != nullptr);
  if (!scene.window) return;
  CHECK(scene.browser.Create(scene.window.get(), {10, 20, 300, 200}, 1000, &scene.events));
  plat::WebView* view = scene.browser.GetWebView();
  CHECK(view != nullptr);
  if (!view) return;
  HWND host = plat::win32::HostWindowOf(view);
  CHECK(GetParent(host) == plat::win32::HandleOf(scene.window.get()));
  CHECK_EQ(GetDlgCtrlID(host), 1000);

  IOleInPlaceObject* inPlace = nullptr;
  CHECK(SUCCEEDED(plat::win32::ControlOf(view)->QueryInterface(IID_IOleInPlaceObject,
                                                               reinterpret_cast<void**>(&inPlace))));
  if (!inPlace) return;
  HWND control = nullptr;
  CHECK(SUCCEEDED(inPlace->GetWindow(&control)));
  inPlace->Release();
  CHECK(control != nullptr && IsChild(host, control));
  RECT r;
  GetWindowRect(control, &r);
  CHECK_EQ(r.right - r.left, 300L);
  CHECK_EQ(r.bottom - r.top, 200L);

  scene.browser.MoveWindow(0, 0, 640, 480);
  Pump(50);
  GetWindowRect(control, &r);
  CHECK_EQ(r.right - r.left, 640L);
  CHECK_EQ(r.bottom - r.top, 480L);
  GetWindowRect(host, &r);
  POINT origin = {r.left, r.top};
  ScreenToClient(plat::win32::HandleOf(scene.window.get()), &origin);
  CHECK_EQ(origin.x, 0L);
  CHECK_EQ(origin.y, 0L);

  // Focus goes into the control.
  SetForegroundWindow(plat::win32::HandleOf(scene.window.get()));
  scene.browser.SetFocus();
  Pump(50);
  HWND focus = GetFocus();
  CHECK(focus != nullptr && (focus == host || IsChild(host, focus)));
}

TEST_CASE("webview: Navigate raises BeforeNavigate2 with the address and cancel keeps the request from the server") {
  Server server;
  Scene scene;
  if (!scene.window || !scene.browser.Create(scene.window.get(), {0, 0, 640, 480}, 1000, &scene.events)) {
    CHECK(false);
    return;
  }
  std::wstring cancelled = server.Base() + L"/cancelme.html?x=1";
  scene.browser.Navigate(std::u16string(reinterpret_cast<const char16_t*>(cancelled.c_str())));
  CHECK(PumpUntil([&] { return scene.events.Saw(Url(cancelled)); }, 5000));

  // Four pointers to one empty VARIANT, as the hand-off passes them.
  plat::Variant empty;
  std::wstring allowed = server.Base() + L"/ok.html";
  scene.browser.Navigate(std::u16string(reinterpret_cast<const char16_t*>(allowed.c_str())), &empty, &empty, &empty,
                         &empty);
  CHECK(PumpUntil([&] { return scene.events.Saw(Url(allowed)); }, 5000));
  CHECK(PumpUntil([&] { return server.Saw("/ok.html"); }, 10000));
  CHECK(!server.Saw("cancelme"));
  CHECK(scene.events.startedFalse);
  CHECK(scene.events.onGuiThread);

  // Refresh reaches the control (Wine's control refreshes only a loaded HTML document, which it
  // cannot make here, so the server is not asked again; the GTK tests see that part).
  scene.browser.Refresh();
  Pump(200);
  CHECK(!server.Saw("cancelme"));
}

// Navigate and Refresh go by dispatch id; the ids must be the control's own.
TEST_CASE("webview: the dispatch ids used are the control's Navigate and Refresh") {
  Scene scene;
  if (!scene.window || !scene.browser.Create(scene.window.get(), {0, 0, 100, 100}, 1000)) {
    CHECK(false);
    return;
  }
  IDispatch* automation = nullptr;
  CHECK(SUCCEEDED(plat::win32::ControlOf(scene.browser.GetWebView())
                      ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&automation))));
  if (!automation) return;
  const struct {
    const wchar_t* name;
    DISPID id;
  } members[] = {{L"Navigate", 104}, {L"Refresh", -550}};
  for (const auto& m : members) {
    LPOLESTR name = const_cast<LPOLESTR>(m.name);
    DISPID id = 0;
    CHECK_EQ(automation->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    CHECK_EQ(id, m.id);
  }
  automation->Release();
}

// ---------------------------------------------------------------- the document host

TEST_CASE("webview: the site answers the document host interface with the host's table") {
  Scene scene;
  if (!scene.window || !scene.browser.Create(scene.window.get(), {0, 0, 100, 100}, 1000)) {
    CHECK(false);
    return;
  }
  IOleClientSite* site = plat::win32::SiteOf(scene.browser.GetWebView());
  IDocHostUIHandler* handler = nullptr;
  CHECK_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)), S_OK);
  if (!handler) return;
  CHECK(IdentityOf(handler) == IdentityOf(site));

  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof info;
  info.dwFlags = 0xF0000000;
  info.dwDoubleClick = 3;
  info.pchHostCss = const_cast<OLECHAR*>(L"kept");
  info.pchHostNS = nullptr;
  CHECK_EQ(handler->GetHostInfo(&info), S_OK);
  CHECK_EQ(info.dwFlags, DWORD(0x0C));
  CHECK_EQ(info.dwDoubleClick, DWORD(0));
  CHECK_EQ(info.cbSize, ULONG(sizeof info));
  CHECK(info.pchHostCss != nullptr && lstrcmpW(info.pchHostCss, L"kept") == 0);

  POINT at = {10, 10};
  CHECK_EQ(handler->ShowContextMenu(0, &at, nullptr, nullptr), S_OK);
  CHECK_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
  CHECK_EQ(handler->HideUI(), S_OK);
  CHECK_EQ(handler->UpdateUI(), S_OK);
  CHECK_EQ(handler->EnableModeless(TRUE), E_NOTIMPL);
  CHECK_EQ(handler->OnDocWindowActivate(TRUE), E_NOTIMPL);
  CHECK_EQ(handler->OnFrameWindowActivate(TRUE), E_NOTIMPL);
  RECT border = {0, 0, 1, 1};
  CHECK_EQ(handler->ResizeBorder(&border, nullptr, TRUE), E_NOTIMPL);
  MSG key = {};
  key.message = WM_KEYDOWN;
  key.wParam = VK_TAB;
  CHECK_EQ(handler->TranslateAccelerator(&key, nullptr, 0), S_FALSE);
  LPOLESTR path = const_cast<LPOLESTR>(L"kept");
  CHECK_EQ(handler->GetOptionKeyPath(&path, 0), E_NOTIMPL);
  CHECK(lstrcmpW(path, L"kept") == 0);
  CHECK_EQ(handler->GetDropTarget(nullptr, nullptr), E_NOTIMPL);
  wchar_t url[] = L"http://a.test/";
  LPWSTR translated = nullptr;
  CHECK_EQ(handler->TranslateUrl(0, url, &translated), E_NOTIMPL);
  CHECK(translated == nullptr);
  CHECK_EQ(handler->FilterDataObject(nullptr, nullptr), E_NOTIMPL);

  // The frame interface keeps its own answer to the method of the same name.
  IOleInPlaceFrame* frame = nullptr;
  CHECK_EQ(site->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&frame)), S_OK);
  if (frame) {
    CHECK_EQ(frame->EnableModeless(TRUE), S_OK);
    frame->Release();
  }

  // GetExternal hands out the application's object with one more reference each time.
  uint32_t before = scene.external.RefCount();
  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  CHECK_EQ(handler->GetExternal(&first), S_OK);
  CHECK_EQ(scene.external.RefCount(), before + 1);
  CHECK_EQ(handler->GetExternal(&second), S_OK);
  CHECK_EQ(scene.external.RefCount(), before + 2);
  CHECK(first != nullptr && first == second);
  if (first) {
    LPOLESTR name = const_cast<LPOLESTR>(L"xxyyzz");
    DISPID id = 0;
    CHECK_EQ(first->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    CHECK_EQ(id, DISPID(12345));
    first->Release();
  }
  if (second) second->Release();
  CHECK_EQ(scene.external.RefCount(), before);
  handler->Release();
}

TEST_CASE("webview: a plain site, without the manager, does not answer the document host interface") {
  Scene scene(false);
  if (!scene.window || !scene.browser.Create(scene.window.get(), {0, 0, 100, 100}, 1000)) {
    CHECK(false);
    return;
  }
  IOleClientSite* site = plat::win32::SiteOf(scene.browser.GetWebView());
  void* handler = reinterpret_cast<void*>(1);
  CHECK_EQ(site->QueryInterface(IID_IDocHostUIHandler, &handler), E_NOINTERFACE);
  CHECK(handler == nullptr);
}

// ---------------------------------------------------------------- the external object

TEST_CASE("webview: the external object through COM") {
  OleInitialize(nullptr);
  CImpIDispatch object;
  IDispatch* face = plat::win32::DispatchFor(&object);
  CHECK_EQ(object.RefCount(), 1u);

  IDispatch* again = nullptr;
  CHECK_EQ(face->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
  CHECK(again == face);
  CHECK_EQ(object.RefCount(), 2u);
  IUnknown* unknown = nullptr;
  CHECK_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  CHECK(unknown == static_cast<IUnknown*>(face));
  CHECK_EQ(object.RefCount(), 3u);
  void* other = reinterpret_cast<void*>(1);
  CHECK_EQ(face->QueryInterface(IID_IDocHostUIHandler, &other), E_NOINTERFACE);
  CHECK(other == nullptr);
  CHECK_EQ(object.RefCount(), 3u);

  UINT count = 7;
  CHECK_EQ(face->GetTypeInfoCount(&count), E_NOTIMPL);
  CHECK_EQ(count, 7u);
  ITypeInfo* info = nullptr;
  CHECK_EQ(face->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);

  // Names as a page hands them over, full-width ones included.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"\xff58\xff58\xff59\xff59\xff5a\xff5a"), const_cast<LPOLESTR>(L"XXYYZZ"),
                      const_cast<LPOLESTR>(L"xxyanything"), const_cast<LPOLESTR>(L"xx")};
  DISPID ids[4] = {7, 7, 7, 7};
  CHECK_EQ(face->GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  CHECK_EQ(ids[0], DISPID(12345));
  CHECK_EQ(ids[1], DISPID(DISPID_UNKNOWN));
  CHECK_EQ(ids[2], DISPID(12345));
  CHECK_EQ(ids[3], DISPID(DISPID_UNKNOWN));
  CHECK_EQ(face->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), S_OK);

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  CHECK_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                        nullptr),
           S_OK);
  CHECK_EQ(V_VT(&result), VARTYPE(VT_BSTR));
  if (V_VT(&result) == VT_BSTR) {
    CHECK(lstrcmpW(V_BSTR(&result), L"Wibble") == 0);
    CHECK_EQ(SysStringLen(V_BSTR(&result)), 6u);
  }
  VARIANT second;
  VariantInit(&second);
  CHECK_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &second, nullptr, nullptr),
           S_OK);
  CHECK(V_VT(&second) == VT_BSTR && V_BSTR(&second) != V_BSTR(&result));  // a new string each time
  VariantClear(&result);
  VariantClear(&second);

  const struct {
    DISPID id;
    WORD flags;
  } silent[] = {{12345, DISPATCH_METHOD}, {12345, DISPATCH_PROPERTYPUT}, {0, DISPATCH_PROPERTYGET},
                {-1, DISPATCH_PROPERTYGET}, {99, DISPATCH_METHOD}};
  for (const auto& c : silent) {
    VARIANT untouched;
    VariantInit(&untouched);
    V_VT(&untouched) = VT_I4;
    V_I4(&untouched) = 42;
    CHECK_EQ(face->Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &none, &untouched, nullptr, nullptr), S_OK);
    CHECK(V_VT(&untouched) == VT_I4 && V_I4(&untouched) == 42);
  }
  CHECK_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
           S_OK);

  CHECK_EQ(unknown->Release(), 2u);
  CHECK_EQ(again->Release(), 1u);
  CHECK_EQ(face->Release(), 0u);
  CHECK_EQ(object.RefCount(), 0u);
  // At 0 the object still answers, and a new face shows it.
  IDispatch* later = plat::win32::DispatchFor(&object);
  DISPID id = 0;
  CHECK_EQ(later->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  CHECK_EQ(id, DISPID(12345));
  CHECK_EQ(later->Release(), 0u);
}

TEST_CASE("webview: a face that outlives its object answers nothing and does not crash") {
  auto* object = new CImpIDispatch();
  IDispatch* face = plat::win32::DispatchFor(object);
  delete object;  // as the application's exit does, whatever the count
  LPOLESTR name = const_cast<LPOLESTR>(L"xxyyzz");
  DISPID id = 7;
  CHECK(FAILED(face->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)));
  CHECK_EQ(id, DISPID(7));
  CHECK_EQ(face->Release(), 0u);
}

// The name rule is the program's own; the system's width-insensitive comparison agrees with it.
TEST_CASE("webview: the name rule agrees with the system's width-insensitive comparison") {
  const wchar_t* names[] = {L"xxyyzz", L"xxy", L"xxyab", L"\xff58\xff58\xff59", L"\xff58x\xff59zz", L"XXYYZZ",
                            L"xXy", L"\xff38\xff58\xff59", L"xxz", L"yxx", L" xxy", L"\x3000xxy", L"abc"};
  for (const wchar_t* name : names) {
    bool system = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, name, 3, L"xxyyzz", 3) == CSTR_EQUAL;
    bool ours = IsExternalMemberName(reinterpret_cast<const char16_t*>(name));
    if (system != ours) std::printf("  disagree on %ls: system %d, ours %d\n", name, system, ours);
    CHECK_EQ(ours, system);
  }
}
