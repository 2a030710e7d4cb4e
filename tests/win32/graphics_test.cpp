// Pictures, fonts and drawing on the real Win32 backend (GDI+ and GDI under Wine): the cases
// every backend shares (support/graphics_cases.cpp: the catalogue from the program's resources,
// drawing, leaks) and what only Windows has: resource languages, icons and GDI text.
#include "platform/win32/win32_backend.h"

#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/png_resource.h"
#include "platform/graphics.h"
#include "support/catalogue.h"
#include "support/graphics_cases.h"

namespace graphics_cases {

std::string SourcePrefix() { return "Z:"; }

std::string ScratchFolder() {
  const char* temp = std::getenv("TEMP");
  return temp ? temp : ".";
}

// Windows counts GDI, USER and kernel handles per process; Wine reports 0 for all three, so there
// they are left out and only the memory is checked.
std::vector<Counter> ProcessUsage() {
  std::vector<Counter> usage;
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  if (privateBytes) usage.push_back({"private KB", static_cast<long long>(privateBytes / 1024), 32 * 1024});
  DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  if (gdi) usage.push_back({"GDI objects", gdi, 2});
  if (user) usage.push_back({"USER objects", user, 2});
  if (handles) usage.push_back({"kernel handles", handles, 4});
  return usage;
}

}  // namespace graphics_cases

namespace {

TEST(Win32Graphics, PicturesArePngResourcesUnderChinesePrc) {
  HMODULE module = GetModuleHandleW(nullptr);
  std::vector<CatalogueEntry> entries = ReadCatalogue("Z:");
  ASSERT_EQ(entries.size(), 46u);
  for (const CatalogueEntry& e : entries)
    EXPECT_NE(FindResourceExW(module, L"PNG", MAKEINTRESOURCEW(e.id), 2052), nullptr) << e.id;
}

TEST(Win32Graphics, Icon128Has16And32And48Pixels) {
  HMODULE module = GetModuleHandleW(nullptr);
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(int(bitmap.bmWidth), size);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(Win32Graphics, TahomaTextIsMeasuredAndDrawn) {
  plat::StartGraphics();
  auto surface = plat::Surface::Create(200, 80);
  ASSERT_NE(surface, nullptr);
  plat::Canvas& canvas = surface->GetCanvas();
  canvas.Fill({0, 0, 90, 40}, 0xFF000000);
  plat::FontDesc desc;
  desc.face = u"Tahoma";
  desc.height = -12;
  auto font = plat::Font::Create(desc);
  ASSERT_NE(font, nullptr);
  plat::Size size = font->Measure(u"Velmora");
  EXPECT_GT(size.width, 20);
  EXPECT_LT(size.width, 80);
  EXPECT_GE(size.height, 12);
  EXPECT_LT(size.height, 20);
  canvas.WriteText(2, 2, u"Velmora", font.get(), 0xFFFFFF);
  int bright = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 90; ++x)
      if ((surface->PixelAt(x, y) & 0xFF) > 0x80) ++bright;
  EXPECT_GT(bright, 20);
}

}  // namespace
