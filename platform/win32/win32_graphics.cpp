// Win32 backend: pictures, fonts, brushes and drawing surfaces. Pictures are PNG resources of
// the custom type "PNG" decoded by GDI+ from a stream over global memory.
// Stands on GDI+, GDI, COM streams (CreateStreamOnHGlobal) and the module's resources.
#include "platform/win32/win32_graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wrl/client.h>

namespace plat {
namespace win32 {

namespace {

// GDI+ may read a picture's bytes again whenever it draws it, so they stay in a block of
// their own that lives exactly as long as the picture and is freed with it.
class Win32Image : public Image {
 public:
  // A failure before the decoder runs leaves m_image null: Width and Height then give 0, ImageOf
  // gives null and the canvas draws nothing.
  Win32Image(const void* bytes, size_t size) {
    if (!bytes || size == 0) return;  // nothing to decode: the failed picture
    m_block = GlobalAlloc(GMEM_FIXED, size);
    if (!m_block) return;
    void* target = GlobalLock(m_block);
    if (target) std::memcpy(target, bytes, size);
    Microsoft::WRL::ComPtr<IStream> stream;
    // FALSE keeps the block this object's own. With TRUE the last release of the stream would free
    // it, and the destructor would free it again.
    if (target && SUCCEEDED(CreateStreamOnHGlobal(m_block, FALSE, &stream))) {
      m_image = std::make_unique<Gdiplus::Image>(stream.Get());  // holds its own reference while it needs one
    }
    GlobalUnlock(m_block);
  }
  ~Win32Image() override {
    m_image.reset();  // before the bytes it may still read
    if (m_block) GlobalFree(m_block);
  }
  int Width() const override { return m_image ? int(m_image->GetWidth()) : 0; }
  int Height() const override { return m_image ? int(m_image->GetHeight()) : 0; }
  Gdiplus::Image* image() const { return m_image.get(); }

 private:
  HGLOBAL m_block = nullptr;
  std::unique_ptr<Gdiplus::Image> m_image;
};

int ScreenDpi() {
  WindowDc screen;
  int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? dpi : 96;
}

class Win32Font : public Font {
 public:
  Win32Font(const FontDesc& desc, HFONT font) : m_desc(desc), m_font(font) {}
  const FontDesc& Desc() const override { return m_desc; }

  Size Measure(const std::u16string& text) const override {
    WindowDc screen;
    if (!screen) return {};
    Selection font(screen.get(), m_font.get());
    SIZE size = {0, 0};
    GetTextExtentPoint32W(screen.get(), W(text), int(text.size()), &size);
    return {int(size.cx), int(size.cy)};
  }

  HFONT handle() const { return m_font.get(); }

  // Whatever face the GDI font mapper chose for the font.
  std::unique_ptr<Gdiplus::Font> FromGdi() const {
    WindowDc screen;
    return std::make_unique<Gdiplus::Font>(screen.get(), m_font.get());
  }

  // The GDI+ face: a font sized in points is made from its family, with the generic sans-serif
  // family standing in when that one does not exist, and the face the GDI font mapper picks
  // where even that is missing (as on a Wine without its own fonts); a font sized in pixels
  // from the GDI font.
  Gdiplus::Font* gdiplus() const {
    // Made on first use and then kept, so the pointer belongs to this font and is valid only as
    // long as the font is.
    if (m_gdiplus) return m_gdiplus.get();
    if (m_desc.points > 0) {
      // GDI+ styles know only regular and bold, so the weight is cut at 700: 600 gives a regular
      // face here, 700 a bold one. The GDI font gets the weight as it is.
      INT style = (m_desc.weight >= 700 ? Gdiplus::FontStyleBold : 0) | (m_desc.italic ? Gdiplus::FontStyleItalic : 0) |
                  (m_desc.underline ? Gdiplus::FontStyleUnderline : 0) |
                  (m_desc.strikeOut ? Gdiplus::FontStyleStrikeout : 0);
      Gdiplus::FontFamily named(W(m_desc.face));
      const Gdiplus::FontFamily* candidates[] = {&named, Gdiplus::FontFamily::GenericSansSerif()};
      for (const Gdiplus::FontFamily* family : candidates) {
        if (!family || family->GetLastStatus() != Gdiplus::Ok || !family->IsAvailable()) continue;
        auto font = std::make_unique<Gdiplus::Font>(family, m_desc.points, style, Gdiplus::UnitPoint);
        if (font->GetLastStatus() == Gdiplus::Ok && font->IsAvailable()) {
          m_gdiplus = std::move(font);
          break;
        }
      }
      if (!m_gdiplus) m_gdiplus = FromGdi();
    } else {
      m_gdiplus = FromGdi();
    }
    return m_gdiplus.get();
  }

