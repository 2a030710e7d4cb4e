// GTK backend: the drawing types its files share. Stands on cairo and Pango.
#pragma once
#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/graphics.h"
#include "platform/gtk/gtk_ref.h"

namespace plat {
namespace gtk {

// A decoded picture; a failed one has no surface.
class GtkImage : public Image {
 public:
  GtkImage(const void* bytes, size_t size);
  ~GtkImage() override;
  int Width() const override;
  int Height() const override;
  cairo_surface_t* surface() const { return m_surface.get(); }

 private:
  Owned<cairo_surface_t, cairo_surface_destroy> m_surface;
};

class GtkFont : public Font {
 public:
  explicit GtkFont(const FontDesc& desc);
  ~GtkFont() override;
  const FontDesc& Desc() const override { return m_desc; }
  Size Measure(const std::u16string& text) const override;
  void Apply(PangoLayout* layout) const;
  // How far a layout of this font moves down so that its baseline sits where a window system
  // puts it in a character cell whose top is the text's position.
  double TopToBaseline(PangoLayout* layout) const;

 private:
  FontDesc m_desc;
  Owned<PangoFontDescription, pango_font_description_free> m_description;
  int m_cell = 0;         // the character cell's height for fonts sized by it, else 0
  int m_cellAscent = 0;   // the baseline's distance from the cell's top
};

// The font a label or caption uses when it was given none.
const GtkFont& StandardFont();

// The cairo image surface (premultiplied ARGB32) behind a surface of this backend; null for any
// other kind of surface.
cairo_surface_t* CairoSurfaceOf(const Surface& surface);

// A canvas over a cairo context: a widget being drawn or an image surface.
class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : m_cr(cr) {}
  void DrawImage(const Image* image, const Rect& rect) override;
  void DrawImage(const Image* image, const RectF& rect) override;
  void DrawString(const std::u16string& text, const Font* font, const RectF& layout, TextAlign horizontal,
                  TextAlign vertical, Color color) override;
  void WriteText(int x, int y, const std::u16string& text, const Font* font, ColorRef color) override;
  void Fill(const Rect& rect, Color color) override;
  Size MeasureText(const std::u16string& text, const Font* font) override;

 private:
  PangoLayout* Layout(const std::u16string& text, const Font* font);
  cairo_t* m_cr;
};

}  // namespace gtk
}  // namespace plat
