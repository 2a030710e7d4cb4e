#include "browser/imp_idispatch.h"

#include <cstdio>
#include <string>

#include "browser/external_name.h"

const char16_t kExternalMemberValue[] = u"Wibble";

plat::Result CImpIDispatch::QueryInterface(const plat::Guid& iid, plat::AutomationObject** out) {
  *out = nullptr;
  if (iid == plat::kIidUnknown || iid == plat::kIidDispatch) {
    *out = this;
    AddRef();
    return plat::kOk;
  }
  return plat::kNoInterface;
}

uint32_t CImpIDispatch::AddRef() { return static_cast<uint32_t>(++m_refCount); }

uint32_t CImpIDispatch::Release() { return static_cast<uint32_t>(--m_refCount); }

plat::Result CImpIDispatch::GetTypeInfoCount(uint32_t*) { return plat::kNotImplemented; }

plat::Result CImpIDispatch::GetTypeInfo(uint32_t, uint32_t) { return plat::kNotImplemented; }

plat::Result CImpIDispatch::GetIDsOfNames(const plat::Guid&, const char16_t* const* names, uint32_t count,
                                          uint32_t, plat::DispatchId* ids) {
  plat::Result result = plat::kOk;
  for (uint32_t i = 0; i < count; ++i) {
    if (IsExternalMemberName(names[i])) {
      ids[i] = kExternalMemberId;
    } else {
      ids[i] = plat::kDispatchIdUnknown;
      result = plat::kUnknownName;
    }
  }
  return result;
}

plat::Result CImpIDispatch::Invoke(plat::DispatchId id, const plat::Guid&, uint32_t, uint16_t flags,
                                   plat::InvokeResult* result) {
  if (id == kExternalMemberId && (flags & plat::kDispatchPropertyGet) && result != nullptr) {
    result->written = true;
    result->value = plat::Variant();
    result->value.type = plat::VarType::kString;
    result->value.text = kExternalMemberValue;
  }
  return plat::kOk;
}

namespace {

std::string JsString(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "\\u%04x", unsigned(c));
    out += unit;
  }
  return out + "\"";
}

}  // namespace

// Pages cannot wait for the host while they read a property, so the object answers inside the
// page: a member name reads the value, any other name is unknown and throws what a page sees
// for a name the object does not know. Symbols are the engine's own questions, not names.
std::string CImpIDispatch::PageScriptObject() const {
  return "(function(){"
         "var isMember=" + ExternalMemberRuleScript() + ";"
         "var value=" + JsString(kExternalMemberValue) + ";"
         "function unknown(name){return new TypeError(\"Object doesn't support property or method '\"+name+\"'\");}"
         "return new Proxy({},{"
         "get:function(t,name){if(typeof name!=='string')return undefined;if(isMember(name))return value;throw unknown(name);},"
         "set:function(t,name){if(typeof name==='string'&&isMember(name))return true;throw unknown(name);},"
         "has:function(t,name){return typeof name==='string'&&isMember(name);},"
         "deleteProperty:function(){return false;},"
         "defineProperty:function(){return false;}"
         "});})()";
}