 private:
  FontDesc m_desc;
  OwnedFont m_font;
  mutable std::unique_ptr<Gdiplus::Font> m_gdiplus;  // after the GDI font: goes before it
};

class Win32Brush : public Brush {
 public:
  Win32Brush(ColorRef color, HBRUSH brush, bool stock)
      : m_color(color), m_brush(brush), m_owned(stock ? nullptr : brush), m_stock(stock) {}
  bool IsHollow() const override { return m_stock; }
  ColorRef GetColor() const override { return m_color; }
  HBRUSH handle() const { return m_brush; }

 private:
  ColorRef m_color;
  HBRUSH m_brush;
  OwnedBrush m_owned;  // none for a stock brush
  bool m_stock;
};

// Made at the first call and never deleted, so the reference stays good until the process ends.
const Win32Font& StandardFont() {
  static Win32Font* font = [] {
    FontDesc desc;
    desc.face = u"MS Shell Dlg";
    // A negative height asks GDI for a character height of 12 pixels; a positive one would mean
    // the height of the whole cell.
    desc.height = -12;
    return static_cast<Win32Font*>(Font::Create(desc).release());
  }();
  return *font;
}

// A null font means the standard one. The cast relies on every Font having been made by this
// backend's Font::Create.
const Win32Font& FontOrStandard(const Font* font) {
  return font ? *static_cast<const Win32Font*>(font) : StandardFont();
}

// Colours are 0xAARRGGBB with straight alpha: 0x80FF0000 becomes alpha 128, red 255, green 0, blue
// 0.
Gdiplus::Color GdiplusColor(Color c) { return Gdiplus::Color(BYTE(c >> 24), BYTE(c >> 16), BYTE(c >> 8), BYTE(c)); }

Gdiplus::StringAlignment Alignment(TextAlign a) {
  return a == TextAlign::kNear ? Gdiplus::StringAlignmentNear
         : a == TextAlign::kFar ? Gdiplus::StringAlignmentFar
                                : Gdiplus::StringAlignmentCenter;
}

// Writes *clsid only when it returns true.
bool PngEncoder(CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  // The size is asked for in bytes and is more than count times the structure, because the strings
  // that the entries point to lie in the same buffer. The class id is therefore copied out before
  // the buffer goes.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

Gdiplus::Image* ImageOf(const Image* image) { return image ? static_cast<const Win32Image*>(image)->image() : nullptr; }
HFONT FontHandleOf(const Font* font) { return font ? static_cast<const Win32Font*>(font)->handle() : nullptr; }
// No brush gives a null handle, while the hollow brush gives the system's null brush, which is a
// real handle.
HBRUSH BrushHandleOf(const Brush* brush) { return brush ? static_cast<const Win32Brush*>(brush)->handle() : nullptr; }

// Whether a graphics was passed in decides m_alpha, and so which library draws. A passed one is
// only borrowed and must outlive the canvas, which is why Win32Surface destroys its canvas first.
Win32Canvas::Win32Canvas(HDC dc, Gdiplus::Graphics* graphics)
    : m_dc(dc), m_graphics(graphics), m_alpha(graphics != nullptr) {
  if (!m_graphics) {
    m_ownGraphics = std::make_unique<Gdiplus::Graphics>(dc);
    m_graphics = m_ownGraphics.get();
  }
}

Win32Canvas::~Win32Canvas() = default;

// GDI+ and GDI share the device context; what one drew must be there before the other draws.
void Win32Canvas::Sync() { m_graphics->Flush(Gdiplus::FlushIntentionSync); }

void Win32Canvas::DrawImage(const Image* image, const Rect& rect) {
  Gdiplus::Image* picture = ImageOf(image);
  // Giving the width and height scales the picture to the rectangle; without them GDI+ would size
  // it by the resolution stored in the picture.
  if (picture) m_graphics->DrawImage(picture, rect.x, rect.y, rect.width, rect.height);
}

void Win32Canvas::DrawImage(const Image* image, const RectF& rect) {
  Gdiplus::Image* picture = ImageOf(image);
  if (picture) m_graphics->DrawImage(picture, Gdiplus::RectF(rect.x, rect.y, rect.width, rect.height));
}

void Win32Canvas::DrawString(const std::u16string& text, const Font* font, const RectF& layout, TextAlign horizontal,
                             TextAlign vertical, Color color) {
  // With no format flags set, the text wraps at the width of the layout box.
  Gdiplus::StringFormat format(0, LANG_NEUTRAL);
  format.SetAlignment(Alignment(horizontal));
  format.SetLineAlignment(Alignment(vertical));
  Gdiplus::SolidBrush brush(GdiplusColor(color));
  Gdiplus::RectF box(layout.x, layout.y, layout.width, layout.height);
  m_graphics->DrawString(W(text), INT(text.size()), FontOrStandard(font).gdiplus(), box, &format, &brush);
}

void Win32Canvas::WriteText(int x, int y, const std::u16string& text, const Font* font, ColorRef color) {
  if (m_alpha) {
    Gdiplus::SolidBrush brush(GdiplusColor(ColorFromRef(color)));
    m_graphics->DrawString(W(text), INT(text.size()), FontOrStandard(font).gdiplus(),
                           Gdiplus::PointF(float(x), float(y)), Gdiplus::StringFormat::GenericTypographic(), &brush);
    return;
  }
  Sync();
  int oldMode = SetBkMode(m_dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(m_dc, color);
  {
    Selection selected(m_dc, FontOrStandard(font).handle());
    TextOutW(m_dc, x, y, W(text), int(text.size()));
  }
  SetTextColor(m_dc, oldColor);
  SetBkMode(m_dc, oldMode);
}

void Win32Canvas::Fill(const Rect& rect, Color color) {
  if (m_alpha || (color >> 24) != 0xFF) {
    Gdiplus::SolidBrush brush(GdiplusColor(color));
    m_graphics->FillRectangle(&brush, rect.x, rect.y, rect.width, rect.height);
    return;
  }
  Sync();
  RECT r = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  if ((color & 0xFFFFFF) == 0) {
    FillRect(m_dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else {
    OwnedBrush brush(CreateSolidBrush(RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF)));
    FillRect(m_dc, &r, brush.get());
  }
}

Size Win32Canvas::MeasureText(const std::u16string& text, const Font* font) { return FontOrStandard(font).Measure(text); }

std::unique_ptr<Win32Surface> Win32Surface::Make(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<Win32Surface> s(new Win32Surface());
  s->m_width = width;
  s->m_height = height;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as GDI+ addresses them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  s->m_bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &s->m_bits, nullptr, 0));
  if (!s->m_bitmap || !s->m_bits) return nullptr;
  std::memset(s->m_bits, 0, size_t(width) * height * 4);
  if (!s->m_dc) return nullptr;
  s->m_selection = std::make_unique<Selection>(s->m_dc.get(), s->m_bitmap.get());
  s->m_image =
      std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(s->m_bits));
  s->m_graphics = std::make_unique<Gdiplus::Graphics>(s->m_image.get());
  s->m_canvas = std::make_unique<Win32Canvas>(s->m_dc.get(), s->m_graphics.get());
  return s;
}

Win32Surface::~Win32Surface() = default;

// Both libraries may hold drawing back, so both are flushed. This has to come before any direct
// read of m_bits; GdiFlush covers only the calling thread's GDI calls.
void Win32Surface::Flush() const {
  m_graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
}

// Returns the colour with straight alpha, undoing the premultiplication. Points outside the
// surface give 0, the same as a fully transparent pixel.
Color Win32Surface::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  Flush();
  uint32_t p;
  // Four bytes a pixel, rows from the top: with a width of 100, x = 5 and y = 2 the offset is (200
  // + 5) * 4 = 820.
  std::memcpy(&p, static_cast<const BYTE*>(m_bits) + (size_t(y) * m_width + x) * 4, 4);
  uint32_t a = p >> 24;
  // Also guards the division below; a pixel with no alpha has no colour to recover.
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest: with alpha 128 a stored 64 gives (64 * 255 + 64) / 128 = 128.
  // The cap matters when a stored channel is larger than its alpha, where the quotient would pass
  // 255 and spill into the next channel.
  auto channel = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

bool Win32Surface::SavePng(const std::string& path) {
  CLSID png;
  if (!PngEncoder(&png)) return false;
  // The encoder reads the shared pixels, so pending drawing has to reach them first.
  Flush();
  std::u16string wide(path.begin(), path.end());
  return m_image->Save(W(wide), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace win32

// Does not return null for bad bytes: the result is then a picture whose Width and Height are 0,
// which is what a caller can test.
std::unique_ptr<Image> Image::Decode(const void* bytes, size_t size) {
  return std::make_unique<win32::Win32Image>(bytes, size);
}

namespace {
// The bytes lie in the loaded module itself: they are not to be freed and stay valid as long as
// the module is loaded. An empty resource counts as not found, and the outputs are written only on
// success.
bool FindResourceBytes(uint16_t id, const wchar_t* type, const void** bytes, size_t* size) {
  HMODULE module = win32::Instance();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return false;
  DWORD length = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || length == 0) return false;
  *bytes = data;
  *size = length;
  return true;
}
}  // namespace

bool FindPngResource(uint16_t id, const void** bytes, size_t* size) { return FindResourceBytes(id, L"PNG", bytes, size); }

bool FindHtmlResource(uint16_t id, const void** bytes, size_t* size) {
  return FindResourceBytes(id, MAKEINTRESOURCEW(23), bytes, size);  // RT_HTML
}

std::unique_ptr<Font> Font::Create(const FontDesc& desc) {
  LOGFONTW lf = {};
  // Points are scaled to hundredths so that fractions survive, hence 7200 for 72 points to the
  // inch. At 96 dpi, 9 points give 900 * 96 / 7200 = 12 and 10.5 points give 14. The minus sign
  // asks for character height, and desc.height is used only when no point size is set.
  lf.lfHeight = desc.points > 0 ? -MulDiv(int(desc.points * 100 + 0.5f), win32::ScreenDpi(), 7200) : desc.height;
  lf.lfWidth = desc.width;
  lf.lfWeight = desc.weight;
  lf.lfItalic = desc.italic ? TRUE : FALSE;
  lf.lfUnderline = desc.underline ? TRUE : FALSE;
  lf.lfStrikeOut = desc.strikeOut ? TRUE : FALSE;
  // The Song faces are asked for with their Chinese character set, so that where the face itself
  // is missing the font mapper still picks one with Chinese glyphs; any other face with any set.
  const std::u16string& f = desc.face;
  bool song = f == u"宋体" || f == u"SimSun" || f == u"新宋体" || f == u"NSimSun";
  lf.lfCharSet = song ? GB2312_CHARSET : DEFAULT_CHARSET;
  // One place is left for the terminator, which the zeroed structure already holds; a longer name
  // is cut.
  size_t n = std::min<size_t>(desc.face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, desc.face.data(), n * sizeof(wchar_t));
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return nullptr;
  return std::make_unique<win32::Win32Font>(desc, font);
}

std::unique_ptr<Brush> Brush::Create(ColorRef color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return nullptr;
  return std::make_unique<win32::Win32Brush>(color, brush, false);
}

// One brush shared by all callers; its stock flag keeps the destructor from deleting the system's
// handle.
const Brush& Brush::Hollow() {
  static win32::Win32Brush hollow(0, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), true);
  return hollow;
}

std::unique_ptr<Surface> Surface::Create(int width, int height) { return win32::Win32Surface::Make(width, height); }

// Must succeed before the first picture, canvas or surface is made, and StopGraphics belongs after
// the last of them is gone. It returns 0 on failure, which StopGraphics ignores.
uintptr_t StartGraphics() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 0;
  return token;
}

void StopGraphics(uintptr_t token) {
  if (token) Gdiplus::GdiplusShutdown(token);
}

}  // namespace plat
