// The web view and the external object on the real Win32 backend, under Wine: the WebBrowser
// control on our site, its pre-navigation event against the tests' loopback server
// (support/loopback_server.h), which logs every request with its headers, the site's document
// host answers, and the external object through COM.
// (Wine packages no HTML engine here, so pages do not render; what the control itself does is
// tested.)
#include <winsock2.h>

#include <exdisp.h>
#include <exdispid.h>
#include <downloadmgr.h>
#include <mshtmhst.h>
#include <shobjidl.h>
#include <urlmon.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "browser/external_name.h"
#include "browser/imp_idispatch.h"
#include "browser/web_explorer.h"
#include "game/game_dialog.h"
#include "launcher/browser_dlg.h"
#include "launcher/quorvel_dlg.h"
#include "platform/win32/win32_webview.h"
#include "platform/text.h"
#include "portal/portal_links.h"
#include "res/dialogs.h"
#include "support/external_names.h"
#include "support/header_case.h"
#include "support/loopback_server.h"
#include "support/recording_events.h"
#include "support/win32_events.h"

using plat::win32::W;

namespace {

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

// Handles the messages that are there now, without waiting for more.
void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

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
    Drain();
    EnableControlContainer(savedManager);
  }
  CImpIDispatch external;
  CCustomOccManager manager{[this] { return &external; }};
  RecordingEvents events;
  std::unique_ptr<plat::Window> window;
  CWebExplorer browser;
  CCustomOccManager* savedManager;
};

std::u16string U(const std::string& text) { return plat::FromUtf8(text); }

// Puts the scene's browser on its dialog; a fatal failure when it cannot.
void Open(Scene& scene, const plat::Rect& rect, IWebExplorerEvents* events = nullptr) {
  ASSERT_NE(scene.window, nullptr);
  ASSERT_TRUE(scene.browser.Create(scene.window.get(), rect, 1000, events));
  ASSERT_NE(scene.browser.GetWebView(), nullptr);
}

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();
  return identity;
}

}  // namespace

// ---------------------------------------------------------------- the control on our site

TEST(Win32WebView, TheControlIsCreatedInPlaceFillsItsRectangleFollowsMovesAndTakesTheFocus) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {10, 20, 300, 200}, &scene.events));
  plat::WebView* view = scene.browser.GetWebView();
  HWND host = plat::win32::HostWindowOf(view);
  EXPECT_EQ(GetParent(host), plat::win32::HandleOf(scene.window.get()));
  EXPECT_EQ(GetDlgCtrlID(host), 1000);

  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(view)->QueryInterface(IID_IOleInPlaceObject,
                                                                     reinterpret_cast<void**>(&inPlace))));
  HWND control = nullptr;
  EXPECT_TRUE(SUCCEEDED(inPlace->GetWindow(&control)));
  inPlace->Release();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(IsChild(host, control));
  RECT r = WindowRect(control);
  EXPECT_EQ(r.right - r.left, 300L);
  EXPECT_EQ(r.bottom - r.top, 200L);

  scene.browser.MoveWindow(0, 0, 640, 480);
  EXPECT_TRUE(PumpUntil([&] {
    RECT now = WindowRect(control);
    return now.right - now.left == 640 && now.bottom - now.top == 480;
  }, 5000)) << "the control follows the move";
  r = WindowRect(host);
  POINT origin = {r.left, r.top};
  ScreenToClient(plat::win32::HandleOf(scene.window.get()), &origin);
  EXPECT_EQ(origin.x, 0L);
  EXPECT_EQ(origin.y, 0L);

  // Focus goes into the control.
  SetForegroundWindow(plat::win32::HandleOf(scene.window.get()));
  scene.browser.SetFocus();
  EXPECT_TRUE(PumpUntil([&] {
    HWND focus = GetFocus();
    return focus != nullptr && (focus == host || IsChild(host, focus));
  }, 5000)) << "focus is on " << GetFocus();
}

TEST(Win32WebView, NavigateRaisesBeforeNavigate2WithTheAddressAndCancelKeepsTheRequestFromTheServer) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listening());
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  std::string cancelled = server.Base() + "/cancelme.html?x=1";
  scene.browser.Navigate(U(cancelled));
  EXPECT_TRUE(PumpUntil([&] { return scene.events.Saw(cancelled); }, 5000));

  // Four pointers to one empty VARIANT, as the hand-off passes them. Once the allowed request
  // reached the server, the cancelled one, made first, would have too.
  plat::Variant empty;
  std::string allowed = server.Base() + "/ok.html";
  scene.browser.Navigate(U(allowed), &empty, &empty, &empty, &empty);
  EXPECT_TRUE(PumpUntil([&] { return scene.events.Saw(allowed); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return server.Saw("/ok.html"); }, 10000)) << server.LogText();
  EXPECT_FALSE(server.Saw("cancelme")) << server.LogText();
  ASSERT_EQ(scene.events.seen.size(), 2u);
  EXPECT_EQ(plat::ToUtf8(scene.events.seen[0]), cancelled);
  EXPECT_EQ(plat::ToUtf8(scene.events.seen[1]), allowed);
  EXPECT_TRUE(scene.events.AllStartedFalse());
  EXPECT_TRUE(scene.events.allOnGuiThread);
  // Refresh is not judged here: Wine's control refreshes only a loaded HTML document, which it
  // cannot make without an HTML engine. Its dispatch id is checked below; the GTK tests see a
  // refresh reach the server.
}

TEST(Win32WebView, NavigateSendsTheHeadersArgument) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listening());
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  plat::Variant headers = TwoHeaderLines();
  scene.browser.Navigate(U(server.Base() + "/page.html?headers"), nullptr, nullptr, nullptr, &headers);
  ASSERT_TRUE(PumpUntil([&] { return server.Saw("/page.html?headers"); }, 10000)) << server.LogText();
  ExpectTwoHeaderLines(server, "/page.html?headers");
}

// Navigate and Refresh go by dispatch id; the ids must be the control's own.
TEST(Win32WebView, TheDispatchIdsUsedAreTheControlsNavigateAndRefresh) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 100, 100}));
  IDispatch* automation = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(scene.browser.GetWebView())
                            ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&automation))));
  const struct {
    const wchar_t* name;
    DISPID id;
  } members[] = {{L"Navigate", 104}, {L"Refresh", -550}};
  for (const auto& m : members) {
    SCOPED_TRACE(testing::Message() << m.name);
    LPOLESTR name = const_cast<LPOLESTR>(m.name);
    DISPID id = 0;
    EXPECT_EQ(automation->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, m.id);
  }
  automation->Release();
}

