#include "support/graphics_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "controls/png_resource.h"
#include "platform/graphics.h"
#include "support/catalogue.h"

namespace graphics_cases {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class Graphics : public testing::Test {
 protected:
  // The drawing library lives for the whole run, as the launcher keeps it for the program's life.
  static void SetUpTestSuite() {
    static uintptr_t token = plat::StartGraphics();
    ASSERT_NE(token, 0u);
  }
};

TEST_F(Graphics, EveryPictureOfTheCatalogueLoadsWithItsSize) {
  std::vector<CatalogueEntry> entries = ReadCatalogue(SourcePrefix());
  ASSERT_EQ(entries.size(), 46u);
  for (const CatalogueEntry& e : entries) {
    SCOPED_TRACE(e.id);
    auto image = LoadPngResource(uint16_t(e.id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), e.width);
    EXPECT_EQ(image->Height(), e.height);
  }
}

TEST_F(Graphics, MissingPicturesAndIndependentLoads) {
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
  EXPECT_EQ(second->Width(), 22);
  surface->GetCanvas().DrawImage(second.get(), plat::Rect{10, 10, 22, 22});
  EXPECT_EQ(surface->PixelAt(20, 20) >> 24, 0xFFu) << "picture 165 has no alpha: opaque";
  EXPECT_EQ(surface->PixelAt(9, 9), 0u);
  EXPECT_EQ(surface->PixelAt(32, 32), 0u);
}

// The pixels of a picture drawn unscaled are the picture's own: the logo from the program's
// resources against the file decoded on its own.
TEST_F(Graphics, UnscaledDrawKeepsThePixels) {
  auto surface = plat::Surface::Create(40, 40);
  auto logo = LoadPngResource(150);
  surface->GetCanvas().DrawImage(logo.get(), plat::Rect{0, 0, 40, 40});
  auto reference = plat::Surface::Create(40, 40);
  std::string bytes = ReadFile(SourcePrefix() + VELMORA_SOURCE_DIR + "/res/png/150.png");
  ASSERT_FALSE(bytes.empty());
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

// Scaled pictures, fills and a centred caption; each backend checks its own fonts' text beside.
TEST_F(Graphics, ScaledPicturesFillsAndACentredCaption) {
  auto surface = plat::Surface::Create(200, 80);
  ASSERT_NE(surface, nullptr);
  plat::Canvas& canvas = surface->GetCanvas();
  auto picture = LoadPngResource(165);
  canvas.DrawImage(picture.get(), plat::RectF{100.0f, 10.0f, 44.0f, 44.0f});
  // Inside and outside the 44 x 44 square, off its edges, where smoothing may differ.
  EXPECT_EQ(surface->PixelAt(102, 12) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(141, 51) >> 24, 0xFFu);
  EXPECT_EQ(surface->PixelAt(146, 56), 0u);
  EXPECT_EQ(surface->PixelAt(97, 30), 0u);

  canvas.Fill({0, 0, 90, 40}, 0xFF000000);
  EXPECT_EQ(surface->PixelAt(45, 20), 0xFF000000u);
  EXPECT_EQ(surface->PixelAt(95, 20), 0u);

  // The layered button's caption: black, centred in its rectangle.
  canvas.Fill({0, 40, 200, 40}, 0xFFFFFFFF);
  plat::FontDesc arial;
  arial.face = u"Arial";
  arial.points = 12;
  auto caption = plat::Font::Create(arial);
  ASSERT_NE(caption, nullptr);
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

  std::string path = ScratchFolder() + "/graphics-surface.png";
  ASSERT_TRUE(surface->SavePng(path));
  std::string saved = ReadFile(path);
  std::remove(path.c_str());
  auto reread = plat::Image::Decode(saved.data(), saved.size());
  EXPECT_EQ(reread->Width(), 200);
  EXPECT_EQ(reread->Height(), 80);
}

void LoadAll(const std::vector<CatalogueEntry>& entries, plat::Canvas& canvas) {
  std::vector<std::unique_ptr<plat::Image>> images;
  for (const CatalogueEntry& e : entries) images.push_back(LoadPngResource(uint16_t(e.id)));
  for (const auto& image : images) canvas.DrawImage(image.get(), plat::Rect{0, 0, 16, 16});
}

// A leak check, not a timing test: the pictures hold about a megabyte of PNG bytes and about
// 12 MB decoded, so keeping any copy of them per load would show as far more than the tolerance
// after these rounds.
TEST_F(Graphics, LoadingAndDestroyingAgainAndAgainKeepsTheProcessResources) {
  std::vector<CatalogueEntry> entries = ReadCatalogue(SourcePrefix());
  ASSERT_FALSE(entries.empty());
  auto surface = plat::Surface::Create(16, 16);
  ASSERT_NE(surface, nullptr);
  for (int round = 0; round < 5; ++round) LoadAll(entries, surface->GetCanvas());
  std::vector<Counter> before = ProcessUsage();
  ASSERT_FALSE(before.empty()) << "the system reports no resource of the process at all";
  for (int round = 0; round < 100; ++round) LoadAll(entries, surface->GetCanvas());
  std::vector<Counter> after = ProcessUsage();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    std::printf("%s %lld -> %lld\n", before[i].name, before[i].value, after[i].value);
    EXPECT_LE(after[i].value, before[i].value + before[i].tolerance) << before[i].name;
  }
}

}  // namespace
}  // namespace graphics_cases
