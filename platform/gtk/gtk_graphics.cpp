// GTK backend: pictures, fonts, brushes and drawing surfaces. Pictures are decoded once into
// cairo image surfaces; text is laid out with Pango at 96 dots per inch, as Windows measures it.
// Stands on cairo, Pango and PangoCairo; the pictures come from the program's own read-only data.
#include "platform/gtk/gtk_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text.h"
#include "res/embedded_resources.h"

namespace plat {
namespace gtk {

namespace {

// Closure state for ReadBytes: the unread rest of a picture's bytes, which it borrows and does not
// free.
struct ReadCursor {
  const unsigned char* data;
  size_t left;
};

// cairo asks for an exact number of bytes at a time. A request longer than the rest fails whole,
// with nothing copied and the cursor unmoved, so a truncated PNG ends as a decoding error instead
// of a read past the buffer.
cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  if (length > cursor->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, cursor->data, length);
  cursor->data += length;
  cursor->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

// Exact, case-sensitive match on the Chinese and English names. Both FamilyList and the GtkFont
// constructor ask here, so a face added to this list also gets the Song cell proportions.
bool IsSongFace(const std::string& name) {
  return name == "宋体" || name == "SimSun" || name == "新宋体" || name == "NSimSun";
}

// Desktop Linux has none of the Windows faces the program names; these stand in for them, and
// the desktop's sans-serif face stands in for any face it does not know.
std::string FamilyList(const std::u16string& face) {
  std::string name = ToUtf8(face);
  if (IsSongFace(name)) return "SimSun,Noto Serif CJK SC,Noto Sans CJK SC,Sans";
  if (name == "Arial") return "Arial,Liberation Sans,DejaVu Sans,Sans";
  if (name.empty() || name == "MS Shell Dlg") return "Sans";
  return name + ",Sans";
}

// One context made at first use and kept until the process ends, so text can be measured without a
// surface to draw on. Its 96 dots per inch must match the resolution set in CairoCanvas::Layout,
// or measured and drawn sizes would differ.
PangoContext* MeasureContext() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_resolution(c, 96);
    return c;
  }();
  return context;
}

// Color holds alpha in the top byte, then red, green and blue: 0x80FF0000 becomes red at 128/255,
// about half opaque. The alpha is not premultiplied here; cairo takes plain components.
void SetSource(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        ((color >> 24) & 0xFF) / 255.0);
}

}  // namespace

// Decoding finishes inside the constructor, so neither the bytes nor the cursor on the stack are
// needed afterwards. Null or empty input leaves the picture without a surface, just as a failed
// decode does.
GtkImage::GtkImage(const void* bytes, size_t size) {
  if (!bytes || size == 0) return;
  ReadCursor cursor{static_cast<const unsigned char*>(bytes), size};
  m_surface.reset(cairo_image_surface_create_from_png_stream(ReadBytes, &cursor));
  // cairo reports failure through an error surface, not a null pointer. Dropping it lets the other
  // methods test for null alone: Width and Height give 0, and DrawImage draws nothing.
  if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) m_surface.reset();
}

GtkImage::~GtkImage() = default;

int GtkImage::Width() const { return m_surface ? cairo_image_surface_get_width(m_surface.get()) : 0; }
int GtkImage::Height() const { return m_surface ? cairo_image_surface_get_height(m_surface.get()) : 0; }

