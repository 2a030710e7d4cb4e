// Pictures, fonts and drawing on the real GTK backend (cairo and Pango): every picture of the
// catalogue from the program's own data, drawing onto a surface, and no growth of memory or open
// files when pictures are loaded and destroyed again and again.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/png_resource.h"
#include "platform/graphics.h"
#include "support/catalogue.h"

namespace {


TEST(Graphics, EveryPictureOfTheCatalogueLoadsWithItsSize) {
  std::vector<CatalogueEntry> entries = ReadCatalogue();
  ASSERT_EQ(entries.size(), 46u);
  for (const CatalogueEntry& e : entries) {
    SCOPED_TRACE(e.id);
    auto image = LoadPngResource(uint16_t(e.id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), e.width);
    EXPECT_EQ(image->Height(), e.height);
  }
}

TEST(Graphics, MissingPicturesAndIndependentLoads) {
  for (uint16_t id : {uint16_t(0), uint16_t(151), uint16_t(999), uint16_t(128)}) {
    SCOPED_TRACE(id);
    auto image = LoadPngResource(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 0);
    EXPECT_EQ(image->Height(), 0);
  }
  const unsigned char notPng[] = "\x89PNG\r\n\x1a\n but nothing after the signature";
  EXPECT_EQ(plat::Image::Decode(notPng, sizeof notPng)->Width(), 0);

  auto surface = plat::Surface::Create(60, 60);
  ASSERT_NE(surface, nullptr);
  auto missing = LoadPngResource(999);
  surface->GetCanvas().DrawImage(missing.get(), plat::Rect{0, 0, 60, 60});
  EXPECT_EQ(surface->PixelAt(30, 30), 0u) << "a failed picture draws nothing";

  auto first = LoadPngResource(165);
  auto second = LoadPngResource(165);
  ASSERT_NE(first.get(), second.get());
  first.reset();
  surface->GetCanvas().DrawImage(second.get(), plat::Rect{10, 10, 22, 22});
  EXPECT_EQ(surface->PixelAt(20, 20) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(9, 9), 0u);
  EXPECT_EQ(surface->PixelAt(32, 32), 0u);
}

// The pixels of a picture drawn unscaled are the picture's own: the logo's centre against the
// file, read by an independent path (cairo's own PNG reader).
TEST(Graphics, UnscaledDrawKeepsThePixels) {
  auto surface = plat::Surface::Create(40, 40);
  auto logo = LoadPngResource(150);
  surface->GetCanvas().DrawImage(logo.get(), plat::Rect{0, 0, 40, 40});
  auto reference = plat::Surface::Create(40, 40);
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/res/png/150.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto decoded = plat::Image::Decode(bytes.data(), bytes.size());
  reference->GetCanvas().DrawImage(decoded.get(), plat::Rect{0, 0, 40, 40});
  int opaque = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(surface->PixelAt(x, y), reference->PixelAt(x, y)) << x << "," << y;
      if ((surface->PixelAt(x, y) >> 24) == 0xFF) ++opaque;
    }
  EXPECT_GT(opaque, 400) << "the logo is mostly opaque";
}

TEST(Graphics, ScaledPicturesFillsAndText) {
  auto surface = plat::Surface::Create(200, 80);
  plat::Canvas& canvas = surface->GetCanvas();
  auto picture = LoadPngResource(165);
  canvas.DrawImage(picture.get(), plat::RectF{100.0f, 10.0f, 44.0f, 44.0f});
  EXPECT_EQ(surface->PixelAt(100, 10) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(143, 53) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(144, 54), 0u);
  EXPECT_EQ(surface->PixelAt(99, 30), 0u);

  canvas.Fill({0, 0, 90, 40}, 0xFF000000);
  EXPECT_EQ(surface->PixelAt(45, 20), 0xFF000000u);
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

  canvas.Fill({0, 40, 200, 40}, 0xFFFFFFFF);
  plat::FontDesc arial;
  arial.face = u"Arial";
  arial.points = 12;
  auto caption = plat::Font::Create(arial);
  canvas.DrawString(u"Caption", caption.get(), plat::RectF{0, 40, 200, 40}, plat::TextAlign::kCenter,
                    plat::TextAlign::kCenter, 0xFF000000);
  int left = 200, right = -1, top = 80, bottom = -1;
  for (int y = 40; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if ((surface->PixelAt(x, y) & 0xFF) < 0x80) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, left);
  EXPECT_NEAR(left + right, 200, 8) << "centred across";
  EXPECT_NEAR(top + bottom, 120, 10) << "centred down";

  std::string path = std::string(VELMORA_BINARY_DIR) + "/graphics-surface.png";
  EXPECT_TRUE(surface->SavePng(path));
  std::ifstream saved(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(plat::Image::Decode(bytes.data(), bytes.size())->Width(), 200);
  unlink(path.c_str());
}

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

void LoadAll(const std::vector<CatalogueEntry>& entries, plat::Canvas& canvas) {
  std::vector<std::unique_ptr<plat::Image>> images;
  for (const CatalogueEntry& e : entries) images.push_back(LoadPngResource(uint16_t(e.id)));
  for (const auto& image : images) canvas.DrawImage(image.get(), plat::Rect{0, 0, 16, 16});
}

// A leak check, not a timing test: the decoded pictures take about 12 MB together, so keeping
// any of them per load would show as far more than the tolerance after these rounds.
TEST(Graphics, LoadingAndDestroyingAgainAndAgainKeepsMemoryAndFiles) {
  std::vector<CatalogueEntry> entries = ReadCatalogue();
  auto surface = plat::Surface::Create(16, 16);
  for (int round = 0; round < 5; ++round) LoadAll(entries, surface->GetCanvas());
  long before = ResidentKb();
  int files = OpenFiles();
  for (int round = 0; round < 60; ++round) LoadAll(entries, surface->GetCanvas());
  long after = ResidentKb();
  std::printf("resident %ld KB -> %ld KB, open files %d -> %d\n", before, after, files, OpenFiles());
  EXPECT_LE(after, before + 32 * 1024);
  EXPECT_EQ(OpenFiles(), files);
}

}  // namespace
