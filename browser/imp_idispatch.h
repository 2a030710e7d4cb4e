// The external object that page scripts reach as window.external.
#pragma once
#include <cstdint>

class CImpIDispatch {
 public:
  CImpIDispatch() = default;
  virtual ~CImpIDispatch() = default;

  uint32_t AddRef() { return ++m_refCount; }
  uint32_t Release() { return m_refCount == 0 ? 0 : --m_refCount; }
  uint32_t RefCount() const { return m_refCount; }

 private:
  // The application object owns the one instance; the count only answers COM's questions.
  uint32_t m_refCount = 0;
};
