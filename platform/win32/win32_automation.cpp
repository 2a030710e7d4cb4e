// Win32 backend: the COM face of an automation object. The object keeps its own answers and
// its own reference count; the face turns COM calls into calls of the object and converts
// names, ids and results at the edge. A page may keep the face after the object has gone; the
// face then answers nothing and only counts its own references down.
// Stands on OLE Automation (IDispatch, VARIANT, BSTR).
#include <map>
#include <memory>

#include "platform/win32/win32_webview.h"

namespace plat {
namespace win32 {

namespace {

Guid ToGuid(REFIID iid) {
  Guid g;
  g.data1 = iid.Data1;
  g.data2 = iid.Data2;
  g.data3 = iid.Data3;
  for (int i = 0; i < 8; ++i) g.data4[i] = iid.Data4[i];
  return g;
}

class ComDispatch;
std::map<AutomationObject*, ComDispatch*>& Faces() {
  static std::map<AutomationObject*, ComDispatch*> faces;
  return faces;
}

class ComDispatch : public IDispatch {
 public:
  // One face per live object: the same COM identity every time it is handed out.
  static ComDispatch* For(AutomationObject* object) {
    auto it = Faces().find(object);
    if (it != Faces().end() && !it->second->m_alive.expired()) return it->second;
    auto* face = new ComDispatch(object);
    Faces()[object] = face;
    return face;
  }

  // Counts a reference that the object already has.
  void TakeReference() { ++m_faceRefs; }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    AutomationObject* object = Target();
    if (!object) return E_NOINTERFACE;
    AutomationObject* answer = nullptr;
    Result r = object->QueryInterface(ToGuid(riid), &answer);
    if (r != kOk || answer == nullptr) return r == kOk ? E_NOINTERFACE : r;
    if (answer == object) {
      TakeReference();
      *out = static_cast<IDispatch*>(this);
    } else {
      *out = AdoptDispatch(answer);
    }
    return S_OK;
  }

  STDMETHODIMP_(ULONG) AddRef() override {
    ++m_faceRefs;
    AutomationObject* object = Target();
    return object ? object->AddRef() : m_faceRefs;
  }

  STDMETHODIMP_(ULONG) Release() override {
    AutomationObject* object = Target();
    ULONG count = object ? object->Release() : m_faceRefs - 1;
    if (--m_faceRefs == 0) {
      auto it = Faces().find(m_object);
      if (it != Faces().end() && it->second == this) Faces().erase(it);
      delete this;
    }
    return count;
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    AutomationObject* object = Target();
    if (!object) return E_UNEXPECTED;
    uint32_t n = 0;
    Result r = object->GetTypeInfoCount(&n);
    if (r == kOk && count) *count = n;
    return r;
  }

  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo**) override {
    AutomationObject* object = Target();
    return object ? object->GetTypeInfo(index, locale) : E_UNEXPECTED;
  }

  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    AutomationObject* object = Target();
    if (!object) return E_UNEXPECTED;
    if (count > 0 && (!names || !ids)) return E_POINTER;
    static_assert(sizeof(DISPID) == sizeof(DispatchId), "dispatch ids are 32 bits");
    static_assert(sizeof(OLECHAR) == sizeof(char16_t), "names are UTF-16");
    return object->GetIDsOfNames(ToGuid(riid), reinterpret_cast<const char16_t* const*>(names), count, locale,
                                 reinterpret_cast<DispatchId*>(ids));
  }

  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    AutomationObject* object = Target();
    if (!object) return E_UNEXPECTED;
    InvokeResult answer;
    Result r = object->Invoke(id, ToGuid(riid), locale, flags, result ? &answer : nullptr);
    if (result && answer.written) {
      // Whatever the caller's VARIANT held before is the caller's; it is not freed here.
      VariantInit(result);
      switch (answer.value.type) {
        case VarType::kString:
          V_VT(result) = VT_BSTR;
          V_BSTR(result) = SysAllocStringLen(W(answer.value.text), UINT(answer.value.text.size()));
          break;
        case VarType::kI4:
          V_VT(result) = VT_I4;
          V_I4(result) = answer.value.number;
          break;
        case VarType::kEmpty:
          break;
      }
    }
    return r;
  }

 private:
  explicit ComDispatch(AutomationObject* object) : m_object(object), m_alive(object->Lifetime()) {}
  virtual ~ComDispatch() = default;

  AutomationObject* Target() const { return m_alive.expired() ? nullptr : m_object; }

  AutomationObject* m_object;
  std::weak_ptr<void> m_alive;
  ULONG m_faceRefs = 0;
};

}  // namespace

IDispatch* AdoptDispatch(AutomationObject* object) {
  if (!object) return nullptr;
  ComDispatch* face = ComDispatch::For(object);
  face->TakeReference();
  return face;
}

IDispatch* DispatchFor(AutomationObject* object) {
  if (!object) return nullptr;
  object->AddRef();
  return AdoptDispatch(object);
}

}  // namespace win32
}  // namespace plat
