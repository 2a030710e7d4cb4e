// Win32 backend: the drawing types its files share. Stands on GDI+ (pictures, scaled drawing,
// laid-out text) and GDI (fonts, brushes, plain text, device contexts).
#pragma once
#include "platform/win32/win32_backend.h"

#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "platform/graphics.h"
#include "platform/win32/scoped_gdi.h"

namespace plat {
namespace win32 {

// The GDI+ picture behind an Image; null when decoding failed.
Gdiplus::Image* ImageOf(const Image* image);
HFONT FontHandleOf(const Font* font);
HBRUSH BrushHandleOf(const Brush* brush);

// A canvas over a device context. On a window being painted the opaque fills and the plain text
// go through GDI, as a window's own painting does; on an off-screen surface with alpha everything
// goes through GDI+, which keeps the alpha that GDI would clear.
class Win32Canvas : public Canvas {
 public:
  // `graphics` is used when given (an off-screen surface); otherwise one is made on `dc`.
  Win32Canvas(HDC dc, Gdiplus::Graphics* graphics);
  ~Win32Canvas() override;
  void DrawImage(const Image* image, const Rect& rect) override;
  void DrawImage(const Image* image, const RectF& rect) override;
  void DrawString(const std::u16string& text, const Font* font, const RectF& layout, TextAlign horizontal,
                  TextAlign vertical, Color color) override;
  void WriteText(int x, int y, const std::u16string& text, const Font* font, ColorRef color) override;
  void Fill(const Rect& rect, Color color) override;
  Size MeasureText(const std::u16string& text, const Font* font) override;

 private:
  void Sync();
  HDC m_dc;
  Gdiplus::Graphics* m_graphics;  // the surface's, or m_ownGraphics
  std::unique_ptr<Gdiplus::Graphics> m_ownGraphics;
  bool m_alpha;
};

// An off-screen 32-bit surface with premultiplied alpha, as UpdateLayeredWindow takes it.
class Win32Surface : public Surface {
 public:
  static std::unique_ptr<Win32Surface> Make(int width, int height);
  ~Win32Surface() override;
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  Canvas& GetCanvas() override { return *m_canvas; }
  Color PixelAt(int x, int y) override;
  bool SavePng(const std::string& path) override;
  // A memory device context with the surface's bitmap selected.
  HDC dc() const { return m_dc.get(); }
  // What GDI+ and GDI have drawn is in the bits once this returns.
  void Flush() const;

 private:
  Win32Surface() = default;
  int m_width = 0;
  int m_height = 0;
  // In the order they are given back in reverse: the drawing objects go before the bitmap they
  // draw into is selected out of the context, then the context, then the bitmap.
  OwnedBitmap m_bitmap;
  MemoryDc m_dc;
  std::unique_ptr<Selection> m_selection;
  void* m_bits = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> m_image;
  std::unique_ptr<Gdiplus::Graphics> m_graphics;
  std::unique_ptr<Win32Canvas> m_canvas;
};

}  // namespace win32
}  // namespace plat