GtkFont::GtkFont(const FontDesc& desc) : m_desc(desc), m_description(pango_font_description_new()) {
  pango_font_description_set_family(m_description.get(), FamilyList(desc.face).c_str());
  // A weight of 0 or less means normal, 400; others are kept within 100 to 1000.
  pango_font_description_set_weight(m_description.get(), PangoWeight(std::clamp(desc.weight > 0 ? desc.weight : 400, 100, 1000)));
  pango_font_description_set_style(m_description.get(), desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // A size in points wins over a height. At 96 dots per inch, 9 points come out as 12 pixels.
  if (desc.points > 0) {
    pango_font_description_set_size(m_description.get(), int(desc.points * PANGO_SCALE));
  } else if (desc.height < 0) {
    // A negative height is the em in pixels: -12 gives a 12 pixel em. m_cell stays 0 here and for
    // point sizes, so Measure reports the layout's own height and TopToBaseline moves nothing.
    pango_font_description_set_absolute_size(m_description.get(), -desc.height * PANGO_SCALE);
  } else {
    // A positive height is the whole character cell, ascent and descent. The Song faces' cell
    // is their em, with the baseline at 86 % of it; the stand-ins draw taller line boxes, so the
    // em is kept and the cell given the Song proportions. Other faces: the em shrinks until the
    // stand-in's own cell fits.
    int cell = desc.height > 0 ? desc.height : 16;
    pango_font_description_set_absolute_size(m_description.get(), cell * PANGO_SCALE);
    m_cell = cell;
    if (IsSongFace(ToUtf8(desc.face))) {
      // Rounded to the nearest pixel: a cell of 16 gives (1376 + 50) / 100 = 14.
      m_cellAscent = (cell * 86 + 50) / 100;
      return;
    }
    const Owned<PangoFontMetrics, pango_font_metrics_unref> metrics(
        pango_context_get_metrics(MeasureContext(), m_description.get(), nullptr));
    int ascent = pango_font_metrics_get_ascent(metrics.get());
    int measured = ascent + pango_font_metrics_get_descent(metrics.get());
    if (measured > 0) {
      // Scales the em by cell / measured. The metrics are in Pango units, hence the second
      // PANGO_SCALE: with a cell of 16 and a measured 20 pixels (20480 units), the em becomes 16 *
      // 16 / 20 = 12.8 pixels. An ascent of 15 of those 20 pixels then puts the baseline at 12.
      pango_font_description_set_absolute_size(m_description.get(), double(cell) * cell * PANGO_SCALE * PANGO_SCALE / measured);
      m_cellAscent = int(double(cell) * ascent / measured + 0.5);
    } else {
      // Without usable metrics the em stays equal to the cell and the baseline is put at four
      // fifths of it, 12 for a cell of 16.
      m_cellAscent = cell * 4 / 5;
    }
  }
}

GtkFont::~GtkFont() = default;

// The attributes carry no range, so they cover the whole text. The layout takes its own reference
// to the list, and the local one is released on return.
void GtkFont::Apply(PangoLayout* layout) const {
  pango_layout_set_font_description(layout, m_description.get());
  if (m_desc.underline || m_desc.strikeOut) {
    g_autoptr(PangoAttrList) list = pango_attr_list_new();
    if (m_desc.underline) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (m_desc.strikeOut) pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, list);
  }
}

Size GtkFont::Measure(const std::u16string& text) const {
  g_autoptr(PangoLayout) layout = pango_layout_new(MeasureContext());
  Apply(layout);
  std::string utf8 = ToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return {width, m_cell > 0 ? m_cell : height};
}

double GtkFont::TopToBaseline(PangoLayout* layout) const {
  double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  return m_cell > 0 ? m_cellAscent - baseline : 0;
}

const GtkFont& StandardFont() {
  static GtkFont font(FontDesc{});
  return font;
}

void CairoCanvas::DrawImage(const Image* image, const Rect& rect) {
  DrawImage(image, RectF{float(rect.x), float(rect.y), float(rect.width), float(rect.height)});
}

// The picture is stretched to fill the rectangle, without keeping its proportions. An empty
// rectangle is turned away first, since a scale of 0 would put the cairo context into a lasting
// error state.
void CairoCanvas::DrawImage(const Image* image, const RectF& rect) {
  auto* picture = static_cast<const GtkImage*>(image);
  if (!picture || !picture->surface() || rect.width <= 0 || rect.height <= 0) return;
  cairo_save(m_cr);
  cairo_rectangle(m_cr, rect.x, rect.y, rect.width, rect.height);
  // The paint below covers the whole clip, and the padded pattern has no outer edge, so this clip
  // is what confines the picture to the rectangle.
  cairo_clip(m_cr);
  cairo_translate(m_cr, rect.x, rect.y);
  cairo_scale(m_cr, rect.width / picture->Width(), rect.height / picture->Height());
  // A pattern is fixed to the coordinates in force when it is set, so this has to follow the
  // translation and the scale.
  cairo_set_source_surface(m_cr, picture->surface(), 0, 0);
  // Edge pixels repeat outward so a scaled picture keeps its border instead of fading.
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
}

