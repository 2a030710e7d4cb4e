// Fake platform: pictures, fonts, brushes and surfaces. The decoder reads only a PNG header;
// every object gets a serial number so tests can tell which one was drawn or destroyed.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "buttons.h"
#include "platform/fake/fake.h"
#include "platform/text.h"

namespace fake {

namespace {

// One sequence for images, fonts and brushes, so a number names a single object whatever its type.
// It starts at 1 because SerialOf gives 0 for null. Reset does not restart it, so tests should ask
// SerialOf rather than expect fixed numbers.
int g_nextSerial = 1;

// Writes whole values without a decimal part, 12 rather than 12.000000, and keeps 0.5 as it is.
// Beyond six significant digits it rounds.
std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}


// A picture with a size and a serial number but no pixels. Its constructor and destructor keep
// liveImages in balance, which StopGraphics checks.
class FakeImage : public plat::Image {
 public:
  FakeImage(int width, int height) : m_serial(g_nextSerial++), m_width(width), m_height(height) {
    ++GetState().liveImages;
    Calls().push_back("Image.Decode #" + std::to_string(m_serial) + " " + std::to_string(width) + "x" +
                      std::to_string(height));
  }
  ~FakeImage() override {
    --GetState().liveImages;
    Calls().push_back("Image.Destroy #" + std::to_string(m_serial));
  }
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  int serial() const { return m_serial; }

 private:
  int m_serial;
  int m_width;
  int m_height;
};

// A font of this size is as high as its pixel size and each UTF-16 unit as wide, so a two
// character caption in a 12-pixel font measures 24 x 12.
int PixelSize(const plat::FontDesc& desc) {
  // At 96 DPI, 9 points are 12 pixels. A point size takes precedence over a height.
  if (desc.points > 0) return int(std::lround(desc.points * 96 / 72));
  // A negative height counts by its size, so -16 and 16 both give 16 pixels.
  if (desc.height != 0) return std::abs(desc.height);
  return 16;
}

class FakeFont : public plat::Font {
 public:
  // The record shows the size the way it was asked for, in points if they are set and as h=
  // otherwise, and not the pixel size worked out from it.
  explicit FakeFont(const plat::FontDesc& desc) : m_serial(g_nextSerial++), m_desc(desc) {
    ++GetState().liveFonts;
    Calls().push_back("Font.Create #" + std::to_string(m_serial) + " [" + plat::ToUtf8(desc.face) + "] " +
                      (desc.points > 0 ? Num(desc.points) + "pt" : "h=" + std::to_string(desc.height)) +
                      " w=" + std::to_string(desc.width) + " weight=" + std::to_string(desc.weight) +
                      (desc.italic ? " italic" : "") + (desc.underline ? " underline" : "") +
                      (desc.strikeOut ? " strikeout" : ""));
  }
  ~FakeFont() override {
    --GetState().liveFonts;
    Calls().push_back("Font.Destroy #" + std::to_string(m_serial));
  }
  const plat::FontDesc& Desc() const override { return m_desc; }
  // Counts UTF-16 units, so a character made of a surrogate pair is two wide. Empty text has no
  // width but still the height of the font.
  plat::Size Measure(const std::u16string& text) const override {
    int px = PixelSize(m_desc);
    return {int(text.size()) * px, px};
  }
  int serial() const { return m_serial; }

 private:
  int m_serial;
  plat::FontDesc m_desc;
};

// A coloured brush is numbered, counted and recorded. The hollow one is none of these, as it is a
// single shared object that outlives the tests.
class FakeBrush : public plat::Brush {
 public:
  FakeBrush(plat::ColorRef color, bool hollow) : m_serial(hollow ? -1 : g_nextSerial++), m_color(color), m_hollow(hollow) {
    if (hollow) return;
    ++GetState().liveBrushes;
    Calls().push_back("Brush.Create #" + std::to_string(m_serial) + " " + Hex(color));
  }
  ~FakeBrush() override {
    // The shared hollow brush is destroyed at program exit, when the record's own static may
    // already be gone, so it must not touch Calls() or the state.
    if (m_hollow) return;
    --GetState().liveBrushes;
    Calls().push_back("Brush.Destroy #" + std::to_string(m_serial));
  }
  bool IsHollow() const override { return m_hollow; }
  plat::ColorRef GetColor() const override { return m_color; }
  int serial() const { return m_serial; }

