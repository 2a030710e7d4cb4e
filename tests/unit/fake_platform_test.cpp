// The fake platform's own rules: a use that the real desktop does not forgive fails the test that
// makes it, whichever test that is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/graphics.h"
#include "support/gtest_failures.h"

namespace {

using gtest_failures::FailuresOf;

// Installed before any test runs: every unit test runs with misuse reports as its failures.
const bool kMisuseFailsTheTest = [] {
  fake::SetMisuseReporter([](const std::string& what) { ADD_FAILURE() << "fake platform misused: " << what; });
  return true;
}();

// GDI+ objects outliving GdiplusShutdown crash on Windows; GDI brushes do not.
TEST(FakeGraphics, StoppingTheDrawingLibraryWithItsObjectsAliveFailsTheTest) {
  const struct {
    const char* alive;
    std::function<std::shared_ptr<void>()> make;
    bool fails;
  } cases[] = {
      {"nothing", [] { return std::shared_ptr<void>(); }, false},
      {"an image", [] { return std::shared_ptr<void>(plat::Image::Decode(nullptr, 0)); }, true},
      {"a font", [] { return std::shared_ptr<void>(plat::Font::Create(plat::FontDesc{})); }, true},
      {"a surface", [] { return std::shared_ptr<void>(plat::Surface::Create(4, 4)); }, true},
      {"a brush", [] { return std::shared_ptr<void>(plat::Brush::Create(0x123456)); }, false},
  };
  ASSERT_TRUE(kMisuseFailsTheTest);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alive);
    fake::Reset();
    std::shared_ptr<void> object = c.make();
    uintptr_t token = plat::StartGraphics();
    std::vector<std::string> failures = FailuresOf([&] { plat::StopGraphics(token); });
    ASSERT_EQ(failures.size(), c.fails ? 1u : 0u);
    if (c.fails) EXPECT_NE(failures[0].find("fake platform misused: StopGraphics"), std::string::npos) << failures[0];
    object.reset();
    EXPECT_TRUE(FailuresOf([&] { plat::StopGraphics(token); }).empty()) << "all gone now";
  }
}

}  // namespace
