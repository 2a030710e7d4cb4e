// Win32 backend: GDI handles that end with their scope. Each type takes what one call gave and
// gives it back the one way that call asks for (ReleaseDC, DeleteDC, EndPaint, DeleteObject, the
// object selected before), on every path out. Stands on GDI.
#pragma once
#include <windows.h>

namespace plat {
namespace win32 {

// A device context from GetDC: of a window, or of the whole screen (null).
class WindowDc {
 public:
  explicit WindowDc(HWND window = nullptr) : m_window(window), m_dc(GetDC(window)) {}
  ~WindowDc() {
    if (m_dc) ReleaseDC(m_window, m_dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

 private:
  HWND m_window;
  HDC m_dc;
};

// A memory device context from CreateCompatibleDC.
class MemoryDc {
 public:
  explicit MemoryDc(HDC compatibleWith = nullptr) : m_dc(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDc() {
    if (m_dc) DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

 private:
  HDC m_dc;
};

// The paint of one WM_PAINT: BeginPaint, and EndPaint however the painting ends.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
  ~PaintDc() { EndPaint(m_window, &m_paint); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HWND m_window;
  PAINTSTRUCT m_paint = {};
  HDC m_dc;
};

// A GDI object selected into a device context; the one it replaced is selected back at the end,
// so that the object can be deleted and the context released clean.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~Selection() {
    if (m_old) SelectObject(m_dc, m_old);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// A font, brush or bitmap the program made, deleted with DeleteObject when it goes (never a
// stock object: those are not the program's to delete).
template <typename Handle>
class GdiObject {
 public:
  explicit GdiObject(Handle handle = nullptr) : m_handle(handle) {}
  ~GdiObject() { reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  Handle get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  void reset(Handle handle = nullptr) {
    if (m_handle) DeleteObject(m_handle);
    m_handle = handle;
  }

 private:
  Handle m_handle;
};
using OwnedFont = GdiObject<HFONT>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedBitmap = GdiObject<HBITMAP>;

}  // namespace win32
}  // namespace plat
