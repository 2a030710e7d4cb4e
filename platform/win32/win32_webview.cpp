// Win32 backend: the embedded web view. The WebBrowser ActiveX control, in-place active in a
// host child window of our own, on a hand-written control site (client site, in-place site and
// frame). The site answers the document host interface through a nested face that shares its
// identity and asks the program's host for every answer. Navigate and Refresh go through the
// control's automation interface by dispatch id; the pre-navigation event comes through a
// DWebBrowserEvents2 sink. Pages get nothing beyond the view: the sink refuses every new window
// and replaces the control's own error pages, and the site refuses every certificate problem.
// Stands on USER32, OLE (in-place activation, connection points) and OLE Automation; the
// control itself is Internet Explorer's (ieframe/shdocvw).
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <downloadmgr.h>
#include <mshtmhst.h>
#include <servprov.h>
#include <shobjidl.h>
#include <urlmon.h>

#include <wrl/client.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_webview.h"
#include "platform/text.h"

namespace plat {
namespace win32 {

namespace {

using Microsoft::WRL::ComPtr;

const wchar_t kHostClass[] = L"ClientWebHost";
const UINT kLoadBlankMessage = WM_APP + 1;
const UINT kHistoryKeyOverMessage = WM_APP + 2;
// The control's automation methods, by the dispatch ids of its interface.
const DISPID kDispidNavigate = 104;
const DISPID kDispidRefresh = -550;

std::u16string VariantString(const VARIANT* v) {
  if (!v) return {};
  if (V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
  if (!v) return {};
  if (V_VT(v) == VT_BSTR) return V_BSTR(v) ? U(V_BSTR(v)) : std::u16string();
  if (V_VT(v) == (VT_BYREF | VT_BSTR)) return V_BSTRREF(v) && *V_BSTRREF(v) ? U(*V_BSTRREF(v)) : std::u16string();
  return {};
}

// The nested document host face: its identity, and so its QueryInterface, AddRef and Release,
// are the site's.
class DocHostFace : public IDocHostUIHandler {
 public:
  DocHostFace(IUnknown* outer, DocHostUIHandler** host) : m_outer(outer), m_host(host) {}
  virtual ~DocHostFace() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return m_outer->QueryInterface(riid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return m_outer->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_outer->Release(); }

  STDMETHODIMP ShowContextMenu(DWORD id, POINT* at, IUnknown*, IDispatch*) override {
    if (!Host()) return S_FALSE;
    return Host()->ShowContextMenu(id, at ? Point{at->x, at->y} : Point{});
  }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!Host() || !info) return E_NOTIMPL;
    HostInfo answer;
    answer.flags = info->dwFlags;
    answer.doubleClick = info->dwDoubleClick;
    Result r = Host()->GetHostInfo(&answer);
    if (r == kOk) {
      // Size, style sheet and namespace stay as the caller set them.
      info->dwFlags = answer.flags;
      info->dwDoubleClick = answer.doubleClick;
    }
    return r;
  }
  STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return Host() ? Host()->ShowUI(id) : S_FALSE;
  }
  STDMETHODIMP HideUI() override { return Host() ? Host()->HideUI() : S_OK; }
  STDMETHODIMP UpdateUI() override { return Host() ? Host()->UpdateUI() : S_OK; }
  STDMETHODIMP EnableModeless(BOOL enable) override {
    return Host() ? Host()->EnableModeless(enable != FALSE) : E_NOTIMPL;
  }
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override {
    return Host() ? Host()->OnDocWindowActivate(activate != FALSE) : E_NOTIMPL;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override {
    return Host() ? Host()->OnFrameWindowActivate(activate != FALSE) : E_NOTIMPL;
  }
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow*, BOOL frameWindow) override {
    if (!Host()) return E_NOTIMPL;
    Rect r;
    if (border) r = {border->left, border->top, border->right - border->left, border->bottom - border->top};
    return Host()->ResizeBorder(r, frameWindow != FALSE);
  }
  STDMETHODIMP TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
    if (!Host() || !message) return S_FALSE;
    // A character message's wParam is a character, not a key ('t' is F5's code).
    const UINT m = message->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return S_FALSE;
    KeyMessage key;
    key.key = static_cast<uint32_t>(message->wParam);
    key.pressed = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    // The state as of this message, not of the keyboard now.
    key.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    key.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    key.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    return Host()->TranslateAccelerator(key);
  }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (!Host()) return E_NOTIMPL;
    std::u16string path;
    Result r = Host()->GetOptionKeyPath(&path);
    if (r == kOk && key) *key = CoTaskString(path);
    return r;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override {
    return Host() ? Host()->GetDropTarget() : E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** external) override {
    if (!Host()) return E_NOTIMPL;
    AutomationObject* object = nullptr;
    Result r = Host()->GetExternal(&object);
    if (r == kOk) {
      if (external) *external = AdoptDispatch(object);
      else if (object) object->Release();
    }
    return r;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR url, LPWSTR* translated) override {
    if (!Host()) return E_NOTIMPL;
    std::u16string out;
    Result r = Host()->TranslateUrl(url ? U(url) : std::u16string(), &out);
    if (r == kOk && translated) *translated = CoTaskString(out);
    return r;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override {
    return Host() ? Host()->FilterDataObject() : E_NOTIMPL;
  }

 private:
  DocHostUIHandler* Host() const { return *m_host; }
  static LPOLESTR CoTaskString(const std::u16string& text) {
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy) {
      std::copy(text.begin(), text.end(), copy);
      copy[text.size()] = 0;
    }
    return copy;
  }

