// Pictures, fonts and drawing on the real GTK backend (cairo and Pango): the cases every backend
// shares (support/graphics_cases.cpp: the catalogue, drawing, leaks) and what cairo and Pango
// do exactly.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/png_resource.h"
#include "platform/graphics.h"
#include "support/graphics_cases.h"

namespace graphics_cases {

std::string SourcePrefix() { return ""; }
std::string ScratchFolder() { return VELMORA_BINARY_DIR; }

namespace {

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenFiles() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++n;
    closedir(dir);
  }
  return n;
}

}  // namespace

std::vector<Counter> ProcessUsage() {
  return {{"resident KB", ResidentKb(), 32 * 1024}, {"open files", OpenFiles(), 0}};
}

}  // namespace graphics_cases

namespace {

// cairo scales without blurring the square's edges: they are exact.
TEST(GtkGraphics, ScaledPictureEdgesAreExact) {
  auto surface = plat::Surface::Create(200, 80);
  auto picture = LoadPngResource(165);
  surface->GetCanvas().DrawImage(picture.get(), plat::RectF{100.0f, 10.0f, 44.0f, 44.0f});
  EXPECT_EQ(surface->PixelAt(100, 10) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(143, 53) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(144, 54), 0u);
  EXPECT_EQ(surface->PixelAt(99, 30), 0u);
}

TEST(GtkGraphics, SongFaceTextStaysInItsCell) {
  auto surface = plat::Surface::Create(200, 80);
  plat::Canvas& canvas = surface->GetCanvas();
  canvas.Fill({0, 0, 90, 40}, 0xFF000000);
  plat::FontDesc desc;
  desc.face = u"宋体";
  desc.height = 12;
  auto font = plat::Font::Create(desc);
  ASSERT_NE(font, nullptr);
  plat::Size size = font->Measure(u"刷新");
  EXPECT_EQ(size.height, 12) << "a Song face measures its character cell";
  EXPECT_GE(size.width, 20);
  EXPECT_LE(size.width, 28);
  canvas.WriteText(2, 2, u"刷新", font.get(), 0xFFFFFF);
  int bright = 0, below = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 90; ++x)
      if ((surface->PixelAt(x, y) & 0xFF) > 0x80) {
        ++bright;
        if (y >= 2 + 12 + 1) ++below;
      }
  EXPECT_GT(bright, 20);
  EXPECT_EQ(below, 0) << "the glyphs stay inside their cell";
}

}  // namespace