 private:
  int m_serial;
  plat::ColorRef m_color;
  bool m_hollow;
};

std::string RectText(const plat::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Gives the same text as the overload above for whole coordinates, so the rectangle alone does not
// show which type was passed.
std::string RectText(const plat::RectF& r) {
  return Num(r.x) + "," + Num(r.y) + " " + Num(r.width) + "x" + Num(r.height);
}

// Any value other than near and center is written as "far".
const char* AlignText(plat::TextAlign a) {
  return a == plat::TextAlign::kNear ? "near" : a == plat::TextAlign::kCenter ? "center" : "far";
}

// Surfaces carry no serial number, so their lines tell only the size. The canvas is a member and
// must not be used after the surface is gone.
class FakeSurface : public plat::Surface {
 public:
  FakeSurface(int width, int height) : m_width(width), m_height(height) {
    ++GetState().liveSurfaces;
    Calls().push_back("Surface.Create " + std::to_string(width) + "x" + std::to_string(height));
  }
  ~FakeSurface() override {
    --GetState().liveSurfaces;
    Calls().push_back("Surface.Destroy");
  }
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  plat::Canvas& GetCanvas() override { return m_canvas; }
  plat::Color PixelAt(int, int) override { return 0; }  // the fake keeps no pixels, only calls
  // No file is written, so it returns false; a test checks the recorded path instead.
  bool SavePng(const std::string& path) override {
    Calls().push_back("Surface.SavePng " + path);
    return false;
  }

 private:
  int m_width;
  int m_height;
  FakeCanvas m_canvas;
};

}  // namespace

// Builds the 24 bytes that Image::Decode needs: signature, chunk length, "IHDR", width and height.
// The rest of the chunk is left out, so this is no complete PNG.
std::vector<uint8_t> PngHeader(int width, int height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Both numbers go in with the highest byte first, as PNG stores them: 1304 is 0x518 and becomes
  // 00 00 05 18.
  for (int v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(uint32_t(v) >> shift));
  return bytes;
}

std::map<uint16_t, std::vector<uint8_t>> CataloguePngs() {
  std::map<uint16_t, std::vector<uint8_t>> out;
  // The launcher's background, the emblem and the banner, then the buttons' pictures.
  out[153] = PngHeader(1304, 832);
  out[152] = PngHeader(128, 128);
  out[183] = PngHeader(954, 498);
// The button list calls this macro once for each picture with its id and size, so a button added
// to that list gets a header here too.
#define FAKE_BUTTON_PICTURE(id, width, height) out[id] = PngHeader(width, height);
  VELMORA_BUTTON_PICTURES(FAKE_BUTTON_PICTURE)
#undef FAKE_BUTTON_PICTURE
  return out;
}

// The casts in these three overloads are unchecked, so the objects must come from this fake. Null
// gives 0, and the hollow brush gives -1.
int SerialOf(const plat::Image* image) { return image ? static_cast<const FakeImage*>(image)->serial() : 0; }
int SerialOf(const plat::Font* font) { return font ? static_cast<const FakeFont*>(font)->serial() : 0; }
int SerialOf(const plat::Brush* brush) { return brush ? static_cast<const FakeBrush*>(brush)->serial() : 0; }

void FakeCanvas::DrawImage(const plat::Image* image, const plat::Rect& rect) {
  Calls().push_back("Canvas.DrawImage #" + std::to_string(SerialOf(image)) + " " + RectText(rect));
}

// Recorded under its own name, so a test can tell the float call from the whole-pixel one.
void FakeCanvas::DrawImage(const plat::Image* image, const plat::RectF& rect) {
  Calls().push_back("Canvas.DrawImageF #" + std::to_string(SerialOf(image)) + " " + RectText(rect));
}

void FakeCanvas::DrawString(const std::u16string& text, const plat::Font* font, const plat::RectF& layout,
                            plat::TextAlign horizontal, plat::TextAlign vertical, plat::Color color) {
  Calls().push_back("Canvas.DrawString [" + plat::ToUtf8(text) + "] font=#" + std::to_string(SerialOf(font)) + " " +
                    RectText(layout) + " " + AlignText(horizontal) + "/" + AlignText(vertical) + " " + Hex(color));
}

void FakeCanvas::WriteText(int x, int y, const std::u16string& text, const plat::Font* font, plat::ColorRef color) {
  Calls().push_back("Canvas.WriteText " + std::to_string(x) + "," + std::to_string(y) + " [" + plat::ToUtf8(text) +
                    "] font=#" + std::to_string(SerialOf(font)) + " " + Hex(color));
}

void FakeCanvas::Fill(const plat::Rect& rect, plat::Color color) {
  Calls().push_back("Canvas.Fill " + RectText(rect) + " " + Hex(color));
}

// Without a font, each unit counts as 16 x 16, the same size that PixelSize falls back on for a
// description with no size.
plat::Size FakeCanvas::MeasureText(const std::u16string& text, const plat::Font* font) {
  return font ? font->Measure(text) : plat::Size{int(text.size()) * 16, 16};
}

}  // namespace fake

