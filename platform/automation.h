// Automation objects as the program's classes see them: the shape of an IDispatch object in
// portable types, so that the object page scripts reach (window.external) holds its answers
// once. The Win32 backend puts a real COM face on such an object; the GTK backend hands pages
// the object's script face.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Result codes with the values COM gives them, so that a backend passes them through unchanged.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFalse = 1;
constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
constexpr Result kNoInterface = static_cast<Result>(0x80004002u);
constexpr Result kUnknownName = static_cast<Result>(0x80020006u);

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  bool operator==(const Guid& o) const {
    if (data1 != o.data1 || data2 != o.data2 || data3 != o.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (data4[i] != o.data4[i]) return false;
    return true;
  }
  bool operator!=(const Guid& o) const { return !(*this == o); }
};
constexpr Guid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

using DispatchId = int32_t;
constexpr DispatchId kDispatchIdUnknown = -1;

// Invoke's kinds of call, with COM's values.
constexpr uint16_t kDispatchMethod = 1;
constexpr uint16_t kDispatchPropertyGet = 2;
constexpr uint16_t kDispatchPropertyPut = 4;
constexpr uint16_t kDispatchPropertyPutRef = 8;

// Variant types with COM's values; only those the program passes.
enum class VarType : uint16_t { kEmpty = 0, kI4 = 3, kString = 8 };

// A value as automation passes it: the optional arguments of a navigation, an Invoke result.
struct Variant {
  VarType type = VarType::kEmpty;
  int32_t number = 0;    // kI4
  std::u16string text;   // kString
};

// What Invoke wrote into the caller's result. A backend writes the caller's VARIANT only when
// `written` is set, so a call that writes nothing leaves the caller's VARIANT untouched.
struct InvokeResult {
  bool written = false;
  Variant value;
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;

  // Sets *out to null, or to the object itself with one more reference.
  virtual Result QueryInterface(const Guid& iid, AutomationObject** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual Result GetTypeInfoCount(uint32_t* count) = 0;
  virtual Result GetTypeInfo(uint32_t index, uint32_t locale) = 0;
  // `names` holds `count` zero-terminated names (a null entry is a name that matches nothing).
  virtual Result GetIDsOfNames(const Guid& iid, const char16_t* const* names, uint32_t count,
                               uint32_t locale, DispatchId* ids) = 0;
  // `result` is null when the caller supplies no result.
  virtual Result Invoke(DispatchId id, const Guid& iid, uint32_t locale, uint16_t flags,
                        InvokeResult* result) = 0;

  // A page-script expression whose value answers pages the way this object answers automation,
  // for web engines that cannot call the host synchronously from a page; empty when the object
  // has none.
  virtual std::string PageScriptObject() const { return {}; }

  // Expires when the object is destroyed, so a native face that a page may keep longer than the
  // object lives can tell.
  std::weak_ptr<void> Lifetime() const { return m_lifetime; }

 private:
  std::shared_ptr<void> m_lifetime = std::make_shared<char>(0);
};

}  // namespace plat
