// Pictures, fonts and drawing on the real Win32 backend (GDI+ and GDI under Wine): every
// picture of the catalogue from the program's resources, drawing onto a surface, and no growth
// of memory or handles when pictures are loaded and destroyed again and again.
#include "platform/win32/win32_backend.h"

#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/png_resource.h"
#include "platform/graphics.h"
#include "support/catalogue.h"
#include "support/check.h"

namespace {


// GDI+ lives for the whole run of these checks, as the launcher keeps it for the program's life.
uintptr_t Graphics() {
  static uintptr_t token = plat::StartGraphics();
  return token;
}

TEST_CASE("graphics: every picture of the catalogue loads with its size") {
  CHECK(Graphics() != 0);
  std::vector<CatalogueEntry> entries = ReadCatalogue("Z:");
  CHECK_EQ(entries.size(), size_t(46));
  for (const CatalogueEntry& e : entries) {
    auto image = LoadPngResource(uint16_t(e.id));
    CHECK(image != nullptr);
    if (!image) continue;
    if (image->Width() != e.width || image->Height() != e.height)
      std::printf("  picture %d: %dx%d, catalogue says %dx%d\n", e.id, image->Width(), image->Height(), e.width, e.height);
    CHECK_EQ(image->Width(), e.width);
    CHECK_EQ(image->Height(), e.height);
  }
}

TEST_CASE("graphics: pictures are PNG resources under Chinese (PRC); icon 128 has 16, 32 and 48 pixels") {
  HMODULE module = GetModuleHandleW(nullptr);
  for (const CatalogueEntry& e : ReadCatalogue("Z:")) {
    HRSRC found = FindResourceExW(module, L"PNG", MAKEINTRESOURCEW(e.id), 2052);
    CHECK(found != nullptr);
  }
  for (int size : {16, 32, 48}) {
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    CHECK(icon != nullptr);
    ICONINFO info = {};
    if (icon && GetIconInfo(icon, &info)) {
      BITMAP bitmap = {};
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      CHECK_EQ(int(bitmap.bmWidth), size);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    if (icon) DestroyIcon(icon);
  }
}

TEST_CASE("graphics: missing pictures and independent loads") {
  Graphics();
  for (uint16_t id : {uint16_t(0), uint16_t(151), uint16_t(999), uint16_t(128)}) {
    auto image = LoadPngResource(id);
    CHECK(image != nullptr);
    CHECK_EQ(image->Width(), 0);
    CHECK_EQ(image->Height(), 0);
  }
  auto surface = plat::Surface::Create(60, 60);
  CHECK(surface != nullptr);
  if (!surface) return;
  auto missing = LoadPngResource(999);
  surface->GetCanvas().DrawImage(missing.get(), plat::Rect{0, 0, 60, 60});
  CHECK_EQ(surface->PixelAt(30, 30), 0u);

  auto first = LoadPngResource(165);
  auto second = LoadPngResource(165);
  CHECK(first.get() != second.get());
  first.reset();
  CHECK_EQ(second->Width(), 22);
  surface->GetCanvas().DrawImage(second.get(), plat::Rect{10, 10, 22, 22});
  CHECK_EQ(surface->PixelAt(20, 20) >> 24, 0xFFu);  // picture 165 has no alpha: opaque
  CHECK_EQ(surface->PixelAt(9, 9), 0u);
  CHECK_EQ(surface->PixelAt(32, 32), 0u);
}

TEST_CASE("graphics: scaled pictures, fills and text on a surface") {
  Graphics();
  auto surface = plat::Surface::Create(200, 80);
  CHECK(surface != nullptr);
  if (!surface) return;
  plat::Canvas& canvas = surface->GetCanvas();
  auto picture = LoadPngResource(165);
  canvas.DrawImage(picture.get(), plat::RectF{100.0f, 10.0f, 44.0f, 44.0f});
  CHECK_EQ(surface->PixelAt(102, 12) >> 24, 0xFFu);
  CHECK_EQ(surface->PixelAt(141, 51) >> 24, 0xFFu);
  CHECK_EQ(surface->PixelAt(146, 56), 0u);

  canvas.Fill({0, 0, 90, 40}, 0xFF000000);
  CHECK_EQ(surface->PixelAt(45, 20), 0xFF000000u);
  plat::FontDesc desc;
  desc.face = u"Tahoma";
  desc.height = -12;
  auto font = plat::Font::Create(desc);
  CHECK(font != nullptr);
  plat::Size size = font->Measure(u"Velmora");
  CHECK(size.width > 20 && size.width < 80);
  CHECK(size.height >= 12 && size.height < 20);
  canvas.WriteText(2, 2, u"Velmora", font.get(), 0xFFFFFF);
  int bright = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 90; ++x)
      if ((surface->PixelAt(x, y) & 0xFF) > 0x80) ++bright;
  CHECK(bright > 20);

  // The layered button's caption: black, centred in its rectangle.
  canvas.Fill({0, 40, 200, 40}, 0xFFFFFFFF);
  plat::FontDesc arial;
  arial.face = u"Arial";
  arial.points = 12;
  auto caption = plat::Font::Create(arial);
  canvas.DrawString(u"Caption", caption.get(), plat::RectF{0, 40, 200, 40}, plat::TextAlign::kCenter,
                    plat::TextAlign::kCenter, 0xFF000000);
  int left = 200, right = -1;
  for (int y = 40; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if ((surface->PixelAt(x, y) & 0xFF) < 0x80) {
        if (x < left) left = x;
        if (x > right) right = x;
      }
  CHECK(right > left);
  std::printf("  caption from x %d to %d\n", left, right);
  CHECK(left + right >= 200 - 8 && left + right <= 200 + 8);  // centred within a few pixels

  std::string path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\velmora-surface.png";
  CHECK(surface->SavePng(path));
  DeleteFileA(path.c_str());
}

struct Usage {
  DWORD gdi, user, handles;
  SIZE_T privateBytes;
};

Usage Measure() {
  Usage u = {};
  u.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  u.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  GetProcessHandleCount(GetCurrentProcess(), &u.handles);
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  u.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  return u;
}

void LoadAll(const std::vector<CatalogueEntry>& entries, plat::Canvas& canvas) {
  std::vector<std::unique_ptr<plat::Image>> images;
  for (const CatalogueEntry& e : entries) images.push_back(LoadPngResource(uint16_t(e.id)));
  for (const auto& image : images) canvas.DrawImage(image.get(), plat::Rect{0, 0, 16, 16});
}

// A leak check, not a timing test: the pictures together hold about a megabyte of PNG bytes, so
// keeping any copy of them per load would show as some hundred megabytes after these rounds.
// (Wine counts no GDI, USER or kernel handles per process; Windows does.)
TEST_CASE("graphics: loading and destroying all pictures again and again keeps memory and handles") {
  Graphics();
  std::vector<CatalogueEntry> entries = ReadCatalogue("Z:");
  auto surface = plat::Surface::Create(16, 16);
  if (!surface) return;
  for (int round = 0; round < 10; ++round) LoadAll(entries, surface->GetCanvas());
  Usage before = Measure();
  for (int round = 0; round < 200; ++round) LoadAll(entries, surface->GetCanvas());
  Usage after = Measure();
  std::printf("  gdi %lu -> %lu, user %lu -> %lu, handles %lu -> %lu, private %lu KB -> %lu KB\n", before.gdi,
              after.gdi, before.user, after.user, before.handles, after.handles,
              static_cast<unsigned long>(before.privateBytes / 1024), static_cast<unsigned long>(after.privateBytes / 1024));
  CHECK(after.gdi <= before.gdi + 2);
  CHECK(after.user <= before.user + 2);
  CHECK(after.handles <= before.handles + 4);
  CHECK(after.privateBytes <= before.privateBytes + 32 * 1024 * 1024);
}

}  // namespace