  IUnknown* m_outer;
  DocHostUIHandler** m_host;
};

// The control site. It answers the document host interface only when the program gave it a
// host, as a site of the installed manager does.
// The control tells a download or a navigation nothing of the gesture behind it. As browsers do
// with a user activation, the player asked for it when the program's window is in front and took
// the player's last key or click a moment ago; a page that starts one on its own, later or behind
// another window, is not sent anywhere.
bool PlayerJustActedIn(HWND window) {
  constexpr DWORD kGestureMs = 2000;
  if (!window || GetForegroundWindow() != GetAncestor(window, GA_ROOT)) return false;
  LASTINPUTINFO input = {sizeof(input), 0};
  return GetLastInputInfo(&input) && GetTickCount() - input.dwTime <= kGestureMs;
}

class ControlSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IServiceProvider,
                    public IHttpSecurity, public IDownloadManager, public IDocHostShowUI {
 public:
  using DownloadCall = std::function<void(const std::u16string& address, bool userGesture)>;
  // A page's alert or confirm: true for OK.
  using DialogCall = std::function<bool(ScriptDialogKind kind, const std::u16string& text)>;
  ControlSite(HWND window, DocHostUIHandler* host, DownloadCall download, DialogCall dialog)
      : m_window(window),
        m_host(host),
        m_docHost(Identity(), &m_host),
        m_download(std::move(download)),
        m_dialog(std::move(dialog)) {}

  // The view is going: nothing of it is asked again, whoever still holds the site.
  void Detach() {
    m_host = nullptr;
    m_control = nullptr;
    m_window = nullptr;
    m_download = nullptr;
    m_dialog = nullptr;
  }
  void SetControl(IOleObject* control) { m_control = control; }
  bool InPlaceActive() const { return m_inPlaceActive; }

  IUnknown* Identity() { return static_cast<IOleClientSite*>(this); }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) *out = static_cast<IOleInPlaceFrame*>(this);
    else if (riid == IID_IDocHostUIHandler && m_host) *out = static_cast<IDocHostUIHandler*>(&m_docHost);
    else if (riid == IID_IServiceProvider) *out = static_cast<IServiceProvider*>(this);
    else if (riid == IID_IHttpSecurity || riid == IID_IWindowForBindingUI) *out = static_cast<IHttpSecurity*>(this);
    else if (riid == __uuidof(IDownloadManager)) *out = static_cast<IDownloadManager*>(this);
    else if (riid == __uuidof(IDocHostShowUI)) *out = static_cast<IDocHostShowUI*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG count = --m_refs;
    if (count == 0) delete this;
    return count;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, shared by the in-place site and the frame
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return m_window ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override {
    m_inPlaceActive = true;
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame) {
      *frame = static_cast<IOleInPlaceFrame*>(this);
      AddRef();
    }
    if (document) *document = nullptr;
    RECT client = {0, 0, 0, 0};
    if (m_window) GetClientRect(m_window, &client);
    if (position) *position = client;
    if (clip) *clip = client;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = m_window ? GetAncestor(m_window, GA_ROOT) : nullptr;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override {
    m_inPlaceActive = false;
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // The control stays where its host window puts it: the whole client area.
  STDMETHODIMP OnPosRectChange(LPCRECT) override {
    FitControl();
    return S_OK;
  }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no toolbars, menus or status line of a browser.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IServiceProvider: the answer to certificate problems, and the download manager (whose
  // service id is its interface id).
  STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (service == IID_IHttpSecurity || service == IID_IWindowForBindingUI || service == __uuidof(IDownloadManager))
      return QueryInterface(riid, out);
    return E_NOINTERFACE;
  }

  // IDownloadManager: the control asks it for every response it would save rather than show.
  // The program saves nothing itself; answering S_OK without binding the moniker means no byte
  // of the response is fetched, and the address goes to the handler, which sends it to the
  // player's browser when the player asked for it.
  STDMETHODIMP Download(IMoniker* moniker, IBindCtx* context, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR,
                        UINT) override {
    std::u16string address;
    LPOLESTR name = nullptr;
    if (moniker && SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name)) && name) {
      address.assign(reinterpret_cast<const char16_t*>(name));
      CoTaskMemFree(name);
    }
    DownloadCall call = m_download;
    AddRef();
    if (call && !address.empty()) call(address, PlayerJustActed());
    Release();
    return S_OK;
  }

  // IWindowForBindingUI and IHttpSecurity. A certificate that is not valid for the page (wrong
  // host, expired, unknown issuer) or any other security problem of the connection aborts the
  // load: the control offers no "continue anyway", and the error page says what happened.
  STDMETHODIMP GetWindow(REFGUID, HWND* window) override {
    if (!window) return E_POINTER;
    *window = m_window;
    return S_OK;
  }
  STDMETHODIMP OnSecurityProblem(DWORD) override { return E_ABORT; }

  void FitControl() {
    if (!m_control || !m_window) return;
    RECT client;
    GetClientRect(m_window, &client);
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(m_control->QueryInterface(IID_PPV_ARGS(&inPlace)))) inPlace->SetObjectRects(&client, &client);
  }

 private:
  virtual ~ControlSite() = default;

  bool PlayerJustActed() const { return PlayerJustActedIn(m_window); }

  // IDocHostShowUI: the page's alert and confirm come here, never as the control's own box
  // (whose caption names the page). Its prompt is the control's own still: no host is asked.
  STDMETHODIMP ShowMessage(HWND, LPOLESTR text, LPOLESTR, DWORD type, LPOLESTR, DWORD, LRESULT* result) override {
    bool question = (type & MB_TYPEMASK) == MB_OKCANCEL;
    DialogCall dialog = m_dialog;
    bool ok = dialog && dialog(question ? ScriptDialogKind::kConfirm : ScriptDialogKind::kAlert, U(text ? text : L""));
    if (result) *result = ok || !question ? IDOK : IDCANCEL;
    return S_OK;
  }
  STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_OK; }

  ULONG m_refs = 1;
  HWND m_window;
  DocHostUIHandler* m_host;
  IOleObject* m_control = nullptr;
  bool m_inPlaceActive = false;
  DocHostFace m_docHost;
  DownloadCall m_download;
  DialogCall m_dialog;
};