// ---------------------------------------------------------------- the document host

TEST(Win32WebView, TheSiteAnswersTheDocumentHostInterfaceWithTheHostsTable) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 100, 100}));
  IOleClientSite* site = plat::win32::SiteOf(scene.browser.GetWebView());
  IDocHostUIHandler* handler = nullptr;
  ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)), S_OK);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(IdentityOf(handler), IdentityOf(site));

  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof info;
  info.dwFlags = 0xF0000000;
  info.dwDoubleClick = 3;
  info.pchHostCss = const_cast<OLECHAR*>(L"kept");
  info.pchHostNS = nullptr;
  EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, DWORD(0x0C));
  EXPECT_EQ(info.dwDoubleClick, DWORD(0));
  EXPECT_EQ(info.cbSize, ULONG(sizeof info));
  ASSERT_NE(info.pchHostCss, nullptr);
  EXPECT_EQ(std::wstring(info.pchHostCss), L"kept");

  POINT at = {10, 10};
  EXPECT_EQ(handler->ShowContextMenu(0, &at, nullptr, nullptr), S_OK);
  EXPECT_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(handler->HideUI(), S_OK);
  EXPECT_EQ(handler->UpdateUI(), S_OK);
  EXPECT_EQ(handler->EnableModeless(TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->OnDocWindowActivate(TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->OnFrameWindowActivate(TRUE), E_NOTIMPL);
  RECT border = {0, 0, 1, 1};
  EXPECT_EQ(handler->ResizeBorder(&border, nullptr, TRUE), E_NOTIMPL);
  // Keys as the control hands them over, judged by the site's rule with the modifiers of the
  // thread's keyboard state: the page's keys go on (S_FALSE), a reload key or a browser key is
  // the host's (S_OK), a character message is no key at all ('t' has F5's code).
  const struct {
    const char* name;
    UINT message;
    WPARAM key;
    BYTE held;  // a modifier held down, or 0
    HRESULT result;
  } keys[] = {
      {"Tab", WM_KEYDOWN, VK_TAB, 0, S_FALSE},
      {"the character t", WM_CHAR, 't', 0, S_FALSE},
      {"Backspace", WM_KEYDOWN, VK_BACK, 0, S_FALSE},
      {"F5", WM_KEYDOWN, VK_F5, 0, S_OK},
      {"F5 up", WM_KEYUP, VK_F5, 0, S_OK},
      {"R", WM_KEYDOWN, 'R', 0, S_FALSE},
      {"R up", WM_KEYUP, 'R', 0, S_FALSE},
      {"Ctrl+R", WM_KEYDOWN, 'R', VK_CONTROL, S_OK},
      {"Ctrl+R up", WM_KEYUP, 'R', VK_CONTROL, S_OK},
      {"Ctrl+F", WM_KEYDOWN, 'F', VK_CONTROL, S_OK},
      {"Ctrl+P", WM_KEYDOWN, 'P', VK_CONTROL, S_OK},
      {"Alt+Left", WM_SYSKEYDOWN, VK_LEFT, VK_MENU, S_OK},
      {"Left", WM_KEYDOWN, VK_LEFT, 0, S_FALSE},
  };
  BYTE state[256];
  ASSERT_TRUE(GetKeyboardState(state));
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    BYTE held[256];
    memcpy(held, state, sizeof held);
    held[VK_CONTROL] = held[VK_MENU] = held[VK_SHIFT] = 0;
    if (k.held) held[k.held] = 0x80;
    SetKeyboardState(held);
    MSG key = {};
    key.message = k.message;
    key.wParam = k.key;
    EXPECT_EQ(handler->TranslateAccelerator(&key, nullptr, 0), k.result);
  }
  SetKeyboardState(state);
  LPOLESTR path = const_cast<LPOLESTR>(L"kept");
  EXPECT_EQ(handler->GetOptionKeyPath(&path, 0), E_NOTIMPL);
  EXPECT_EQ(std::wstring(path), L"kept");
  EXPECT_EQ(handler->GetDropTarget(nullptr, nullptr), E_NOTIMPL);
  wchar_t url[] = L"http://a.test/";
  LPWSTR translated = nullptr;
  EXPECT_EQ(handler->TranslateUrl(0, url, &translated), E_NOTIMPL);
  EXPECT_EQ(translated, nullptr);
  EXPECT_EQ(handler->FilterDataObject(nullptr, nullptr), E_NOTIMPL);

  // The frame interface keeps its own answer to the method of the same name.
  IOleInPlaceFrame* frame = nullptr;
  EXPECT_EQ(site->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&frame)), S_OK);
  if (frame) {
    EXPECT_EQ(frame->EnableModeless(TRUE), S_OK);
    frame->Release();
  }

  // GetExternal hands out the application's object with one more reference each time.
  uint32_t before = scene.external.RefCount();
  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  EXPECT_EQ(handler->GetExternal(&first), S_OK);
  EXPECT_EQ(scene.external.RefCount(), before + 1);
  EXPECT_EQ(handler->GetExternal(&second), S_OK);
  EXPECT_EQ(scene.external.RefCount(), before + 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  LPOLESTR name = const_cast<LPOLESTR>(L"xxyyzz");
  DISPID id = 0;
  EXPECT_EQ(first->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, DISPID(12345));
  first->Release();
  if (second) second->Release();
  EXPECT_EQ(scene.external.RefCount(), before);
  handler->Release();
}

TEST(Win32WebView, APlainSiteWithoutTheManagerDoesNotAnswerTheDocumentHostInterface) {
  Scene scene(false);
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 100, 100}));
  IOleClientSite* site = plat::win32::SiteOf(scene.browser.GetWebView());
  void* handler = reinterpret_cast<void*>(1);
  EXPECT_EQ(site->QueryInterface(IID_IDocHostUIHandler, &handler), E_NOINTERFACE);
  EXPECT_EQ(handler, nullptr);
}

// ---------------------------------------------------------------- the external object

