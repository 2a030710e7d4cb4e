// The places the build writes for the desktop checks (generated/places.sh) against the places the
// program itself gives its buttons on the fake platform: a check that clicks a toolbar or a
// launcher button aims where the program put it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "controls/png_resource.h"
#include "game_fixture.h"
#include "launcher/quorvel_dlg.h"
#include "support/read_file.h"

namespace {

using game_fixture::GameTest;

// "name[id]=value" words of the places file, as bash reads its assignments.
std::map<std::string, std::map<int, int>> ReadPlaces() {
  std::map<std::string, std::map<int, int>> places;
  std::istringstream words(ReadAll(VELMORA_BINARY_DIR "/generated/places.sh"));
  for (std::string word; words >> word;) {
    // A word such as `toolbar_top[3006]=2` becomes the name `toolbar_top`, the key 3006 and the
    // value 2. Words without both brackets are dropped, which also skips the text after a "#". A
    // key or value that is no number makes `std::stoi` throw and fails the test.
    size_t open = word.find('['), close = word.find("]=");
    if (word[0] == '#' || open == std::string::npos || close == std::string::npos) continue;
    places[word.substr(0, open)][std::stoi(word.substr(open + 1, close - open - 1))] = std::stoi(word.substr(close + 2));
  }
  return places;
}

TEST_F(GameTest, PlacesForTheChecksAreTheToolbarsOwn) {
  std::map<std::string, std::map<int, int>> places = ReadPlaces();
  ASSERT_EQ(places["toolbar_normal"].size(), 10u) << "every toolbar button, the logo too";
  MakeGame();
  const struct {
    std::unique_ptr<CImageButton> CGameDialog::*member;
    int id;
  } toolbar[] = {
#define PLACES_TEST_BUTTON(constant, id, member, ...) {&CGameDialog::member, constant},
      VELMORA_TOOLBAR_BUTTONS(PLACES_TEST_BUTTON)
#undef PLACES_TEST_BUTTON
  };
  // Two widths tell a distance from the right edge from a fixed x: an entry of 30 must give x =
  // 970 in the first window and 1570 in the second.
  const int widths[] = {1000, 1600};
  for (int width : widths) {
    game->LayoutControls(width, 700);
    for (const auto& t : toolbar) {
      SCOPED_TRACE(std::to_string(t.id) + " in a window " + std::to_string(width) + " wide");
      const std::unique_ptr<CImageButton>& b = game->*t.member;
      ASSERT_TRUE(b && b->GetWindow());
      // `operator[]` adds a zero for a missing key, so presence is tested with `count` before the
      // value is used as a resource number.
      ASSERT_TRUE(places["toolbar_normal"].count(t.id));
      plat::Rect r = b->GetWindow()->GetRect();
      if (places["toolbar_right"].count(t.id)) {
        EXPECT_EQ(r.x, width - places["toolbar_right"][t.id]);
        EXPECT_EQ(r.y, places["toolbar_top"][t.id]);
      } else {
        EXPECT_EQ(t.id, kLogoId) << "only the logo keeps the place it is made at";
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
      }
      // The pictures the checks compare the screen with are of the button's own pictures' size.
      std::unique_ptr<plat::Image> normal = LoadPngResource(uint16_t(places["toolbar_normal"][t.id]));
      ASSERT_TRUE(normal && b->m_pNormalImage);
      EXPECT_EQ(b->m_pNormalImage->Width(), normal->Width());
      EXPECT_EQ(b->m_pNormalImage->Height(), normal->Height());
      // A button without an entry in `toolbar_hover` reads as 0 here, the same as one listed
      // without a hover picture.
      EXPECT_EQ(b->m_pHoverImage != nullptr, places["toolbar_hover"][t.id] != 0);
    }
  }
}

TEST(LauncherPlaces, PlacesForTheChecksAreTheLaunchersOwn) {
  std::map<std::string, std::map<int, int>> places = ReadPlaces();
  // The loop below walks the program's buttons and would not notice an extra entry in the file;
  // the equal count catches it. A missing one would read as 0.
  ASSERT_EQ(places["launcher_x"].size(), size_t(kLauncherButtonCount));
  for (const LauncherButtonPlace& b : kLauncherButtons) {
    SCOPED_TRACE(b.command);
    EXPECT_EQ(places["launcher_x"][b.command], b.x);
    EXPECT_EQ(places["launcher_y"][b.command], b.y);
    EXPECT_EQ(places["launcher_normal"][b.command], int(b.images[CLayeredButton::kNormal]));
    EXPECT_EQ(places["launcher_hover"][b.command], int(b.images[CLayeredButton::kHover]));
    EXPECT_EQ(places["launcher_pressed"][b.command], int(b.images[CLayeredButton::kPressed]));
    // The table holds no width or height; the file's launcher sizes are compared with the decoded
    // normal picture.
    std::unique_ptr<plat::Image> picture = LoadPngResource(b.images[CLayeredButton::kNormal]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(places["launcher_w"][b.command], picture->Width());
    EXPECT_EQ(places["launcher_h"][b.command], picture->Height());
  }
}

}  // namespace