// DWebBrowserEvents2: the pre-navigation event, the new-window request, navigation errors and
// the end of a document (for a page of the program's own waiting to be written).
class EventSink : public IDispatch {
 public:
  EventSink(WebViewHandler* handler, std::function<void(IDispatch*)> documentComplete,
            std::function<bool()> historyKeyDown, IUnknown* control, HWND window)
      : m_handler(handler),
        m_documentComplete(std::move(documentComplete)),
        m_historyKeyDown(std::move(historyKeyDown)),
        m_control(control),
        m_window(window) {}
  void Detach() {
    m_handler = nullptr;
    m_documentComplete = nullptr;
    m_historyKeyDown = nullptr;
    m_control = nullptr;
    m_window = nullptr;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG count = --m_refs;
    if (count == 0) delete this;
    return count;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

  // BeforeNavigate2(frame, URL, flags, target frame name, post data, headers, cancel): the
  // arguments arrive last first.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (id == DISPID_NEWWINDOW3) return NewWindow3(params);
    if (id == DISPID_NAVIGATEERROR) return NavigateError(params);
    if (id == DISPID_DOCUMENTCOMPLETE) return DocumentComplete(params);
    if (id != DISPID_BEFORENAVIGATE2 || !params || params->cArgs < 7) return S_OK;
    VARIANT* cancelArg = &params->rgvarg[0];
    // The control's own travel through its history on a key: no page or frame goes anywhere,
    // and the program hears nothing of it.
    if (m_historyKeyDown && m_historyKeyDown()) {
      SetCancel(cancelArg);
      return S_OK;
    }
    std::u16string address = VariantString(&params->rgvarg[5]);
    NavigationInfo info;
    info.topLevel = IsTopLevel(&params->rgvarg[6]);
    info.initiator = ShownAddress(&params->rgvarg[6]);
    info.userGesture = PlayerJustActedIn(m_window);
    WebViewHandler* handler = m_handler;
    bool cancel = false;
    // The handler may close the view that raised the event; the sink outlives the call.
    AddRef();
    if (handler) handler->OnBeforeNavigate(address, info, &cancel);
    if (V_VT(cancelArg) == (VT_BYREF | VT_BOOL) && V_BOOLREF(cancelArg))
      *V_BOOLREF(cancelArg) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
    Release();
    return S_OK;
  }