TEST(Win32WebView, TheExternalObjectThroughCom) {
  OleInitialize(nullptr);
  CImpIDispatch object;
  IDispatch* face = plat::win32::DispatchFor(&object);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(object.RefCount(), 1u);

  IDispatch* again = nullptr;
  ASSERT_EQ(face->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, face);
  EXPECT_EQ(object.RefCount(), 2u);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(face));
  EXPECT_EQ(object.RefCount(), 3u);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(face->QueryInterface(IID_IDocHostUIHandler, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(object.RefCount(), 3u);

  UINT count = 7;
  EXPECT_EQ(face->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 7u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(face->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);

  // Names as a page hands them over, full-width ones included.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"\xff58\xff58\xff59\xff59\xff5a\xff5a"), const_cast<LPOLESTR>(L"XXYYZZ"),
                      const_cast<LPOLESTR>(L"xxyanything"), const_cast<LPOLESTR>(L"xx")};
  DISPID ids[4] = {7, 7, 7, 7};
  EXPECT_EQ(face->GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID(12345));
  EXPECT_EQ(ids[1], DISPID(DISPID_UNKNOWN));
  EXPECT_EQ(ids[2], DISPID(12345));
  EXPECT_EQ(ids[3], DISPID(DISPID_UNKNOWN));
  EXPECT_EQ(face->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), S_OK);

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                         nullptr),
            S_OK);
  ASSERT_EQ(V_VT(&result), VARTYPE(VT_BSTR));
  EXPECT_EQ(std::wstring(V_BSTR(&result)), L"Wibble");
  EXPECT_EQ(SysStringLen(V_BSTR(&result)), 6u);
  VARIANT second;
  VariantInit(&second);
  EXPECT_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &second, nullptr,
                         nullptr),
            S_OK);
  ASSERT_EQ(V_VT(&second), VARTYPE(VT_BSTR));
  EXPECT_NE(V_BSTR(&second), V_BSTR(&result)) << "a new string each time";
  VariantClear(&result);
  VariantClear(&second);

  const struct {
    DISPID id;
    WORD flags;
  } silent[] = {{12345, DISPATCH_METHOD}, {12345, DISPATCH_PROPERTYPUT}, {0, DISPATCH_PROPERTYGET},
                {-1, DISPATCH_PROPERTYGET}, {99, DISPATCH_METHOD}};
  for (const auto& c : silent) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << ", flags " << c.flags);
    VARIANT untouched;
    VariantInit(&untouched);
    V_VT(&untouched) = VT_I4;
    V_I4(&untouched) = 42;
    EXPECT_EQ(face->Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &none, &untouched, nullptr, nullptr), S_OK);
    EXPECT_EQ(V_VT(&untouched), VARTYPE(VT_I4));
    EXPECT_EQ(V_I4(&untouched), 42);
  }
  EXPECT_EQ(face->Invoke(12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr, nullptr,
                         nullptr),
            S_OK);

  EXPECT_EQ(unknown->Release(), 2u);
  EXPECT_EQ(again->Release(), 1u);
  EXPECT_EQ(face->Release(), 0u);
  EXPECT_EQ(object.RefCount(), 0u);
  // At 0 the object still answers, and a new face shows it.
  IDispatch* later = plat::win32::DispatchFor(&object);
  DISPID id = 0;
  EXPECT_EQ(later->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, DISPID(12345));
  EXPECT_EQ(later->Release(), 0u);
}

TEST(Win32WebView, AFaceThatOutlivesItsObjectAnswersNothingAndDoesNotCrash) {
  auto* object = new CImpIDispatch();
  IDispatch* face = plat::win32::DispatchFor(object);
  delete object;  // as the application's exit does, whatever the count
  LPOLESTR name = const_cast<LPOLESTR>(L"xxyyzz");
  DISPID id = 7;
  EXPECT_TRUE(FAILED(face->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)));
  EXPECT_EQ(id, DISPID(7));
  EXPECT_EQ(face->Release(), 0u);
}

// Every name of the table through the COM face, and the system's width-insensitive comparison
// of the first three characters with "xxy", which the program's own rule agrees with.
TEST(Win32WebView, TheNameTableThroughTheComFaceAndTheSystemsComparison) {
  OleInitialize(nullptr);
  CImpIDispatch object;
  IDispatch* face = plat::win32::DispatchFor(&object);
  for (const ExternalNameCase& c : kExternalNameCases) {
    std::wstring name = W(c.name);
    SCOPED_TRACE(plat::ToUtf8(c.name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = 7;
    EXPECT_EQ(face->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.member ? S_OK : DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, c.member ? DISPID(12345) : DISPID(DISPID_UNKNOWN));
    int length = name.size() < 3 ? int(name.size()) : 3;
    bool system = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, name.c_str(), length, L"xxy", 3) == CSTR_EQUAL;
    EXPECT_EQ(system, c.member) << "the system's comparison";
  }
  face->Release();
}

// ---------------------------------------------------------------- what a page may not do

namespace {

// The sink the view advised on the control's browser events, with one reference for the caller.
IDispatch* EventSinkOf(plat::WebView* view) {
  IOleObject* control = plat::win32::ControlOf(view);
  IConnectionPointContainer* points = nullptr;
  IConnectionPoint* point = nullptr;
  IEnumConnections* connections = nullptr;
  IDispatch* sink = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
      SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) &&
      SUCCEEDED(point->EnumConnections(&connections))) {
    CONNECTDATA data = {};
    ULONG got = 0;
    if (connections->Next(1, &data, &got) == S_OK && got == 1) {
      data.pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink));
      data.pUnk->Release();
    }
  }
  if (connections) connections->Release();
  if (point) point->Release();
  if (points) points->Release();
  return sink;
}

// Raises an event on the sink as the control does: arguments last first, the cancel flag by
// reference. Gives the cancel flag as the sink left it.
bool RaiseEvent(IDispatch* sink, DISPID id, std::vector<VARIANT> argsLastFirst, int cancelIndex) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  V_VT(&argsLastFirst[cancelIndex]) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&argsLastFirst[cancelIndex]) = &cancel;
  DISPPARAMS params = {argsLastFirst.data(), nullptr, UINT(argsLastFirst.size()), 0};
  sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  return cancel == VARIANT_TRUE;
}

VARIANT Bstr(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = text;
  return v;
}

VARIANT Number(VARTYPE type, long value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = type;
  V_I4(&v) = value;
  return v;
}

VARIANT Dispatch(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = object;
  return v;
}