// Returns a new layout that the caller must release.
PangoLayout* CairoCanvas::Layout(const std::u16string& text, const Font* font) {
  PangoLayout* layout = pango_cairo_create_layout(m_cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
  // Pango does not notice a resolution changed on the context by itself; this makes the layout
  // drop what it worked out before.
  pango_layout_context_changed(layout);
  (font ? static_cast<const GtkFont*>(font) : &StandardFont())->Apply(layout);
  std::string utf8 = ToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  return layout;
}

void CairoCanvas::DrawString(const std::u16string& text, const Font* font, const RectF& layoutRect,
                             TextAlign horizontal, TextAlign vertical, Color color) {
  g_autoptr(PangoLayout) layout = Layout(text, font);
  // The width has to be set before the height is measured, because wrapping decides the number of
  // lines.
  pango_layout_set_width(layout, int(layoutRect.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, horizontal == TextAlign::kNear   ? PANGO_ALIGN_LEFT
                                     : horizontal == TextAlign::kFar  ? PANGO_ALIGN_RIGHT
                                                                      : PANGO_ALIGN_CENTER);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  double y = layoutRect.y;
  // Text 40 high in a rectangle 100 high starts 30 down when centred and 60 down at the far edge.
  // Text taller than the rectangle gets a negative offset, and the clip below cuts off its top.
  if (vertical == TextAlign::kCenter) y += (layoutRect.height - height) / 2.0;
  else if (vertical == TextAlign::kFar) y += layoutRect.height - height;
  cairo_save(m_cr);
  cairo_rectangle(m_cr, layoutRect.x, layoutRect.y, layoutRect.width, layoutRect.height);
  cairo_clip(m_cr);
  SetSource(m_cr, color);
  cairo_move_to(m_cr, layoutRect.x, y);
  pango_cairo_show_layout(m_cr, layout);
  cairo_restore(m_cr);
}

void CairoCanvas::WriteText(int x, int y, const std::u16string& text, const Font* font, ColorRef color) {
  g_autoptr(PangoLayout) layout = Layout(text, font);
  cairo_save(m_cr);
  SetSource(m_cr, ColorFromRef(color));
  // (x, y) is the top of the character cell, as a window system's text output takes it.
  cairo_move_to(m_cr, x, y + (font ? static_cast<const GtkFont*>(font) : &StandardFont())->TopToBaseline(layout));
  pango_cairo_show_layout(m_cr, layout);
  cairo_restore(m_cr);
}

void CairoCanvas::Fill(const Rect& rect, Color color) {
  cairo_save(m_cr);
  SetSource(m_cr, color);
  cairo_rectangle(m_cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
}

// Does not use the canvas's context: the result depends on the font and the text alone, not on any
// scale set for drawing.
Size CairoCanvas::MeasureText(const std::u16string& text, const Font* font) {
  return (font ? static_cast<const GtkFont*>(font) : &StandardFont())->Measure(text);
}

namespace {

class GtkBrush : public Brush {
 public:
  GtkBrush(ColorRef color, bool hollow) : m_color(color), m_hollow(hollow) {}
  bool IsHollow() const override { return m_hollow; }
  ColorRef GetColor() const override { return m_color; }

 private:
  ColorRef m_color;
  bool m_hollow;
};

// Takes over the caller's reference to the surface and releases it at the end. m_canvas is built
// from m_cr, so m_cr must stay declared before it.
class CairoSurface : public Surface {
 public:
  CairoSurface(cairo_surface_t* surface)
      : m_surface(surface), m_cr(cairo_create(surface)), m_canvas(m_cr) {}
  ~CairoSurface() override {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  int Width() const override { return cairo_image_surface_get_width(m_surface); }
  int Height() const override { return cairo_image_surface_get_height(m_surface); }
  Canvas& GetCanvas() override { return m_canvas; }

  // Gives the colour with plain, not premultiplied, components. A point outside the surface gives
  // 0, the same as a fully transparent pixel.
  Color PixelAt(int x, int y) override {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    // Drawing that cairo still holds back must reach the memory before it is read directly.
    cairo_surface_flush(m_surface);
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255
    // + 64) / 128 = 128. The limit keeps a channel larger than its alpha from spilling into the
    // next one.
    auto channel = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
    return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
  }

  bool SavePng(const std::string& path) override {
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

  cairo_surface_t* surface() const { return m_surface; }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
  CairoCanvas m_canvas;
};

}  // namespace

// The pointer is borrowed: it is valid only as long as the Surface, and the caller must not
// destroy it.
cairo_surface_t* CairoSurfaceOf(const Surface& surface) {
  const auto* ours = dynamic_cast<const CairoSurface*>(&surface);
  return ours ? ours->surface() : nullptr;
}

}  // namespace gtk

// Does not return null for a bad picture; a failed decode shows as a width and height of 0.
std::unique_ptr<Image> Image::Decode(const void* bytes, size_t size) {
  return std::make_unique<gtk::GtkImage>(bytes, size);
}

bool FindPngResource(uint16_t id, const void** bytes, size_t* size) {
  return client_res::FindEmbedded("PNG", id, bytes, size);
}

bool FindHtmlResource(uint16_t id, const void** bytes, size_t* size) {
  return client_res::FindEmbedded("HTML", id, bytes, size);
}

std::unique_ptr<Font> Font::Create(const FontDesc& desc) { return std::make_unique<gtk::GtkFont>(desc); }

std::unique_ptr<Brush> Brush::Create(ColorRef color) { return std::make_unique<gtk::GtkBrush>(color, false); }

const Brush& Brush::Hollow() {
  static gtk::GtkBrush hollow(0, true);
  return hollow;
}

// Null for a size that is not positive or that cairo refuses. A new surface starts out fully
// transparent.
std::unique_ptr<Surface> Surface::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // An error surface is released like any other; on success the reference passes to CairoSurface
    // instead.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_unique<gtk::CairoSurface>(surface);
}

// cairo and Pango need no start.
uintptr_t StartGraphics() { return 1; }
void StopGraphics(uintptr_t) {}

}  // namespace plat