 private:
  virtual ~EventSink() = default;

  static void SetCancel(VARIANT* cancel) {
    if (V_VT(cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(cancel)) *V_BOOLREF(cancel) = VARIANT_TRUE;
  }
  static long NumberOf(const VARIANT* v) {
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) == VT_I4 || V_VT(v) == VT_INT) return V_I4(v);
    if (V_VT(v) == VT_UI4 || V_VT(v) == VT_UINT) return long(V_UI4(v));
    return 0;
  }
  // Whether the event's browser is the control itself rather than a frame in its page.
  bool IsTopLevel(const VARIANT* browser) const {
    if (!m_control || V_VT(browser) != VT_DISPATCH || !V_DISPATCH(browser)) return false;
    ComPtr<IUnknown> identity;
    V_DISPATCH(browser)->QueryInterface(IID_PPV_ARGS(&identity));
    return identity.Get() == m_control;
  }

  // The control names no sender of a navigation: the document the navigated frame (or the view
  // itself) shows until then stands for it, as far as it is known. Asked through the frame's
  // automation (LocationURL, dispatch id 211), as any client of the control may.
  static std::u16string ShownAddress(const VARIANT* browser) {
    constexpr DISPID kDispidLocationUrl = 211;
    const VARIANT* v = browser;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) != VT_DISPATCH || !V_DISPATCH(v)) return std::u16string();
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    std::u16string address;
    if (SUCCEEDED(V_DISPATCH(v)->Invoke(kDispidLocationUrl, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                        &result, nullptr, nullptr)))
      address = VariantString(&result);
    VariantClear(&result);
    return address;
  }

  // NewWindow3(window, cancel, flags, context address, address), arguments last first. The
  // program never opens a browser window of the control's.
  HRESULT NewWindow3(DISPPARAMS* params) {
    if (!params || params->cArgs < 5) return S_OK;
    SetCancel(&params->rgvarg[3]);
    std::u16string address = VariantString(&params->rgvarg[0]);
    NavigationInfo info;
    info.initiator = VariantString(&params->rgvarg[1]);
    info.userGesture = (NumberOf(&params->rgvarg[2]) & NWMF_USERINITED) != 0;
    WebViewHandler* handler = m_handler;
    AddRef();
    if (handler) handler->OnNewWindow(address, info);
    Release();
    return S_OK;
  }

  // NavigateError(browser, address, frame name, status, cancel). The control's own error page
  // (English, with its own links) is cancelled for the page itself; a frame's failure stays the
  // frame's. HTTP statuses are pages the server sent and are shown as they are.
  HRESULT NavigateError(DISPPARAMS* params) {
    if (!params || params->cArgs < 5 || !IsTopLevel(&params->rgvarg[4])) return S_OK;
    long status = NumberOf(&params->rgvarg[1]);
    if (status >= 0) return S_OK;
    SetCancel(&params->rgvarg[0]);
    std::u16string address = VariantString(&params->rgvarg[3]);
    WebViewHandler* handler = m_handler;
    AddRef();
    if (handler) handler->OnLoadFailed(address, ErrorOf(HRESULT(status)));
    Release();
    return S_OK;
  }

  static LoadError ErrorOf(HRESULT status) {
    switch (status) {
      case INET_E_CANNOT_CONNECT:
      case INET_E_CONNECTION_TIMEOUT:
      case INET_E_NO_SESSION:
        return LoadError::kNoConnection;
      case INET_E_RESOURCE_NOT_FOUND:
        return LoadError::kNameNotResolved;
      case INET_E_INVALID_CERTIFICATE:
      case INET_E_SECURITY_PROBLEM:
        return LoadError::kCertificate;
      case INET_E_DOWNLOAD_FAILURE:
      case INET_E_DATA_NOT_AVAILABLE:
        return LoadError::kConnectionClosed;
      default:
        return LoadError::kOther;
    }
  }

  // DocumentComplete(browser, address).
  HRESULT DocumentComplete(DISPPARAMS* params) {
    if (!params || params->cArgs < 2 || !IsTopLevel(&params->rgvarg[1]) || !m_documentComplete) return S_OK;
    AddRef();
    m_documentComplete(V_DISPATCH(&params->rgvarg[1]));
    Release();
    return S_OK;
  }

  ULONG m_refs = 1;
  WebViewHandler* m_handler;
  std::function<void(IDispatch*)> m_documentComplete;
  std::function<bool()> m_historyKeyDown;
  IUnknown* m_control;  // the control's identity, not held
  HWND m_window;        // the view's window
};