bool NewWindow3(IDispatch* sink, const wchar_t* url, long flags) {
  BSTR address = SysAllocString(url);
  BSTR context = SysAllocString(L"http://127.0.0.1:18080/url/weiduan.php?gn=qzlt");
  IDispatch* window = nullptr;
  VARIANT windowArg;
  VariantInit(&windowArg);
  V_VT(&windowArg) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(&windowArg) = &window;
  bool cancel = RaiseEvent(sink, DISPID_NEWWINDOW3,
                           {Bstr(address), Bstr(context), Number(VT_UI4, flags), VARIANT(), windowArg}, 3);
  SysFreeString(address);
  SysFreeString(context);
  return cancel;
}

// A frame of the page as the control hands it to the sink: an automation object that answers
// only LocationURL (dispatch id 211), the address of the document it shows.
class FrameObject : public IDispatch {
 public:
  explicit FrameObject(const std::u16string& location) : m_location(location) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (id != 211 || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = SysAllocStringLen(reinterpret_cast<const wchar_t*>(m_location.c_str()), UINT(m_location.size()));
    return S_OK;
  }

 private:
  std::u16string m_location;
  ULONG m_refs = 1;
};

bool BeforeNavigate2(IDispatch* sink, IDispatch* browser, const std::u16string& url) {
  BSTR text = SysAllocStringLen(reinterpret_cast<const wchar_t*>(url.c_str()), UINT(url.size()));
  VARIANT address = Bstr(text);
  VARIANT addressRef;
  VariantInit(&addressRef);
  V_VT(&addressRef) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&addressRef) = &address;
  VARIANT none[4];
  for (VARIANT& v : none) VariantInit(&v);
  bool cancel =
      RaiseEvent(sink, DISPID_BEFORENAVIGATE2, {VARIANT(), none[0], none[1], none[2], none[3], addressRef, Dispatch(browser)}, 0);
  SysFreeString(text);
  return cancel;
}

}  // namespace

// NewWindow3: the control opens no window of its own (the sink cancels every one); the owner
// hears the address and whether the player's action made it.
TEST(Win32WebView, TheSinkCancelsEveryNewWindowAndTellsTheOwnerWhetherThePlayerAsked) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  scene.events.takeNewWindows = true;  // no browser of Wine's: the rule itself is the unit tests'
  IDispatch* sink = EventSinkOf(scene.browser.GetWebView());
  ASSERT_NE(sink, nullptr);
  const struct {
    const wchar_t* url;
    long flags;
    bool gesture;
  } cases[] = {
      {L"http://news.example/a.html", NWMF_USERINITED | NWMF_FIRST, true},
      {L"https://ads.example/pop.html", 0, false},
      {L"https://ads.example/pop2.html", NWMF_USERREQUESTED, false},
  };
  for (const auto& c : cases) EXPECT_TRUE(NewWindow3(sink, c.url, c.flags)) << "not cancelled";
  ASSERT_EQ(scene.events.newWindows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.events.newWindows[i].url, reinterpret_cast<const char16_t*>(cases[i].url));
    EXPECT_EQ(scene.events.newWindows[i].userGesture, cases[i].gesture);
  }
  sink->Release();
}

// NavigateError of the page itself: the control's own error page is cancelled and the
// program's is written into a blank document; a frame's error and an HTTP status are left alone.
TEST(Win32WebView, ANavigationErrorOfThePageShowsTheProgramsPageInstead) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  plat::WebView* view = scene.browser.GetWebView();
  IDispatch* sink = EventSinkOf(view);
  ASSERT_NE(sink, nullptr);
  IDispatch* top = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(view)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top))));
  IDispatch* frame = plat::win32::DispatchFor(&scene.external);  // any other object stands for a frame's browser
  auto error = [&](IDispatch* browser, long status) {
    BSTR url = SysAllocString(L"http://127.0.0.1:1/landing.html");
    BSTR name = SysAllocString(L"");
    VARIANT statusValue = Number(VT_I4, status);
    VARIANT statusRef;
    VariantInit(&statusRef);
    V_VT(&statusRef) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&statusRef) = &statusValue;
    bool cancel = RaiseEvent(sink, DISPID_NAVIGATEERROR, {VARIANT(), statusRef, Bstr(name), Bstr(url), Dispatch(browser)}, 0);
    SysFreeString(url);
    SysFreeString(name);
    return cancel;
  };
  EXPECT_FALSE(error(frame, long(INET_E_CANNOT_CONNECT))) << "a frame's error stays the frame's";
  EXPECT_FALSE(error(top, 404)) << "a page the server sent";
  EXPECT_TRUE(plat::win32::PendingPageOf(view).empty());
  const struct {
    HRESULT status;
    const char* line;
  } cases[] = {
      {INET_E_CANNOT_CONNECT, "无法连接到服务器。"},
      {INET_E_RESOURCE_NOT_FOUND, "找不到服务器的地址。"},
      {INET_E_INVALID_CERTIFICATE, "服务器的安全证书无效，页面没有打开。"},
      {INET_E_DOWNLOAD_FAILURE, "服务器断开了连接。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(error(top, long(c.status))) << "the control's own page is cancelled";
    const std::string& page = plat::win32::PendingPageOf(view);
    EXPECT_NE(page.find(c.line), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"http://127.0.0.1:1/landing.html\">重试</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("#000"), std::string::npos) << "the resource's page, not the plain one";
  }
  // Writing it into a blank document needs an HTML engine, which Wine lacks: the view goes
  // before the message loop runs again.
  scene.browser.DestroyWindow();
  frame->Release();
  top->Release();
  sink->Release();
}

// Certificate problems: the site gives the control its security answer, which aborts.
TEST(Win32WebView, TheSiteAbortsEveryCertificateProblem) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  IOleClientSite* site = plat::win32::SiteOf(scene.browser.GetWebView());
  IServiceProvider* services = nullptr;
  ASSERT_TRUE(SUCCEEDED(site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))));
  IHttpSecurity* security = nullptr;
  ASSERT_EQ(services->QueryService(IID_IHttpSecurity, IID_IHttpSecurity, reinterpret_cast<void**>(&security)), S_OK);
  ASSERT_NE(security, nullptr);
  for (DWORD problem : {DWORD(ERROR_INTERNET_SEC_CERT_CN_INVALID), DWORD(ERROR_INTERNET_SEC_CERT_DATE_INVALID),
                        DWORD(ERROR_INTERNET_INVALID_CA), DWORD(ERROR_INTERNET_SEC_CERT_REVOKED), DWORD(0)})
    EXPECT_EQ(security->OnSecurityProblem(problem), E_ABORT) << problem;
  HWND window = nullptr;
  EXPECT_EQ(security->GetWindow(IID_IHttpSecurity, &window), S_OK);
  EXPECT_EQ(window, plat::win32::HostWindowOf(scene.browser.GetWebView()));
  EXPECT_EQ(IdentityOf(security), IdentityOf(site)) << "the site's own face";
  void* other = nullptr;
  EXPECT_EQ(services->QueryService(IID_IOleClientSite, IID_IOleClientSite, &other), E_NOINTERFACE);
  security->Release();
  services->Release();
}