namespace plat {

// Does not report failure through null: null bytes, short data or a wrong signature give a 0 x 0
// image, which is still counted and recorded.
std::unique_ptr<Image> Image::Decode(const void* bytes, size_t size) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* b = static_cast<const uint8_t*>(bytes);
  int width = 0, height = 0;
  // The length is checked before the contents, because the height ends at byte 23. The chunk's
  // name sits at byte 12, after the signature and the chunk length.
  if (b && size >= 24 && std::memcmp(b, signature, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
    // Each byte is widened to unsigned before shifting, since shifting a large top byte as a
    // signed int could overflow.
    auto word = [&](int at) { return int(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]); };
    width = word(16);
    height = word(20);
  }
  return std::make_unique<fake::FakeImage>(width, height);
}

// On success the pointer leads into the vector held by the state, so it is valid only until that
// entry changes or Reset runs. If the id is missing, the outputs are not touched.
bool FindPngResource(uint16_t id, const void** bytes, size_t* size) {
  auto& resources = fake::GetState().pngResources;
  auto it = resources.find(id);
  if (it == resources.end()) return false;
  *bytes = it->second.data();
  *size = it->second.size();
  return true;
}

// Follows the same rules as FindPngResource, with the bytes staying in the state's htmlResources.
bool FindHtmlResource(uint16_t id, const void** bytes, size_t* size) {
  auto& resources = fake::GetState().htmlResources;
  auto it = resources.find(id);
  if (it == resources.end()) return false;
  *bytes = it->second.data();
  *size = it->second.size();
  return true;
}

std::unique_ptr<Font> Font::Create(const FontDesc& desc) { return std::make_unique<fake::FakeFont>(desc); }

std::unique_ptr<Brush> Brush::Create(ColorRef color) { return std::make_unique<fake::FakeBrush>(color, false); }

// One shared object for the whole run of the program; callers borrow it and must not delete it.
const Brush& Brush::Hollow() {
  static fake::FakeBrush hollow(0, true);
  return hollow;
}

std::unique_ptr<Surface> Surface::Create(int width, int height) {
  return std::make_unique<fake::FakeSurface>(width, height);
}

uintptr_t StartGraphics() {
  fake::Calls().push_back("StartGraphics");
  // The fixed token makes a correctly paired shutdown show up in the record as "StopGraphics 1".
  return 1;
}

// GDI+ objects used after GdiplusShutdown crash on Windows, at their destruction at the latest:
// pictures, fonts and surfaces must all be gone by now. Brushes are the window system's own
// (GDI) and may outlive the drawing library.
void StopGraphics(uintptr_t token) {
  // Recorded before the check, so a misuse line follows it. When no reporter is set, a live object
  // ends the process here.
  fake::Calls().push_back("StopGraphics " + std::to_string(token));
  const fake::State& state = fake::GetState();
  if (state.liveImages || state.liveFonts || state.liveSurfaces)
    fake::ReportMisuse("StopGraphics while drawing objects live: " + std::to_string(state.liveImages) + " images, " +
                       std::to_string(state.liveFonts) + " fonts, " + std::to_string(state.liveSurfaces) +
                       " surfaces");
}

}  // namespace plat