class Win32WebView;
std::vector<Win32WebView*>& LiveViews() {
  static std::vector<Win32WebView*> views;
  return views;
}

class Win32WebView : public WebView {
 public:
  Win32WebView(const WebViewParams& params, WebViewHandler* handler)
      : m_params(params), m_handler(handler), m_rect(params.rect) {}

  bool Create() {
    RegisterHostClass();
    HWND parent = m_params.parent ? HandleOf(m_params.parent) : nullptr;
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | (m_params.visible ? WS_VISIBLE : 0);
    m_hwnd = CreateWindowExW(0, kHostClass, L"", style, m_rect.x, m_rect.y, m_rect.width, m_rect.height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_params.id)), Instance(), this);
    if (!m_hwnd) return false;
    // The site takes the one reference it starts with.
    m_site.Attach(new ControlSite(
        m_hwnd, m_params.host,
        [this](const std::u16string& address, bool gesture) {
          if (m_handler) m_handler->OnDownload(address, gesture);
        },
        [this](ScriptDialogKind kind, const std::u16string& text) { return AskPlayer(kind, text); }));
    HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&m_control));
    if (FAILED(hr) || !m_control) return false;
    m_site->SetControl(m_control.Get());
    m_control->SetClientSite(m_site.Get());
    OleSetContainedObject(m_control.Get(), TRUE);
    RECT client;
    GetClientRect(m_hwnd, &client);
    m_control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.Get(), 0, m_hwnd, &client);
    // The control's window paints white until a document draws in it: it shows nothing (an
    // empty window region, which the control, showing and placing its window as it likes,
    // leaves alone) until the first page is complete, and the host shows the window's own
    // background there.
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(m_control.As(&inPlace)) && SUCCEEDED(inPlace->GetWindow(&m_controlWindow)) && m_controlWindow)
      SetWindowRgn(m_controlWindow, CreateRectRgn(0, 0, 0, 0), FALSE);
    m_control.As(&m_automation);
    ComPtr<IConnectionPointContainer> points;
    if (SUCCEEDED(m_control.As(&points)) && SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_events))) {
      ComPtr<IUnknown> identity;
      m_control.As(&identity);
      m_sink.Attach(new EventSink(
          m_handler,
          [this](IDispatch* browser) {
            WritePendingPage(browser);
            ShowControl();
          },
          [this] { return m_historyKeys > 0; }, identity.Get(), m_hwnd));
      if (FAILED(m_events->Advise(m_sink.Get(), &m_cookie))) m_cookie = 0;
    }
    LiveViews().push_back(this);
    return true;
  }

  ~Win32WebView() override {
    auto& live = LiveViews();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // In this order: no more events, no more calls of the control, then the site, which the
    // control may still hold, answers nothing.
    if (m_events && m_cookie) m_events->Unadvise(m_cookie);
    m_events.Reset();
    if (m_sink) m_sink->Detach();
    m_sink.Reset();
    m_automation.Reset();
    if (m_control) {
      m_control->Close(OLECLOSE_NOSAVE);
      m_control->SetClientSite(nullptr);
    }
    m_control.Reset();
    if (m_site) m_site->Detach();
    m_site.Reset();
    if (m_hwnd) {
      SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
      DestroyWindow(m_hwnd);
    }
  }

  int Id() const override { return m_params.id; }

  // The control does not say which frame asks: the page's own address stands for it, so that a
  // publisher's page asks the player and every other page's question gets its default answer.
  bool AskPlayer(ScriptDialogKind kind, const std::u16string& text) {
    if (!m_handler) return false;
    ScriptDialog dialog;
    dialog.kind = kind;
    dialog.message = text;
    BSTR location = nullptr;
    ComPtr<IWebBrowser2> web;
    if (m_control && SUCCEEDED(m_control.As(&web)) && SUCCEEDED(web->get_LocationURL(&location)) && location)
      dialog.frameAddress = U(location);
    SysFreeString(location);
    std::u16string answer;
    return m_handler->OnScriptDialog(dialog, &answer);
  }

  void Move(const Rect& rect, bool repaint) override {
    m_rect = rect;
    MoveWindow(m_hwnd, rect.x, rect.y, rect.width, rect.height, repaint ? TRUE : FALSE);
  }

  Rect GetRect() const override { return m_rect; }
  void Show(bool visible) override { ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE); }
  void Focus() override { SetFocus(m_hwnd); }

  void Navigate(const std::u16string& address, const Variant* flags, const Variant* targetFrameName,
                const Variant* postData, const Variant* headers) override {
    if (!m_automation) return;
    // The program's own navigation goes ahead, whatever key is being handled.
    m_historyKeys = 0;
    // The address as an automation string, then four VARIANT pointers, absent ones null;
    // automation passes arguments last first.
    VARIANT values[4];
    const Variant* optional[4] = {flags, targetFrameName, postData, headers};
    VARIANTARG args[5];
    for (int i = 0; i < 4; ++i) {
      VariantInit(&values[i]);
      if (optional[i]) ToVariant(*optional[i], &values[i]);
      VariantInit(&args[3 - i]);
      V_VT(&args[3 - i]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&args[3 - i]) = optional[i] ? &values[i] : nullptr;
    }
    VariantInit(&args[4]);
    V_VT(&args[4]) = VT_BSTR;
    V_BSTR(&args[4]) = SysAllocStringLen(W(address), UINT(address.size()));
    DISPPARAMS params = {args, nullptr, 5, 0};
    m_automation->Invoke(kDispidNavigate, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                         nullptr);
    VariantClear(&args[4]);
    for (VARIANT& v : values) VariantClear(&v);
  }

  void Refresh() override {
    if (!m_automation) return;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    m_automation->Invoke(kDispidRefresh, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                         nullptr);
  }

  static bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }

  // The control shows HTML it is given only as a document's content: a blank page first, and
  // once that is complete the page is written into it. The blank page is asked for from the
  // message loop, never from inside the control's own event that reported the failure.
  void ShowPage(const std::string& html, const std::u16string& address) override {
    m_pendingPage = html;
    m_pendingAddress = address;
    PostMessageW(m_hwnd, kLoadBlankMessage, 0, 0);
  }

  void Raise() override { BringWindowToTop(m_hwnd); }
  // The control's pages have no fullscreen of their own that asks the host.
  void LeaveFullscreen() override {}

  // The page ShowPage was last given and has not been written yet, for the tests.
  const std::string& PendingPage() const { return m_pendingPage; }

  HWND hwnd() const { return m_hwnd; }
  IOleObject* control() const { return m_control.Get(); }
  ControlSite* site() const { return m_site.Get(); }

  // The page's own key handling: Tab between its fields, arrows, its accelerators.
  bool PreTranslate(MSG* message) {
    if (!m_control || !m_hwnd || !(message->hwnd == m_hwnd || IsChild(m_hwnd, message->hwnd))) return false;
    // The control zooms its page on a wheel turned with Ctrl held: a game's page keeps its
    // size, and the turn goes nowhere.
    if (message->message == WM_MOUSEWHEEL) return (GET_KEYSTATE_WPARAM(message->wParam) & MK_CONTROL) != 0;
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return false;
    ComPtr<IOleInPlaceActiveObject> active;
    if (!IsHistoryKey(*message)) return SUCCEEDED(m_control.As(&active)) && active->TranslateAccelerator(message) == S_OK;
    // The control goes back or forward in its history on these keys where the page leaves
    // them (Backspace outside a text field). The page sees the key as any other and a text
    // field still takes it; a navigation the key starts is refused by the sink, whether at once
    // or from what the key posted (the control starts a navigation from its queue when one is
    // under way), up to the end mark posted after it.
    ++m_historyKeys;
    if (!SUCCEEDED(m_control.As(&active)) || active->TranslateAccelerator(message) != S_OK) {
      TranslateMessage(message);
      DispatchMessageW(message);
    }
    // The key may have closed the view.
    auto& live = LiveViews();
    if (std::find(live.begin(), live.end(), this) != live.end()) PostMessageW(m_hwnd, kHistoryKeyOverMessage, 0, 0);
    return true;
  }

  static bool IsHistoryKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    switch (message.wParam) {
      case VK_BACK:
      case VK_BROWSER_BACK:
      case VK_BROWSER_FORWARD:
        return true;
      case VK_LEFT:
      case VK_RIGHT:
        return message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29)) != 0;  // with Alt
      default:
        return false;
    }
  }

 private:
  void ShowControl() {
    if (m_pagePainted || !m_controlWindow) return;
    m_pagePainted = true;
    SetWindowRgn(m_controlWindow, nullptr, TRUE);
  }

  // What the window behind the view paints there: its background, then its own drawing, into
  // the host's device context moved to the window's coordinates.
  void PaintParentBackground() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    HWND parent = GetParent(m_hwnd);
    if (dc && parent) {
      POINT origin = {0, 0};
      MapWindowPoints(m_hwnd, parent, &origin, 1);
      POINT saved;
      OffsetViewportOrgEx(dc, -origin.x, -origin.y, &saved);
      SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      SetViewportOrgEx(dc, saved.x, saved.y, nullptr);
    }
    EndPaint(m_hwnd, &ps);
  }

  void WritePendingPage(IDispatch* browser) {
    if (m_pendingPage.empty()) return;
    std::string html;
    html.swap(m_pendingPage);
    ComPtr<IWebBrowser2> web;
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html2;
    if (FAILED(browser->QueryInterface(IID_PPV_ARGS(&web))) || FAILED(web->get_Document(&document)) || !document ||
        FAILED(document.As(&html2)))
      return;
    std::u16string text = FromUtf8(html);
    SAFEARRAY* lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!lines) return;
    VARIANT* line = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(lines, reinterpret_cast<void**>(&line)))) {
      V_VT(line) = VT_BSTR;
      V_BSTR(line) = SysAllocStringLen(W(text), UINT(text.size()));
      SafeArrayUnaccessData(lines);
      html2->write(lines);
      html2->close();
    }
    SafeArrayDestroy(lines);  // frees the string too
  }

  static void ToVariant(const Variant& from, VARIANT* to) {
    switch (from.type) {
      case VarType::kEmpty: break;
      case VarType::kI4:
        V_VT(to) = VT_I4;
        V_I4(to) = from.number;
        break;
      case VarType::kString:
        V_VT(to) = VT_BSTR;
        V_BSTR(to) = SysAllocStringLen(W(from.text), UINT(from.text.size()));
        break;
    }
  }

  static void RegisterHostClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    registered = RegisterClassExW(&wc) != 0;
  }

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32WebView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32WebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
      switch (message) {
        case WM_SIZE:
          if (self->m_site) self->m_site->FitControl();
          return 0;
        case WM_SETFOCUS:
          // Focus goes into the page: the control becomes UI-active and takes it.
          if (self->m_control) {
            RECT client;
            GetClientRect(hwnd, &client);
            self->m_control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, self->m_site.Get(), 0, hwnd, &client);
          }
          return 0;
        case WM_ERASEBKGND:
          return 1;  // the control paints everything once it shows, the window behind it before
        case WM_PAINT:
          if (self->m_pagePainted) break;
          self->PaintParentBackground();
          return 0;
        case kHistoryKeyOverMessage:
          if (self->m_historyKeys > 0) --self->m_historyKeys;
          return 0;
        case kLoadBlankMessage:
          // Wine's control without its HTML engine never completes a blank document and holds
          // the thread while it tries; its pages show nothing anyway, so the page waits there.
          if (!self->m_pendingPage.empty() && !RunsUnderWine())
            self->Navigate(u"about:blank", nullptr, nullptr, nullptr, nullptr);
          return 0;
      }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  WebViewParams m_params;
  WebViewHandler* m_handler;
  Rect m_rect;
  HWND m_hwnd = nullptr;
  ComPtr<ControlSite> m_site;
  ComPtr<IOleObject> m_control;
  ComPtr<IDispatch> m_automation;
  ComPtr<IConnectionPoint> m_events;
  ComPtr<EventSink> m_sink;
  DWORD m_cookie = 0;
  HWND m_controlWindow = nullptr;  // the control's own, inside the host
  bool m_pagePainted = false;      // a page of the view's is complete and shows
  int m_historyKeys = 0;           // keys that travel the control's history, not over yet
  std::string m_pendingPage;
  std::u16string m_pendingAddress;
};

}  // namespace

bool PreTranslateWebViewMessage(MSG* message) {
  if (!message) return false;
  bool key = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
  if (!key && message->message != WM_MOUSEWHEEL) return false;
  for (Win32WebView* view : LiveViews())
    if (view->PreTranslate(message)) return true;
  return false;
}

IOleObject* ControlOf(const WebView* view) { return static_cast<const Win32WebView*>(view)->control(); }

IOleClientSite* SiteOf(const WebView* view) {
  return static_cast<IOleClientSite*>(static_cast<const Win32WebView*>(view)->site());
}

HWND HostWindowOf(const WebView* view) { return static_cast<const Win32WebView*>(view)->hwnd(); }

const std::string& PendingPageOf(const WebView* view) { return static_cast<const Win32WebView*>(view)->PendingPage(); }

}  // namespace win32

std::unique_ptr<WebView> WebView::Create(const WebViewParams& params, WebViewHandler* handler) {
  auto view = std::make_unique<win32::Win32WebView>(params, handler);
  if (!view->Create()) return nullptr;
  return view;
}

}  // namespace plat