// Downloads: the control asks the site's download manager for every response it would save.
// The site fetches nothing and hands the address on, with whether the player just acted in the
// program's window.
TEST(Win32WebView, TheSiteSavesNoDownloadAndHandsItsAddressOn) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listening());
  Scene scene;
  struct Downloads : plat::WebViewHandler {
    std::vector<std::pair<std::u16string, bool>> seen;
    void OnDownload(const std::u16string& address, bool userGesture) override { seen.emplace_back(address, userGesture); }
  } downloads;
  plat::WebViewParams params;
  params.parent = scene.window.get();
  params.id = 1001;
  params.rect = {0, 0, 320, 240};
  params.visible = true;
  std::unique_ptr<plat::WebView> view = plat::WebView::Create(params, &downloads);
  ASSERT_NE(view, nullptr);
  IServiceProvider* services = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::SiteOf(view.get())->QueryInterface(IID_IServiceProvider,
                                                                          reinterpret_cast<void**>(&services))));
  IDownloadManager* manager = nullptr;
  ASSERT_EQ(services->QueryService(__uuidof(IDownloadManager), __uuidof(IDownloadManager),
                                   reinterpret_cast<void**>(&manager)),
            S_OK);
  ASSERT_NE(manager, nullptr);

  auto download = [&](const std::string& address) {
    IMoniker* moniker = nullptr;
    std::wstring wide(address.begin(), address.end());
    EXPECT_EQ(CreateURLMonikerEx(nullptr, wide.c_str(), &moniker, URL_MK_UNIFORM), S_OK);
    IBindCtx* context = nullptr;
    CreateBindCtx(0, &context);
    BINDINFO info = {};
    info.cbSize = sizeof(info);
    HRESULT hr = manager->Download(moniker, context, BINDVERB_GET, 0, &info, nullptr, nullptr, CP_UTF8);
    if (context) context->Release();
    if (moniker) moniker->Release();
    return hr;
  };

  // Another program's window in front: whatever the player typed went there.
  HWND top = plat::win32::HandleOf(scene.window.get());
  HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 40, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }, 5000));
  std::string file = server.Base() + "/files/setup.exe?id=1";
  EXPECT_EQ(download(file), S_OK) << "handled: the control saves nothing itself";
  ASSERT_EQ(downloads.seen.size(), 1u);
  EXPECT_EQ(plat::ToUtf8(downloads.seen[0].first), file);
  EXPECT_FALSE(downloads.seen[0].second) << "the program's window is not in front";

  // A key the player just pressed in the program's window in front.
  DestroyWindow(other);
  ShowWindow(top, SW_SHOW);
  SetForegroundWindow(top);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == top; }, 5000));
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_SHIFT;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  LASTINPUTINFO before = {sizeof(before), 0};
  GetLastInputInfo(&before);
  ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
  ASSERT_TRUE(PumpUntil([&] {
    LASTINPUTINFO now = {sizeof(now), 0};
    return GetLastInputInfo(&now) && now.dwTime != before.dwTime;
  }, 5000)) << "the key never reached the input queue";
  std::string asked = server.Base() + "/files/manual.pdf";
  EXPECT_EQ(download(asked), S_OK);
  ASSERT_EQ(downloads.seen.size(), 2u);
  EXPECT_EQ(plat::ToUtf8(downloads.seen[1].first), asked);
  EXPECT_TRUE(downloads.seen[1].second) << "the player's key a moment ago";

  // The response itself was never asked for.
  EXPECT_FALSE(server.Saw("/files/")) << server.LogText();
  manager->Release();
  services->Release();
  view.reset();
}

// What the sink tells of who sent a navigation: the control's own browser is the page's own
// navigation, any other object a frame's; the sender is the document the navigated one shows
// (asked of it), empty when it tells none. A new window names its context address.
TEST(Win32WebView, TheSinkTellsWhoSentANavigation) {
  Scene scene;
  ASSERT_NO_FATAL_FAILURE(Open(scene, {0, 0, 640, 480}, &scene.events));
  scene.events.takeNewWindows = true;
  IDispatch* sink = EventSinkOf(scene.browser.GetWebView());
  ASSERT_NE(sink, nullptr);
  IDispatch* top = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(scene.browser.GetWebView())
                            ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top))));
  FrameObject advert(u"http://localhost:18205/ad.html");
  FrameObject blank(u"");
  const struct {
    const char* name;
    IDispatch* browser;
    bool topLevel;
    std::u16string initiator;
  } cases[] = {
      {"the page's own", top, true, u"?"},  // whatever the control shows now
      {"a frame of another host", &advert, false, u"http://localhost:18205/ad.html"},
      {"a frame that shows nothing yet", &blank, false, u""},
      {"no object", nullptr, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.events.seen.clear();
    scene.events.infos.clear();
    BeforeNavigate2(sink, c.browser, u"http://a.example/next.html");
    ASSERT_EQ(scene.events.infos.size(), 1u);
    EXPECT_EQ(scene.events.infos[0].topLevel, c.topLevel);
    if (c.initiator != u"?") EXPECT_EQ(plat::ToUtf8(scene.events.infos[0].initiator), plat::ToUtf8(c.initiator));
  }
  top->Release();
  sink->Release();
}

