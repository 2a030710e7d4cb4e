// The external object that page scripts reach as window.external: a minimal automation object
// with one read-only member, any name beginning with "xxy", whose value is "Wibble". Everything
// else a script asks of it is accepted and does nothing.
#pragma once
#include <cstdint>

#include "platform/automation.h"

// The dispatch id of the one member.
constexpr plat::DispatchId kExternalMemberId = 12345;
// The member's value.
extern const char16_t kExternalMemberValue[];

class CImpIDispatch : public plat::AutomationObject {
 public:
  CImpIDispatch() = default;
  ~CImpIDispatch() override = default;

  plat::Result QueryInterface(const plat::Guid& iid, plat::AutomationObject** out) override;
  uint32_t AddRef() override;
  // Never deletes the object: the application object owns it and deletes it at exit.
  uint32_t Release() override;
  plat::Result GetTypeInfoCount(uint32_t* count) override;
  plat::Result GetTypeInfo(uint32_t index, uint32_t locale) override;
  plat::Result GetIDsOfNames(const plat::Guid& iid, const char16_t* const* names, uint32_t count,
                             uint32_t locale, plat::DispatchId* ids) override;
  plat::Result Invoke(plat::DispatchId id, const plat::Guid& iid, uint32_t locale, uint16_t flags,
                      plat::InvokeResult* result) override;
  std::string PageScriptObject() const override;

  // The count as AddRef and Release report it.
  uint32_t RefCount() const { return static_cast<uint32_t>(m_refCount); }

 private:
  // Plain, not interlocked: only the GUI thread calls the object.
  int32_t m_refCount = 0;
};
