// Pictures, fonts, brushes and drawing surfaces as the program's classes see them. Each backend
// implements them in its own folder: GDI+ and GDI on Windows, cairo and Pango on Linux, a
// recording double in the fake.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window.h"

namespace plat {

// 0xAARRGGBB, the order a drawing library's colours use.
using Color = uint32_t;
// 0x00BBGGRR, the order a window system's colour values use (text and background colours).
using ColorRef = uint32_t;

constexpr Color ColorFromRef(ColorRef ref) {
  return 0xFF000000u | ((ref & 0xFFu) << 16) | (ref & 0xFF00u) | ((ref >> 16) & 0xFFu);
}

struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// A decoded picture. One that could not be decoded still exists: it measures 0 x 0 and drawing
// it changes nothing, so callers never need a second code path.
class Image {
 public:
  // Decodes PNG bytes. The caller's bytes may go once this returns: whatever copy the decoder
  // still reads from lives exactly as long as the image. Never null.
  static std::unique_ptr<Image> Decode(const void* bytes, size_t size);
  virtual ~Image() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// The bytes of PNG resource `id` as the program carries them; false when there is none. The
// bytes belong to the program and stay valid for its whole run.
bool FindPngResource(uint16_t id, const void** bytes, size_t* size);
// The same for an HTML page the program carries (UTF-8).
bool FindHtmlResource(uint16_t id, const void** bytes, size_t* size);

struct FontDesc {
  std::u16string face;
  // Size in points when above 0; otherwise `height` in pixels as a window system's logical font
  // has it: above 0 the character cell, below 0 the character itself, 0 a default size.
  float points = 0;
  int height = 0;
  int width = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// A font. When the face does not exist, the desktop's sans-serif face stands in.
class Font {
 public:
  // Null only when the font cannot be made at all.
  static std::unique_ptr<Font> Create(const FontDesc& desc);
  virtual ~Font() = default;
  virtual const FontDesc& Desc() const = 0;
  // The size of `text` on one line, in pixels.
  virtual Size Measure(const std::u16string& text) const = 0;
};

// A solid brush for backgrounds. Hollow() is the brush that paints nothing.
class Brush {
 public:
  // Null only when the brush cannot be made at all.
  static std::unique_ptr<Brush> Create(ColorRef color);
  static const Brush& Hollow();
  virtual ~Brush() = default;
  virtual bool IsHollow() const = 0;
  virtual ColorRef GetColor() const = 0;
};

enum class TextAlign { kNear, kCenter, kFar };

// A drawing surface: a window being painted or an off-screen surface. A drawing call that fails
// leaves the surface unchanged.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void DrawImage(const Image* image, const Rect& rect) = 0;
  virtual void DrawImage(const Image* image, const RectF& rect) = 0;
  // Text inside a layout rectangle, aligned in it, with a solid colour.
  virtual void DrawString(const std::u16string& text, const Font* font, const RectF& layout,
                          TextAlign horizontal, TextAlign vertical, Color color) = 0;
  // Text with its top-left corner at (x, y) on a transparent background.
  virtual void WriteText(int x, int y, const std::u16string& text, const Font* font, ColorRef color) = 0;
  virtual void Fill(const Rect& rect, Color color) = 0;
  virtual Size MeasureText(const std::u16string& text, const Font* font) = 0;
};

// An off-screen surface with per-pixel alpha, all transparent at first.
class Surface {
 public:
  // Null when the surface cannot be made.
  static std::unique_ptr<Surface> Create(int width, int height);
  virtual ~Surface() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual Canvas& GetCanvas() = 0;
  // One pixel, not premultiplied, 0xAARRGGBB; 0 outside the surface.
  virtual Color PixelAt(int x, int y) = 0;
  virtual bool SavePng(const std::string& path) = 0;
};

// The drawing library's start and end for the process (GDI+ on Windows). Images may be loaded
// and drawn only between the two.
uintptr_t StartGraphics();
void StopGraphics(uintptr_t token);

}  // namespace plat