// The login dialog behind the sink: an address with the game keys from another host goes on
// untouched; the portal's hands off.
TEST(Win32WebView, OnlyThePublishersGameStartAddressStopsTheLoginPage) {
  OleInitialize(nullptr);
  CQuorvelDlg launcher;
  CBrowserDlg login;
  login.m_pLauncher = &launcher;
  ASSERT_TRUE(login.Create(nullptr));
  plat::WebView* view = login.m_loginBrowser.GetWebView();
  ASSERT_NE(view, nullptr);
  IDispatch* sink = EventSinkOf(view);
  ASSERT_NE(sink, nullptr);
  const std::u16string portal = PortalBaseAddress();
  FrameObject landing(portal + u"/url/weiduan.php?gn=qzlt");
  FrameObject advert(u"http://localhost:18205/ad.html");
  const char16_t* foreign[] = {
      u"http://ads.example.com/x?uid=1&token=2&sid=66&isclient=1",
      u"http://localhost:18080/url/weiduan.php?uid=1&token=2&sid=66&isclient=1",
      u"http://127.0.0.1:18080@evil.example/?uid=1&token=2&sid=66&isclient=1",
      u"javascript:location='http://127.0.0.1:18080/?uid=1&token=2&sid=66&isclient=1'",
      u"about:blank?uid=1&token=2&sid=66&isclient=1",
  };
  for (const char16_t* address : foreign) {
    EXPECT_FALSE(BeforeNavigate2(sink, &landing, address)) << plat::ToUtf8(address);
    EXPECT_EQ(launcher.m_pGameDlg, nullptr) << plat::ToUtf8(address);
  }
  // The publisher's address from a frame of another host, or from no known document: refused.
  const std::u16string game = portal + u"/url/weiduan.php?uid=1&token=2&sid=12&isclient=1";
  EXPECT_TRUE(BeforeNavigate2(sink, &advert, game));
  EXPECT_TRUE(BeforeNavigate2(sink, nullptr, game));
  EXPECT_EQ(launcher.m_pGameDlg, nullptr) << "a page of another host started the game";
  EXPECT_TRUE(BeforeNavigate2(sink, &landing, game));
  ASSERT_NE(launcher.m_pGameDlg, nullptr);
  EXPECT_EQ(launcher.m_pGameDlg->m_szServerId, u"12");
  sink->Release();
  login.DestroyWindow();
  Drain();
}

// The page itself goes nowhere but the publisher's hosts; frames may load any host.
TEST(Win32WebView, TheLoginPageStaysOnThePublishersHosts) {
  OleInitialize(nullptr);
  CQuorvelDlg launcher;
  CBrowserDlg login;
  login.m_pLauncher = &launcher;
  ASSERT_TRUE(login.Create(nullptr));
  plat::WebView* view = login.m_loginBrowser.GetWebView();
  IDispatch* sink = EventSinkOf(view);
  ASSERT_NE(sink, nullptr);
  IDispatch* top = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(view)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top))));
  FrameObject frame(PortalBaseAddress() + u"/url/weiduan.php?gn=qzlt");
  const struct {
    const char* name;
    IDispatch* browser;
    std::u16string address;
    bool cancelled;
  } cases[] = {
      {"the page to the portal", top, PortalBaseAddress() + u"/servers.html", false},
      {"the page to another host", top, u"http://localhost:18205/chat-home", true},
      {"the page to the portal's host on another port", top, u"http://127.0.0.1:1/", true},
      {"a frame to another host", &frame, u"http://localhost:18205/ad.html", false},
      {"a frame to a scheme no view shows", &frame, u"weixin://dl/business", true},
  };
  for (const auto& c : cases) EXPECT_EQ(BeforeNavigate2(sink, c.browser, c.address), c.cancelled) << c.name;
  top->Release();
  sink->Release();
  login.DestroyWindow();
  Drain();
}

namespace {

// The page's alert and confirm reach the site's IDocHostShowUI, never the control's own box: the
// view's owner gets each with its text and kind and gives the answer the page's script gets.
TEST(Win32WebView, ThePagesAlertAndConfirmGoToTheOwner) {
  Scene scene;
  struct Dialogs : plat::WebViewHandler {
    std::vector<plat::ScriptDialog> seen;
    bool answer = false;
    bool OnScriptDialog(const plat::ScriptDialog& dialog, std::u16string*) override {
      seen.push_back(dialog);
      return answer;
    }
  } dialogs;
  plat::WebViewParams params;
  params.parent = scene.window.get();
  params.id = 1002;
  params.rect = {0, 0, 320, 240};
  params.visible = true;
  std::unique_ptr<plat::WebView> view = plat::WebView::Create(params, &dialogs);
  ASSERT_NE(view, nullptr);
  IDocHostShowUI* show = nullptr;
  ASSERT_EQ(plat::win32::SiteOf(view.get())->QueryInterface(__uuidof(IDocHostShowUI), reinterpret_cast<void**>(&show)),
            S_OK);
  ASSERT_NE(show, nullptr);
  const struct {
    const char* name;
    DWORD type;
    bool answer;
    plat::ScriptDialogKind kind;
    LRESULT result;
  } cases[] = {
      {"alert", MB_OK | MB_ICONWARNING, false, plat::ScriptDialogKind::kAlert, IDOK},
      {"confirm answered OK", MB_OKCANCEL | MB_ICONQUESTION, true, plat::ScriptDialogKind::kConfirm, IDOK},
      {"confirm answered Cancel", MB_OKCANCEL | MB_ICONQUESTION, false, plat::ScriptDialogKind::kConfirm, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.seen.clear();
    dialogs.answer = c.answer;
    LRESULT result = -1;
    wchar_t text[] = L"\u7EE7\u7EED\uFF1F";
    wchar_t caption[] = L"Message from webpage";
    EXPECT_EQ(show->ShowMessage(nullptr, text, caption, c.type, nullptr, 0, &result), S_OK)
        << "handled: the control shows no box of its own";
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].kind, c.kind);
    EXPECT_EQ(plat::ToUtf8(dialogs.seen[0].message), "继续？");
    EXPECT_FALSE(dialogs.seen[0].topFrame) << "the control does not tell which frame asks";
  }
  show->Release();
}

// Until its first page is complete, a view shows the window's own background, not the control's
// white: a real navigation (which ends in Wine's missing HTML engine) and a frame's complete
// document leave it so; the view's own complete document shows the control.
TEST(Win32WebView, UntilItsPageIsCompleteTheViewShowsTheWindowsOwnBackground) {
  LoopbackServer server(std::map<std::string, std::string>{{"/page.html", "<html><body>page</body></html>"}});
  ASSERT_TRUE(server.Listening());
  Scene scene;
  constexpr COLORREF kBackground = RGB(0x20, 0x40, 0x60);
  struct Behind : plat::WindowHandler {
    std::unique_ptr<plat::Brush> brush = plat::Brush::Create(0x604020);
    const plat::Brush* OnControlColor(plat::ControlColors&) override { return brush.get(); }
  } behind;
  plat::WindowParams windowParams;
  windowParams.kind = plat::WindowKind::kDialog;
  windowParams.id = 103;
  windowParams.rect = {60, 60, 400, 300};
  auto window = plat::Window::Create(windowParams, &behind);
  ASSERT_NE(window, nullptr);
  plat::WebViewParams params;
  params.parent = window.get();
  params.id = 1003;
  params.rect = {40, 30, 320, 240};
  params.visible = true;
  std::unique_ptr<plat::WebView> view = plat::WebView::Create(params, nullptr);
  ASSERT_NE(view, nullptr);
  HWND host = plat::win32::HostWindowOf(view.get());
  ASSERT_NE(GetWindow(host, GW_CHILD), nullptr) << "the control's window";
  SetForegroundWindow(plat::win32::HandleOf(window.get()));
  IDispatch* sink = EventSinkOf(view.get());
  ASSERT_NE(sink, nullptr);
  IDispatch* top = nullptr;
  ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(view.get())->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top))));
  IDispatch* frame = plat::win32::DispatchFor(&scene.external);  // any other object stands for a frame's browser
  auto complete = [&](IDispatch* browser) {
    BSTR url = SysAllocString(L"http://127.0.0.1:1/page.html");
    DISPPARAMS args = {nullptr, nullptr, 2, 0};
    VARIANT argsLastFirst[2] = {Bstr(url), Dispatch(browser)};
    args.rgvarg = argsLastFirst;
    sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &args, nullptr, nullptr, nullptr);
    SysFreeString(url);
  };
  // The colour on the screen in the middle of the view.
  auto shown = [&] {
    RECT r;
    GetWindowRect(host, &r);
    HDC screen = GetDC(nullptr);
    COLORREF pixel = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ReleaseDC(nullptr, screen);
    return pixel;
  };
  const struct {
    const char* name;
    std::function<void()> step;
    bool controlShows;
  } cases[] = {
      {"before any page", [] {}, false},
      {"a navigation that never completes",
       [&] {
         view->Navigate(U(server.Base() + "/page.html"), nullptr, nullptr, nullptr, nullptr);
         PumpUntil([&] { return server.Saw("/page.html"); }, 10000);
       },
       false},
      {"a frame's document complete", [&] { complete(frame); }, false},
      {"the view's own document complete", [&] { complete(top); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.step();
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (c.controlShows) {
      EXPECT_TRUE(PumpUntil([&] { return shown() != kBackground; }, 5000)) << "the control paints";
    } else {
      EXPECT_TRUE(PumpUntil([&] { return shown() == kBackground; }, 5000)) << std::hex << shown();
    }
  }
  frame->Release();
  top->Release();
  sink->Release();
  view.reset();
  window.reset();
}

// The window of the page that has the focus, subclassed: it counts the key presses that reach
// it and, on the key being tried, starts a navigation (the control's own, through its
// automation, as its travel through its history would: Wine's control keeps no history).
struct PageWindow {
  static PageWindow* current;
  WNDPROC proc = nullptr;
  WORD key = 0;
  int downs = 0;
  int ups = 0;
  std::function<void()> onKey;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == current->key) {
      ++current->downs;
      if (current->onKey) current->onKey();
    }
    if ((message == WM_KEYUP || message == WM_SYSKEYUP) && wParam == current->key) ++current->ups;
    return CallWindowProcW(current->proc, hwnd, message, wParam, lParam);
  }
};
PageWindow* PageWindow::current = nullptr;

// Runs the dialog's modal loop until `done` holds, looking from the loop's timers.
void RunModalUntil(plat::Window* dialog, std::function<bool()> done, int tries = 500) {
  win32_events::RunSoon([=] {
    if (done() || tries <= 0) plat::EndModal(*dialog, 0);
    else RunModalUntil(dialog, done, tries - 1);
  });
}

// A view focused in a dialog of the game window's kind, as the player's keys and wheel find it:
// `page` is the control's window that has the focus.
struct FocusedPage {
  std::unique_ptr<plat::Window> dialog;
  std::unique_ptr<plat::WebView> view;
  HWND host = nullptr, top = nullptr, page = nullptr;
  void Open(bool keysToPage, int viewId) {
    plat::WindowParams windowParams;
    windowParams.kind = plat::WindowKind::kDialog;
    windowParams.id = dialogs::kGameDialog.id;
    windowParams.rect = {50, 50, 400, 300};
    windowParams.visible = true;
    windowParams.keysToPage = keysToPage;
    dialog = plat::Window::Create(windowParams, nullptr);
    ASSERT_NE(dialog, nullptr);
    plat::WebViewParams params;
    params.parent = dialog.get();
    params.id = viewId;
    params.rect = {0, 0, 320, 240};
    params.visible = true;
    view = plat::WebView::Create(params, nullptr);
    ASSERT_NE(view, nullptr);
    host = plat::win32::HostWindowOf(view.get());
    top = plat::win32::HandleOf(dialog.get());
    SetForegroundWindow(top);
    view->Focus();
    page = GetFocus();
    ASSERT_TRUE(page == host || IsChild(host, page)) << "the focus went into the page";
  }
  // Puts `proc` before the page window's own procedure, which it then calls; Restore undoes it.
  WNDPROC Subclass(WNDPROC proc) {
    own = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return own;
  }
  void Restore() {
    if (own) SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    own = nullptr;
  }
  WNDPROC own = nullptr;
};

// The keys with which the control travels its history (Backspace outside a text field, Alt
// with an arrow, the keyboard's own back and forward keys) reach the page once as any key, and
// no navigation starts while the page has them; other keys leave the page's own navigations
// alone. The view has no document host here, so the program's key rule (which leaves the page
// only Backspace of these) is not asked. Both kinds of dialog a page sits in: the login dialog and the game window, which
// leaves its keys to its page. Real key strokes through the dialog's modal loop.
TEST(Win32WebView, HistoryKeysReachThePageOnceAndTakeItNowhere) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listening());
  Scene scene;
  const struct {
    const char* name;
    std::vector<WORD> held;  // pressed first, let go last
    WORD key;
    bool travels;
    bool byTheProgram;  // the navigation on the key is the program's own
  } cases[] = {
      {"Backspace", {}, VK_BACK, true, false},
      {"Shift+Backspace", {VK_SHIFT}, VK_BACK, true, false},
      {"Alt+Left", {VK_MENU}, VK_LEFT, true, false},
      {"Alt+Right", {VK_MENU}, VK_RIGHT, true, false},
      {"Browser Back", {}, VK_BROWSER_BACK, true, false},
      {"Browser Forward", {}, VK_BROWSER_FORWARD, true, false},
      {"Backspace, the program navigating", {}, VK_BACK, false, true},
      {"a letter", {}, 'X', false, false},
      {"F5", {}, VK_F5, false, false},
  };
  int n = 0;
  for (bool keysToPage : {false, true}) {
    SCOPED_TRACE(keysToPage ? "the game window" : "the login dialog");
    FocusedPage focused;
    ASSERT_NO_FATAL_FAILURE(focused.Open(keysToPage, 1004));
    auto& dialog = focused.dialog;
    auto& view = focused.view;
    PageWindow window;
    PageWindow::current = &window;
    window.proc = focused.Subclass(PageWindow::Proc);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::string onKey = "/on-key-" + std::to_string(++n);
      std::string after = "/after-" + std::to_string(n);
      window.key = c.key;
      window.downs = 0;
      window.ups = 0;
      window.onKey = [&] {
        if (c.byTheProgram) {
          view->Navigate(U(server.Base() + onKey), nullptr, nullptr, nullptr, nullptr);
          return;
        }
        IWebBrowser2* web = nullptr;
        ASSERT_TRUE(SUCCEEDED(plat::win32::ControlOf(view.get())->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web))));
        BSTR address = SysAllocString(W(U(server.Base() + onKey)));
        web->Navigate(address, nullptr, nullptr, nullptr, nullptr);
        SysFreeString(address);
        web->Release();
      };
      win32_events::RunSoon([&] {
        SetForegroundWindow(focused.top);
        std::vector<INPUT> strokes;
        auto stroke = [&](WORD key, bool down) {
          INPUT input = {};
          input.type = INPUT_KEYBOARD;
          input.ki.wVk = key;
          input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
          strokes.push_back(input);
        };
        for (WORD k : c.held) stroke(k, true);
        stroke(c.key, true);
        stroke(c.key, false);
        for (auto k = c.held.rbegin(); k != c.held.rend(); ++k) stroke(*k, false);
        SendInput(UINT(strokes.size()), strokes.data(), sizeof(INPUT));
        RunModalUntil(dialog.get(), [&] { return window.ups > 0; });
      });
      plat::RunModal(*dialog);
      EXPECT_EQ(window.downs, 1) << "the key went down in the page once";
      EXPECT_EQ(window.ups, 1) << "and came up there once";
      // Once a navigation made after the key has reached the server, the key's own would have.
      window.onKey = nullptr;
      view->Navigate(U(server.Base() + after), nullptr, nullptr, nullptr, nullptr);
      EXPECT_TRUE(PumpUntil([&] { return server.Saw(after); }, 10000)) << "a navigation after the key goes ahead";
      EXPECT_EQ(server.Saw(onKey), !c.travels) << server.LogText();
    }
    focused.Restore();
    PageWindow::current = nullptr;
    view.reset();
    dialog.reset();
  }
}

// Wheel turns the thread's loops take out of the queue, and those that reach the page's window.
int g_wheelsTaken = 0;
LRESULT CALLBACK SeeTakenWheels(int code, WPARAM removed, LPARAM message) {
  if (code == HC_ACTION && removed == PM_REMOVE && reinterpret_cast<const MSG*>(message)->message == WM_MOUSEWHEEL)
    ++g_wheelsTaken;
  return CallNextHookEx(nullptr, code, removed, message);
}
std::vector<WPARAM>* g_pageWheels = nullptr;
WNDPROC g_wheelPageProc = nullptr;
LRESULT CALLBACK WheelPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL && g_pageWheels) g_pageWheels->push_back(wParam);
  return CallWindowProcW(g_wheelPageProc, hwnd, message, wParam, lParam);
}

// A wheel turned over the page reaches it once; turned with Ctrl held, which would zoom the
// page, it goes nowhere. A real turn through the modal loop of the game window.
TEST(Win32WebView, TheWheelWithCtrlZoomsNothing) {
  Scene scene;
  FocusedPage focused;
  ASSERT_NO_FATAL_FAILURE(focused.Open(true, 1005));
  std::vector<WPARAM> wheels;
  g_pageWheels = &wheels;
  g_wheelPageProc = focused.Subclass(WheelPageProc);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, SeeTakenWheels, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  RECT r;
  GetWindowRect(focused.host, &r);
  const struct {
    const char* name;
    bool control;
    size_t reached;
  } cases[] = {
      {"a plain turn", false, 1},
      {"a turn with Ctrl", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wheels.clear();
    g_wheelsTaken = 0;
    win32_events::RunSoon([&] {
      SetForegroundWindow(focused.top);
      SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      std::vector<INPUT> inputs;
      INPUT key = {};
      key.type = INPUT_KEYBOARD;
      key.ki.wVk = VK_CONTROL;
      if (c.control) inputs.push_back(key);
      INPUT wheel = {};
      wheel.type = INPUT_MOUSE;
      wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
      wheel.mi.mouseData = DWORD(-WHEEL_DELTA);
      inputs.push_back(wheel);
      key.ki.dwFlags = KEYEVENTF_KEYUP;
      if (c.control) inputs.push_back(key);
      SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
      RunModalUntil(focused.dialog.get(), [&] { return g_wheelsTaken > 0; });
    });
    plat::RunModal(*focused.dialog);
    EXPECT_GT(g_wheelsTaken, 0) << "the turn came";
    EXPECT_EQ(wheels.size(), c.reached);
    for (WPARAM w : wheels) EXPECT_EQ((GET_KEYSTATE_WPARAM(w) & MK_CONTROL) != 0, c.control);
  }
  UnhookWindowsHookEx(hook);
  focused.Restore();
  g_pageWheels = nullptr;
  focused.view.reset();
  focused.dialog.reset();
}

}  // namespace
