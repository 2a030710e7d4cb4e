// The skinned controls and the picture loader on the fake platform: state machines, picture
// choice, render requests, sizes, painting calls and ownership of what the controls make.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/image_button.h"
#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "controls/s_text.h"
#include "platform/fake/fake.h"

namespace {

using plat::MouseKind;

// The window the controls live in: it counts the clicks that reach it.
struct Parent : plat::WindowHandler {
  // The ids in order of arrival. The tests count them, so a click reported twice is noticed as
  // well as a missing one.
  std::vector<int> commands;
  void OnCommand(int id) override { commands.push_back(id); }
};

// Only records who asked. Nothing is drawn in answer, which lets the tests count requests without
// any painting in the log.
struct Listener : IRenderListener {
  std::vector<CLayeredButton*> requests;
  bool OnRenderRequest(CLayeredButton* button) override {
    requests.push_back(button);
    return true;
  }
};

// Drawing calls with the font's serial number taken out.
std::vector<std::string> WithoutFonts(std::vector<std::string> calls) {
  // Font serials depend on how many fonts were made before, so the field goes before lines are
  // compared. It runs from the space before "font=#" to the next space, or to the end of the line
  // if it comes last; lines without the field stay as they are.
  for (std::string& call : calls) {
    size_t at = call.find(" font=#");
    if (at == std::string::npos) continue;
    size_t end = call.find(' ', at + 1);
    call.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return calls;
}

// Supplies the parent window 102 that the buttons and labels are made in, with a handler that
// collects clicks.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    plat::WindowParams params;
    params.id = 102;
    params.rect = {0, 0, 1304, 832};
    parentWindow = plat::Window::Create(params, &parent);
  }
  // Ends the window while its handler, a member of the fixture, still exists.
  void TearDown() override { parentWindow.reset(); }

  // The downcast holds because these tests run on the fake platform, where the windows are
  // FakeWindow objects. It opens up what the plain interface lacks, such as sending mouse events.
  static fake::FakeWindow& Fake(plat::Window* w) { return *static_cast<fake::FakeWindow*>(w); }

  Parent parent;
  std::unique_ptr<plat::Window> parentWindow;
};

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(ControlsTest, LoadPngResourceSizesAndFailedPictures) {
  // The last four ids have no usable picture. They must still give an object, of size 0 by 0, so
  // that callers need no null check before asking for the size.
  const struct {
    uint16_t id;
    int width, height;
  } cases[] = {
      {153, 1304, 832}, {150, 40, 40}, {152, 128, 128}, {183, 954, 498}, {133, 162, 38},
      {141, 157, 38},   {145, 18, 18}, {159, 15, 15},   {165, 22, 22},   {180, 22, 22},
      {151, 0, 0},      {999, 0, 0},   {0, 0, 0},       {65535, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto image = LoadPngResource(c.id);
    ASSERT_NE(image, nullptr) << "a missing picture is still an image object";
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
  }
  // Each image died at the end of its pass through the loop, so nothing may be left alive here.
  EXPECT_EQ(fake::GetState().liveImages, 0);

  // Unlike a missing id, this resource exists but its 24 bytes do not decode. Both failures have
  // to look the same to the caller.
  fake::GetState().pngResources[200] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  auto broken = LoadPngResource(200);
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->Width(), 0) << "bytes that are no PNG decode to the failed picture";
}

TEST_F(ControlsTest, TwoLoadsOfOneIdAreIndependent) {
  auto first = LoadPngResource(150);
  auto second = LoadPngResource(150);
  ASSERT_NE(first.get(), second.get());
  // Read before the first image goes, to prove below that the second is still the same object.
  int secondSerial = fake::SerialOf(second.get());
  first.reset();
  EXPECT_EQ(second->Width(), 40);
  fake::FakeCanvas canvas;
  canvas.DrawImage(second.get(), plat::Rect{0, 0, 40, 40});
  EXPECT_EQ(fake::Calls().back(), "Canvas.DrawImage #" + std::to_string(secondSerial) + " 0,0 40x40");
  // Only the second image is left: no hidden cache keeps a copy of the first alive.
  EXPECT_EQ(fake::GetState().liveImages, 1);
}

// ---------------------------------------------------------------------------------------------
// Layered button

class LayeredButtonTest : public ControlsTest {
 protected:
  // A launcher-like button at (477, 160) whose five slots are given by id.
  std::unique_ptr<CLayeredButton> Make(const std::vector<uint32_t>& ids, uint32_t style = 0x50000000,
                                       const std::u16string& caption = u"") {
    auto button = std::make_unique<CLayeredButton>();
    EXPECT_TRUE(button->Create(caption, style, {477, 160, 10, 10}, parentWindow.get(), 2001));
    // LoadStateImages takes an array of five, so a caller of this helper must pass at least five
    // ids; a 0 leaves its slot empty. The order is normal, disabled, hover, pressed, checked, the
    // same as the slot numbers of StateImage.
    uint32_t slots[5] = {ids[0], ids[1], ids[2], ids[3], ids[4]};
    button->LoadStateImages(slots);
    button->m_pRenderListener = &listener;
    return button;
  }
  Listener listener;
};

TEST_F(LayeredButtonTest, LoadStateImagesFillsSlotsAndSizesTheWindow) {
  auto button = Make({133, 132, 134, 132, 0});
  const plat::Image* slots[5];
  for (int i = 0; i < 5; ++i) slots[i] = button->StateImage(i);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(slots[i], nullptr) << i;
    // Ids 1 and 3 are both 132 here, yet each slot owns an image of its own. The state tests rely
    // on this when they compare pointers to see which slot is shown.
    for (int j = 0; j < i; ++j) EXPECT_NE(slots[i], slots[j]) << "one id, two slots: two objects";
  }
  EXPECT_EQ(slots[4], nullptr);
  EXPECT_EQ(button->CurrentImage(), slots[0]);
  EXPECT_EQ(fake::CallsStartingWith("Window.SetSize"), std::vector<std::string>{"Window.SetSize id=2001 162x38"});
  // The window was made 10 by 10 and takes the size of the normal picture, while its place stays
  // at 477,160.
  EXPECT_EQ(button->GetWindow()->GetRect(), (plat::Rect{477, 160, 162, 38}));
  EXPECT_TRUE(listener.requests.empty()) << "loading does not ask for a composition";
}

TEST_F(LayeredButtonTest, LoadStateImagesOrderResultsAndRelease) {
  // Slots load in the order normal, hover, pressed, disabled, checked; the sizes tell them apart.
  auto button = std::make_unique<CLayeredButton>();
  button->Create(u"", 0, {0, 0, 1, 1}, parentWindow.get(), 7);
  // By position these are normal 150, disabled 153, hover 144, pressed 165 and checked 152.
  // Loading does not go by position: the disabled picture, 1304x832, is decoded fourth.
  uint32_t ids[5] = {150, 153, 144, 165, 152};
  fake::Calls().clear();
  EXPECT_TRUE(button->LoadStateImages(ids));
  std::vector<std::string> sizes;
  // The text after the last space of a decode entry is the picture's size, which is enough to tell
  // these five apart.
  for (const std::string& call : fake::CallsStartingWith("Image.Decode")) sizes.push_back(call.substr(call.rfind(' ') + 1));
  EXPECT_EQ(sizes, (std::vector<std::string>{"40x40", "18x18", "22x22", "1304x832", "128x128"}));
  EXPECT_EQ(fake::GetState().liveImages, 5);

  // Without a normal picture the call fails and loads none of the others, although four ids are
  // given.
  uint32_t none[5] = {0, 133, 134, 135, 136};
  EXPECT_FALSE(button->LoadStateImages(none));
  EXPECT_EQ(fake::GetState().liveImages, 0) << "the held pictures go first";
  EXPECT_EQ(button->CurrentImage(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(button->StateImage(i), nullptr);

  // An id that names nothing is not the same as 0: the slot gets a failed picture, the call
  // succeeds, and the window shrinks to 0 by 0.
  uint32_t missing[5] = {999, 0, 0, 0, 0};
  EXPECT_TRUE(button->LoadStateImages(missing));
  EXPECT_EQ(button->GetWindow()->GetRect().width, 0);
  EXPECT_EQ(button->GetWindow()->GetRect().height, 0);

  // Only the low 16 bits count: 0x10000 + 150 is cut to 150, whose picture is 40 wide.
  uint32_t wide[5] = {0x10000 + 150, 0, 0, 0, 0};
  EXPECT_TRUE(button->LoadStateImages(wide));
  EXPECT_EQ(button->CurrentImage()->Width(), 40) << "ids are 16-bit resource names";

  button.reset();
  // The button owns its pictures and its font, so both counts fall to zero with it.
  EXPECT_EQ(fake::GetState().liveImages, 0);
  EXPECT_EQ(fake::GetState().liveFonts, 0);
}

// One step of a button's life: a mouse event at a point of the button, or enabling.
struct Step {
  enum Kind { kMove, kHover, kLeave, kDown, kUp, kUpOutside, kDouble, kRight, kDisable, kEnable } kind;
};

// One row: the pictures and style to start from, the steps, and what must hold at the end. The
// requests are counted over the whole run, so they also catch a needless recomposition on the way,
// which the final state would not show.
struct StateCase {
  const char* name;
  std::vector<uint32_t> ids;
  // Only the low byte decides whether clicks toggle the button.
  uint32_t style;
  std::vector<Step::Kind> steps;
  int shownSlot;  // which slot's object is current at the end
  bool hover, pressed, checked, disabled;
  size_t requests;
  size_t clicks;
};

// The points are in the button's own coordinates and rely on its picture being 162 by 38: 5,5 lies
// inside, 170,5 and 200,5 lie to the right of it.
void Apply(CLayeredButton& button, Step::Kind kind) {
  auto& w = *static_cast<fake::FakeWindow*>(button.GetWindow());
  switch (kind) {
    case Step::kMove: w.Mouse(MouseKind::kMove, 5, 5); break;
    case Step::kHover: w.Mouse(MouseKind::kHover, 5, 5); break;
    case Step::kLeave: w.Mouse(MouseKind::kLeave, 200, 5); break;
    case Step::kDown: w.Mouse(MouseKind::kLeftDown, 5, 5); break;
    case Step::kUp: w.Mouse(MouseKind::kLeftUp, 5, 5); break;
    case Step::kUpOutside: w.Mouse(MouseKind::kLeftUp, 170, 5); break;
    case Step::kDouble: w.Mouse(MouseKind::kLeftDouble, 5, 5); break;
    case Step::kRight: w.Mouse(MouseKind::kRightDown, 5, 5); break;
    // Enabling goes through the window, so the button has to learn of the change from its handler.
    case Step::kDisable: w.Enable(false); break;
    case Step::kEnable: w.Enable(true); break;
  }
}

TEST_F(LayeredButtonTest, StatesPicturesRequestsAndClicks) {
  // Five different ids only make the rows easier to follow; the checks compare objects, which
  // differ even for equal ids.
  const std::vector<uint32_t> all = {133, 132, 134, 135, 136};  // five different objects
  const std::vector<uint32_t> launcher = {133, 132, 134, 132, 0};
  const std::vector<uint32_t> noPressed = {133, 132, 134, 0, 0};
  const std::vector<uint32_t> normalOnly = {133, 0, 0, 0, 0};
  using S = Step;
  // The rows fix an order of choice: hovered and pressed together, then hovered, then disabled,
  // then checked, then normal. A slot without a picture falls back to normal. A request is made
  // only when the chosen object changes. With a click on a check box, hover, press, release and
  // leave each change it, which gives 4 requests; with a normal picture alone the same steps give
  // none.
  const StateCase cases[] = {
      {"a move only asks for notifications", all, 0, {S::kMove}, 0, false, false, false, false, 0, 0},
      {"hover shows the hover picture", all, 0, {S::kMove, S::kHover}, 2, true, false, false, false, 1, 0},
      {"pressed under the pointer", all, 0, {S::kMove, S::kHover, S::kDown}, 3, true, true, false, false, 2, 0},
      {"release inside clicks and shows hover", all, 0, {S::kMove, S::kHover, S::kDown, S::kUp}, 2, true, false, false, false, 3, 1},
      {"leave shows normal again", all, 0, {S::kMove, S::kHover, S::kLeave}, 0, false, false, false, false, 2, 0},
      {"pressed without hover shows normal", all, 0, {S::kMove, S::kHover, S::kDown, S::kLeave}, 0, false, true, false, false, 3, 0},
      {"press without any hover changes nothing", all, 0, {S::kDown}, 0, false, true, false, false, 0, 0},
      {"release outside clears hover, no click", all, 0, {S::kMove, S::kHover, S::kDown, S::kUpOutside}, 0, false, false, false, false, 3, 0},
      {"no pressed picture: pressing shows normal", noPressed, 0, {S::kMove, S::kHover, S::kDown}, 0, true, true, false, false, 2, 0},
      {"no pressed picture: release shows hover", noPressed, 0, {S::kMove, S::kHover, S::kDown, S::kUp}, 2, true, false, false, false, 3, 1},
      {"normal only: hover asks nothing", normalOnly, 0, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 0, false, false, false, false, 0, 1},
      {"disable unhovered: disabled picture", all, 0, {S::kDisable}, 1, false, false, false, true, 1, 0},
      {"disable without a disabled picture: no request", normalOnly, 0, {S::kDisable}, 0, false, false, false, true, 0, 0},
      {"hover wins over disabled", all, 0, {S::kMove, S::kHover, S::kDisable}, 2, true, false, false, true, 1, 0},
      {"pressed and hovered wins over disabled", all, 0, {S::kMove, S::kHover, S::kDown, S::kDisable}, 3, true, true, false, true, 2, 0},
      {"disabled gets no mouse", all, 0, {S::kDisable, S::kMove, S::kHover, S::kDown}, 1, false, false, false, true, 1, 0},
      {"enable again shows normal", all, 0, {S::kDisable, S::kEnable}, 0, false, false, false, false, 2, 0},
      {"enabling an enabled button asks nothing", all, 0, {S::kEnable}, 0, false, false, false, false, 0, 0},
      {"push button never keeps checked", all, 0x50000000, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 0, false, false, false, false, 4, 1},
      {"auto check box: click checks", all, 0x50000003, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 4, false, false, true, false, 4, 1},
      {"auto check box: second click unchecks", all, 3, {S::kMove, S::kHover, S::kDown, S::kUp, S::kDown, S::kUp, S::kLeave}, 0, false, false, false, false, 6, 2},
      {"check box, radio, auto radio toggle too", all, 2, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 4, false, false, true, false, 4, 1},
      {"radio button", all, 4, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 4, false, false, true, false, 4, 1},
      {"auto radio button", all, 9, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 4, false, false, true, false, 4, 1},
      {"the whole low byte counts", all, 0x13, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave}, 0, false, false, false, false, 4, 1},
      {"release outside keeps checked", all, 3, {S::kMove, S::kHover, S::kDown, S::kUp, S::kDown, S::kUpOutside}, 4, false, false, true, false, 5, 1},
      {"disabled wins over checked", all, 3, {S::kMove, S::kHover, S::kDown, S::kUp, S::kLeave, S::kDisable}, 1, false, false, true, true, 5, 1},
      {"right button does nothing", all, 0, {S::kMove, S::kHover, S::kRight}, 2, true, false, false, false, 1, 0},
      {"double click presses like a press", all, 0, {S::kMove, S::kHover, S::kDown, S::kUp, S::kDouble, S::kUp}, 2, true, false, false, false, 3, 2},
      {"launcher ids: pressed is its own object", launcher, 0, {S::kMove, S::kHover, S::kDown}, 3, true, true, false, false, 2, 0},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = Make(c.ids, c.style);
    // The fixture's parent and listener are shared by all rows, so both are emptied before the
    // steps begin.
    parent.commands.clear();
    listener.requests.clear();
    for (Step::Kind kind : c.steps) Apply(*button, kind);
    // Compared by address, so a row passes only with the picture of the exact slot, even where two
    // slots were loaded from one id.
    const plat::Image* expected = button->StateImage(c.shownSlot);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(button->CurrentImage(), expected);
    EXPECT_EQ(button->IsHover(), c.hover);
    EXPECT_EQ(button->IsPressed(), c.pressed);
    EXPECT_EQ(button->IsChecked(), c.checked);
    EXPECT_EQ(button->IsDisabled(), c.disabled);
    EXPECT_EQ(listener.requests.size(), c.requests);
    for (CLayeredButton* sender : listener.requests) EXPECT_EQ(sender, button.get());
    EXPECT_EQ(parent.commands.size(), c.clicks);
    for (int id : parent.commands) EXPECT_EQ(id, 2001);
    EXPECT_TRUE(fake::CallsStartingWith("Window.Invalidate").empty()) << "the button never paints itself";
  }
}

// Covers two pieces of bookkeeping: the pending request for hover and leave notifications, which
// must not be repeated on each move, and the mouse capture, which lasts from press to release.
TEST_F(LayeredButtonTest, MouseTrackingAndCapture) {
  auto button = Make({133, 132, 134, 132, 0});
  auto& w = Fake(button->GetWindow());
  fake::Calls().clear();
  w.Mouse(MouseKind::kMove, 1, 1);
  w.Mouse(MouseKind::kMove, 2, 2);
  EXPECT_EQ(fake::CallsStartingWith("Window.TrackMouse"), std::vector<std::string>{"Window.TrackMouse id=2001 1"});
  w.Mouse(MouseKind::kLeave, 300, 2);
  w.Mouse(MouseKind::kMove, 2, 2);
  EXPECT_EQ(fake::CallsStartingWith("Window.TrackMouse").size(), 2u) << "a leave ends the request";

  fake::GetState().trackMouseFails = true;
  // Leaving clears the old request, so the two moves that follow each try anew: 2 + 2 = 4 calls.
  w.Mouse(MouseKind::kLeave, 300, 2);
  w.Mouse(MouseKind::kMove, 2, 2);
  w.Mouse(MouseKind::kMove, 3, 2);
  EXPECT_EQ(fake::CallsStartingWith("Window.TrackMouse").size(), 4u) << "a failed request is made again";

  w.Mouse(MouseKind::kLeftDown, 3, 3);
  EXPECT_TRUE(w.HasCapture());
  // The release is far outside the button and still arrives, thanks to the capture. It has to end
  // the capture but must not count as a click.
  w.Mouse(MouseKind::kLeftUp, 500, 3);
  EXPECT_FALSE(w.HasCapture());
  EXPECT_TRUE(parent.commands.empty());
  w.Mouse(MouseKind::kLeftUp, 3, 3);
  EXPECT_TRUE(parent.commands.empty()) << "a release without a press on the button is no click";
}

TEST_F(LayeredButtonTest, UpdateStateImageAsksOnlyOnChange) {
  auto button = Make({133, 132, 134, 132, 0});
  // The current picture is already the right one, so calling this again and again costs nothing.
  button->UpdateStateImage();
  button->UpdateStateImage();
  EXPECT_TRUE(listener.requests.empty());
  Fake(button->GetWindow()).Mouse(MouseKind::kHover, 1, 1);
  button->UpdateStateImage();
  EXPECT_EQ(listener.requests.size(), 1u);

  // The listener is optional. The button has to skip the request when there is none and still
  // switch its picture.
  button->m_pRenderListener = nullptr;
  Fake(button->GetWindow()).Mouse(MouseKind::kLeave, 300, 1);
  EXPECT_EQ(button->CurrentImage(), button->StateImage(0)) << "the look changes even with nobody listening";
  EXPECT_EQ(listener.requests.size(), 1u);
}

TEST_F(LayeredButtonTest, DrawsItsPictureAndCaptionAtItsPlace) {
  auto button = Make({133, 132, 134, 132, 0}, 0x50000000, u"官网");
  // The serial links the picture held by the button with the one named in the drawing call.
  int normal = fake::SerialOf(button->StateImage(0));
  fake::Calls().clear();
  fake::FakeCanvas canvas;
  // The button draws on a canvas handed to it, in the coordinates of its parent. That is why the
  // picture lands at 477,160 and not at 0,0.
  button->Draw(canvas);
  std::vector<std::string> draws = fake::CallsStartingWith("Canvas.");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0], "Canvas.DrawImageF #" + std::to_string(normal) + " 477,160 162x38");
  // The text is compared in two parts, leaving out the font's serial between them.
  EXPECT_EQ(draws[1].substr(0, draws[1].find(" font=")), "Canvas.DrawString [官网]");
  EXPECT_NE(draws[1].find(" 477,160 162x38 center/center 0xff000000"), std::string::npos) << draws[1];

  // The constructor alone makes the font, without a window. The log was cleared after the first
  // button was made, so the one font found belongs to this object.
  auto fresh = std::make_unique<CLayeredButton>();
  auto fonts = fake::CallsStartingWith("Font.Create");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_NE(fonts[0].find("[Arial] 12pt w=0 weight=400"), std::string::npos) << fonts[0];

  fake::Calls().clear();
  uint32_t none[5] = {0, 0, 0, 0, 0};
  button->LoadStateImages(none);
  button->Draw(canvas);
  EXPECT_TRUE(fake::CallsStartingWith("Canvas.").empty()) << "no current picture, nothing drawn";
}

TEST_F(LayeredButtonTest, OwnerComposesFromItsPaint) {
  // An owner that draws its buttons onto its own surface when it paints, and repaints on request.
  struct Owner : plat::WindowHandler, IRenderListener {
    std::vector<CLayeredButton*> buttons;
    plat::Window* window = nullptr;
    void OnPaint(plat::Canvas& canvas) override {
      for (CLayeredButton* b : buttons)
        if (b->m_bVisible) b->Draw(canvas);
    }
    bool OnRenderRequest(CLayeredButton*) override {
      window->Invalidate();
      return true;
    }
  } owner;
  plat::WindowParams params;
  params.id = 9;
  auto ownerWindow = plat::Window::Create(params, &owner);
  owner.window = ownerWindow.get();
  // Declared after the owner's window, so the buttons are destroyed before it.
  CLayeredButton a, b;
  a.Create(u"", 0, {10, 20, 1, 1}, ownerWindow.get(), 1);
  b.Create(u"", 0, {40, 20, 1, 1}, ownerWindow.get(), 2);
  uint32_t ids[5] = {145, 144, 146, 144, 0};
  a.LoadStateImages(ids);
  b.LoadStateImages(ids);
  a.m_pRenderListener = b.m_pRenderListener = &owner;
  owner.buttons = {&a, &b};
  // The flag is only read by the owner. A hidden button still asks when its state changes, hence
  // two invalidations but one picture drawn.
  b.m_bVisible = false;

  fake::Calls().clear();
  Fake(a.GetWindow()).Mouse(MouseKind::kHover, 1, 1);
  Fake(b.GetWindow()).Mouse(MouseKind::kHover, 1, 1);
  EXPECT_EQ(fake::CallsStartingWith("Window.Invalidate id=9").size(), 2u);
  Fake(ownerWindow.get()).Paint();
  EXPECT_EQ(fake::CallsStartingWith("Canvas."),
            std::vector<std::string>{"Canvas.DrawImageF #" + std::to_string(fake::SerialOf(a.StateImage(2))) + " 10,20 18x18"});
}

// ---------------------------------------------------------------------------------------------
// Image button

class ImageButtonTest : public ControlsTest {
 protected:
  std::unique_ptr<CImageButton> Make(const char16_t* caption, uint16_t normal, uint16_t hover, uint16_t disabled,
                                     bool autoSize = true) {
    auto button = std::make_unique<CImageButton>();
    EXPECT_TRUE(button->Create(caption, 0x50000000, {400, 10, 100, 20}, parentWindow.get(), 3001));
    // An id of 0 leaves the member null, which means "no such picture". That differs from an id
    // that fails to load, which gives an image of size 0.
    if (normal) button->m_pNormalImage = LoadPngResource(normal);
    if (hover) button->m_pHoverImage = LoadPngResource(hover);
    if (disabled) button->m_pDisabledImage = LoadPngResource(disabled);
    // Must come after the pictures are set, because the size is worked out from them.
    if (autoSize && button->m_bAutoSize) button->AutoSize();
    return button;
  }
  std::vector<std::string> Paint(CImageButton& button) {
    // Clearing first makes the result hold the drawing calls of this one paint only.
    fake::Calls().clear();
    Fake(button.GetWindow()).Paint();
    return fake::CallsStartingWith("Canvas.");
  }
};

TEST_F(ImageButtonTest, CreateMakesAnOwnerDrawnWindowAndItsFont) {
  auto button = Make(u"刷新", 0, 0, 0, false);
  // The longer prefix with the id keeps the parent's own window, made by the fixture, out of the
  // list.
  EXPECT_EQ(fake::CallsStartingWith("Window.Create child id=3001"),
            std::vector<std::string>{"Window.Create child id=3001 400,10 100x20"});
  auto fonts = fake::CallsStartingWith("Font.Create");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_NE(fonts[0].find("[宋体] h=12 w=0 weight=400"), std::string::npos) << fonts[0];
  EXPECT_EQ(button->GetWindow()->GetTitle(), u"刷新");
  EXPECT_TRUE(button->m_bAutoSize);

  std::u16string longCaption(300, u'a');
  CImageButton other;
  other.Create(longCaption.c_str(), 0, {0, 0, 1, 1}, parentWindow.get(), 1);
  // A caption longer than 259 characters is cut, not refused, and a null caption, as below, counts
  // as empty.
  EXPECT_EQ(other.Caption().size(), 259u);
  CImageButton none;
  none.Create(nullptr, 0, {0, 0, 1, 1}, parentWindow.get(), 2);
  EXPECT_TRUE(none.Caption().empty());
}

// The sizes follow from the picture and the caption, at 12 by 12 for each character. With a
// caption the width is picture + caption + 3, so 15 + 24 + 3 = 42; without one it is picture + 1,
// so 22 + 1 = 23. The height is the taller of the two plus 1, so 15 + 1 = 16. With neither a
// normal nor a disabled picture nothing is resized.
TEST_F(ImageButtonTest, AutoSizeTable) {
  const struct {
    const char* name;
    const char16_t* caption;
    uint16_t normal, disabled;
    const char* size;  // the SetSize call, or "" for none
  } cases[] = {
      {"picture and two-character caption", u"刷新", 159, 0, "42x16 raise"},
      {"three-character caption", u"老板键", 177, 0, "54x16 raise"},
      {"window button without caption", nullptr, 165, 166, "23x23 raise"},
      {"logo", nullptr, 150, 0, "41x41 raise"},
      {"only a disabled picture", u"官网", 0, 163, "42x16 raise"},
      {"no picture at all", u"官网", 0, 0, ""},
      {"failed picture, no caption", nullptr, 999, 0, "1x1 raise"},
      {"failed picture: the caption is taller", u"充值", 999, 0, "27x13 raise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears before the button is made, so that the size call of the row before does not count.
    fake::Calls().clear();
    auto button = Make(c.caption, c.normal, 0, c.disabled);
    auto sizes = fake::CallsStartingWith("Window.SetSize");
    if (*c.size == 0) {
      EXPECT_TRUE(sizes.empty());
    } else {
      ASSERT_EQ(sizes.size(), 1u);
      EXPECT_EQ(sizes[0], std::string("Window.SetSize id=3001 ") + c.size);
    }
  }
}

// The shift by one pixel needs all three: enabled, hovered and pressed. A missing hover or
// disabled picture falls back to the normal one, but the shift does not depend on which picture is
// shown.
TEST_F(ImageButtonTest, LooksByState) {
  const struct {
    const char* name;
    uint16_t hover, disabled;
    bool enabled, hovered, pressed;
    int shown;  // 0 normal, 1 hover, 2 disabled
    int offset;
  } cases[] = {
      {"normal", 161, 160, true, false, false, 0, 0},
      {"pressed without hover", 161, 160, true, false, true, 0, 0},
      {"hover", 161, 160, true, true, false, 1, 0},
      {"hover and pressed", 161, 160, true, true, true, 1, 1},
      {"pressed, no hover picture: still shifted", 0, 160, true, true, true, 0, 1},
      {"disabled", 161, 160, false, false, false, 2, 0},
      {"disabled and hovered", 161, 160, false, true, true, 2, 0},
      {"disabled without a disabled picture", 161, 0, false, true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = Make(u"刷新", 159, c.hover, c.disabled);  // 42 x 16, caption 24 x 12
    auto& w = Fake(button->GetWindow());
    if (c.hovered) w.Mouse(MouseKind::kHover, 3, 3);
    if (c.pressed) w.Mouse(MouseKind::kLeftDown, 3, 3);
    // Disabling comes last, because a disabled window takes no mouse events and the hover and
    // press above would be lost.
    if (!c.enabled) w.Enable(false);
    const plat::Image* images[] = {button->m_pNormalImage.get(), button->m_pHoverImage.get(),
                                   button->m_pDisabledImage.get()};
    int serial = fake::SerialOf(images[c.shown]);
    int o = c.offset;
    // The caption starts 2 pixels after the 15 wide picture, at 17, and is centred in height: (16
    // - 12) / 2 = 2. A shift of 1 moves the picture and the caption alike, to 1,1 and 18,3, while
    // the ground stays.
    EXPECT_EQ(WithoutFonts(Paint(*button)),
              (std::vector<std::string>{
                  "Canvas.Fill 0,0 42x16 0xff000000",
                  "Canvas.DrawImage #" + std::to_string(serial) + " " + std::to_string(o) + "," + std::to_string(o) + " 15x15",
                  "Canvas.WriteText " + std::to_string(17 + o) + "," + std::to_string(2 + o) + " [刷新] 0x00ffffff"}));
  }
}

TEST_F(ImageButtonTest, CaptionPlaceWithoutAutoSizeAndTallCaption) {
  // Never measured: the caption's top sits at offset + H / 2.
  auto unmeasured = Make(u"官网", 162, 0, 0, false);
  // The window is sized by hand, without AutoSize, so the button never measures its caption.
  unmeasured->GetWindow()->SetSize(42, 16, false);
  auto calls = WithoutFonts(Paint(*unmeasured));
  ASSERT_EQ(calls.size(), 3u);
  // With no measured height to subtract, the top is 16 / 2 = 8, where a measured caption of the
  // same window would start at 2.
  EXPECT_EQ(calls[2], "Canvas.WriteText 17,8 [官网] 0x00ffffff");

  // A picture lower than the window is centred, rounding down.
  auto tall = Make(u"官网", 162, 0, 0, false);
  tall->GetWindow()->SetSize(42, 20, false);
  calls = WithoutFonts(Paint(*tall));
  ASSERT_GE(calls.size(), 2u);
  // Cuts off the last two fields: the search starts just before the size and so finds the space
  // ahead of the position. The height is (20 - 15) / 2, rounded down to 2.
  EXPECT_EQ(calls[1].substr(calls[1].rfind(' ', calls[1].size() - 7)), " 0,2 15x15");

  auto blank = Make(nullptr, 0, 0, 0);
  blank->GetWindow()->SetSize(10, 10, false);
  EXPECT_EQ(Paint(*blank), std::vector<std::string>{"Canvas.Fill 0,0 10x10 0xff000000"}) << "no picture: only the ground";
}

// Here, unlike in the layered button, a move already sets the hover flag; the repaint has to wait
// for the hover notification. Changes of the look invalidate the button's own area, since it
// paints itself.
TEST_F(ImageButtonTest, MouseHoverPressAndClick) {
  auto button = Make(u"刷新", 159, 161, 160);
  auto& w = Fake(button->GetWindow());
  fake::Calls().clear();
  w.Mouse(MouseKind::kMove, 3, 3);
  EXPECT_TRUE(button->IsHover()) << "the flag records the request at once";
  EXPECT_TRUE(fake::CallsStartingWith("Window.Invalidate").empty()) << "but nothing is repainted yet";
  // The second move finds the flag set and must not ask for notifications again.
  w.Mouse(MouseKind::kMove, 4, 3);
  EXPECT_EQ(fake::CallsStartingWith("Window.TrackMouse").size(), 1u);
  w.Mouse(MouseKind::kHover, 4, 3);
  EXPECT_EQ(fake::CallsStartingWith("Window.InvalidateArea"), std::vector<std::string>{"Window.InvalidateArea id=3001 0,0 42x16 erase"});
  w.Mouse(MouseKind::kLeftDown, 4, 3);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(w.HasCapture());
  w.Mouse(MouseKind::kLeftUp, 4, 3);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(parent.commands, std::vector<int>{3001});
  w.Mouse(MouseKind::kLeftDown, 4, 3);
  w.Mouse(MouseKind::kLeftUp, 60, 3);
  // The count stays at 1 through the release outside and the double click below, so only a press
  // and a release both on the button make a click.
  EXPECT_EQ(parent.commands.size(), 1u) << "released outside: no click";
  w.Mouse(MouseKind::kLeftDouble, 4, 3);
  w.Mouse(MouseKind::kLeftUp, 4, 3);
  EXPECT_EQ(parent.commands.size(), 1u) << "an owner-drawn button's double click is no click";
  w.Mouse(MouseKind::kLeave, 60, 3);
  EXPECT_FALSE(button->IsHover());
  // All repaints since the log was cleared, so a missing or an added one at any of the steps above
  // changes the total.
  EXPECT_EQ(fake::CallsStartingWith("Window.InvalidateArea").size(), 7u);

  fake::GetState().trackMouseFails = true;
  w.Mouse(MouseKind::kMove, 3, 3);
  w.Mouse(MouseKind::kMove, 3, 4);
  // The flag stands for a request that was accepted. After a refusal it stays false, so the next
  // move tries again: one earlier call plus two here makes 3.
  EXPECT_FALSE(button->IsHover());
  EXPECT_EQ(fake::CallsStartingWith("Window.TrackMouse").size(), 3u) << "a failed request is made again";
}

TEST_F(ImageButtonTest, EnablingRepaintsNothingAndOwnsItsPictures) {
  auto button = Make(nullptr, 150, 0, 0);
  auto& w = Fake(button->GetWindow());
  fake::Calls().clear();
  w.Enable(false);
  w.Enable(true);
  // Leaves the button disabled for the checks that follow.
  w.Enable(false);
  EXPECT_TRUE(fake::CallsStartingWith("Window.Invalidate").empty());
  EXPECT_FALSE(button->IsEnabledLook());
  w.Mouse(MouseKind::kLeftDown, 3, 3);
  w.Mouse(MouseKind::kLeftUp, 3, 3);
  EXPECT_TRUE(parent.commands.empty()) << "the disabled logo takes no clicks";
  // Entry 0 is the black ground and entry 1 the picture. With no disabled picture the normal one
  // is drawn, at (41 - 40) / 2 = 0.
  EXPECT_EQ(WithoutFonts(Paint(*button))[1], "Canvas.DrawImage #" + std::to_string(fake::SerialOf(button->m_pNormalImage.get())) + " 0,0 40x40");

  auto full = Make(u"刷新", 159, 161, 160);
  // One picture of the logo plus the three of the second button; both are destroyed below and must
  // take their pictures and fonts with them.
  EXPECT_EQ(fake::GetState().liveImages, 4);
  full.reset();
  button.reset();
  EXPECT_EQ(fake::GetState().liveImages, 0);
  EXPECT_EQ(fake::GetState().liveFonts, 0);
}

// ---------------------------------------------------------------------------------------------
// Colour text label

class STextTest : public ControlsTest {
 protected:
  std::unique_ptr<CSText> Make(uint32_t style = 0) {
    auto label = std::make_unique<CSText>();
    EXPECT_TRUE(label->Create(u"双线1区", style, {60, 10, 200, 20}, parentWindow.get(), 1005));
    return label;
  }
  // Plays the part of the parent asking the label for its colours before it is drawn. The brush
  // returned stays the property of the label.
  static const plat::Brush* Ask(CSText& label, plat::ControlColors* colors) {
    return static_cast<fake::FakeWindow*>(label.GetWindow())->AskColors(colors);
  }
};

TEST_F(STextTest, NewLabelAnswersBlackOnWhite) {
  auto label = Make();
  // Make passed a style of 0, so it is Create that adds the notify style. CreateWithStyle, tested
  // below, takes the style as it is given.
  EXPECT_EQ(fake::CallsStartingWith("Window.Create label"),
            std::vector<std::string>{"Window.Create label id=1005 60,10 200x20 notify"});
  plat::ControlColors colors;
  // Both colours start with other values, so the answer must set them and not rely on the caller's
  // defaults.
  colors.textColor = 0x123456;
  colors.backgroundColor = 0x654321;
  const plat::Brush* brush = Ask(*label, &colors);
  ASSERT_NE(brush, nullptr);
  EXPECT_FALSE(brush->IsHollow());
  EXPECT_EQ(brush->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(colors.textColor, 0u);
  EXPECT_EQ(colors.backgroundColor, 0xFFFFFFu);
  EXPECT_FALSE(colors.transparent);
  // The label lends its own brush and makes none for the answer, so repeated painting does not
  // pile up brushes.
  EXPECT_EQ(brush, label->BackgroundBrush());
}

// A template's label keeps its style: without the notify bit it lets the mouse through.
TEST_F(STextTest, TemplateStyleIsKeptAsGiven) {
  // The bit in question is 0x100: 0x50020000 lacks it and 0x50020100 has it. A style of 0 must
  // stay without it as well.
  struct Case {
    uint32_t style;
    bool notify;
  } cases[] = {{0x50020000, false}, {0x50020100, true}, {0, false}};
  for (const Case& c : cases) {
    fake::Calls().clear();
    CSText label;
    label.CreateWithStyle(u"x", c.style, {44, 2, 50, 20}, parentWindow.get(), 1005);
    auto made = fake::CallsStartingWith("Window.Create label");
    ASSERT_EQ(made.size(), 1u);
    // A found position means the word is in the log, and that has to agree with the bit in the
    // style.
    EXPECT_EQ(made[0].find(" notify") != std::string::npos, c.notify) << std::hex << c.style;
  }
}

TEST_F(STextTest, BrushesAreReplacedInOrder) {
  auto label = Make(0x1);
  EXPECT_NE(fake::CallsStartingWith("Window.Create label")[0].find(" notify"), std::string::npos);
  // Each serial is read while its brush is still alive, because the expected log names brushes
  // that are gone by then.
  int first = fake::SerialOf(label->BackgroundBrush());
  fake::Calls().clear();
  label->SetBkColor(0);
  int second = fake::SerialOf(label->BackgroundBrush());
  label->SetBkColor(0x00FF00);
  int third = fake::SerialOf(label->BackgroundBrush());
  std::vector<std::string> brushes;
  for (const std::string& call : fake::Calls())
    if (call.rfind("Brush.", 0) == 0 || call.rfind("Window.InvalidateArea", 0) == 0) brushes.push_back(call);
  // For each colour the old brush goes, the new one is made, and only then is the area
  // invalidated, so the repaint finds the new brush. The whole label is erased, as the old ground
  // covers all of it.
  EXPECT_EQ(brushes, (std::vector<std::string>{
                         "Brush.Destroy #" + std::to_string(first), "Brush.Create #" + std::to_string(second) + " 0x00000000",
                         "Window.InvalidateArea id=1005 0,0 200x20 erase", "Brush.Destroy #" + std::to_string(second),
                         "Brush.Create #" + std::to_string(third) + " 0x0000ff00", "Window.InvalidateArea id=1005 0,0 200x20 erase"}));
  plat::ControlColors colors;
  EXPECT_EQ(Ask(*label, &colors), label->BackgroundBrush());
  EXPECT_EQ(colors.backgroundColor, 0x00FF00u);
  // Three brushes have existed by now, and only the current one may be alive.
  EXPECT_EQ(fake::GetState().liveBrushes, 1);

  label->SetTextColor(0xFFFFFF);
  Ask(*label, &colors);
  EXPECT_EQ(colors.textColor, 0xFFFFFFu);
  label.reset();
  // The last brush goes with the label, not with the replacement of a colour.
  EXPECT_EQ(fake::GetState().liveBrushes, 0);
}

// Follows one label through four font changes. A font must be destroyed when it is replaced, and
// the window must be told of each new one, or it would go on drawing with a font that no longer
// exists.
TEST_F(STextTest, FontsAreReplacedAndApplied) {
  auto label = Make();
  fake::Calls().clear();
  label->SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
  int first = fake::SerialOf(label->TextFont());
  auto calls = fake::Calls();
  // Exactly three calls: a new label has no font of its own yet, so there is nothing to destroy.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "Font.Create #" + std::to_string(first) + " [宋体] h=16 w=0 weight=400");
  EXPECT_EQ(calls[1], "Window.SetFont id=1005 #" + std::to_string(first) + " redraw");
  EXPECT_EQ(calls[2], "Window.InvalidateArea id=1005 0,0 200x20 erase");
  EXPECT_EQ(static_cast<fake::FakeWindow*>(label->GetWindow())->font(), label->TextFont());

  fake::Calls().clear();
  // The numbers are height, width, weight, italic, underline and strikeout in this order. All
  // differ from the first call except by kind, so a swapped pair of size arguments would show in
  // the log.
  label->SetTextFont(-20, 8, 700, 1, 1, 1, u"Arial");
  int second = fake::SerialOf(label->TextFont());
  calls = fake::Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "Font.Destroy #" + std::to_string(first));
  EXPECT_EQ(calls[1], "Font.Create #" + std::to_string(second) + " [Arial] h=-20 w=8 weight=700 italic underline strikeout");

  plat::FontDesc desc;
  desc.face = u"Tahoma";
  desc.height = 13;
  fake::Calls().clear();
  label->SetTextFontIndirect(&desc);
  EXPECT_EQ(fake::Calls()[0], "Font.Destroy #" + std::to_string(second));
  EXPECT_EQ(fake::GetState().liveFonts, 1);
  // Null takes the font away: the window is set back to font #0 and the label holds none.
  label->SetTextFontIndirect(nullptr);
  EXPECT_EQ(label->TextFont(), nullptr);
  EXPECT_EQ(fake::CallsStartingWith("Window.SetFont").back(), "Window.SetFont id=1005 #0 redraw");
  EXPECT_EQ(fake::GetState().liveFonts, 0);

  // Sets a font once more, so that the destructor has one to free.
  label->SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
  label.reset();
  EXPECT_EQ(fake::GetState().liveFonts, 0);
}

TEST_F(STextTest, TransparentModeAndText) {
  auto label = Make();
  fake::Calls().clear();
  label->SetWindowText(u"双线12区");
  EXPECT_EQ(label->GetWindow()->GetTitle(), u"双线12区");
  EXPECT_TRUE(fake::CallsStartingWith("Window.InvalidateArea").empty()) << "an opaque label repaints only itself";

  label->m_bTransparent = true;
  label->SetWindowText(u"双线7区");
  // A transparent label has no ground of its own to wipe out the old text. The parent, id 102,
  // therefore has to repaint the rectangle that the label covers, given in the parent's
  // coordinates.
  EXPECT_EQ(fake::CallsStartingWith("Window.InvalidateArea"),
            std::vector<std::string>{"Window.InvalidateArea id=102 60,10 200x20 erase"});
  label->SetTextColor(0xFFFFFF);
  plat::ControlColors colors;
  const plat::Brush* brush = Ask(*label, &colors);
  ASSERT_NE(brush, nullptr);
  // The hollow brush paints nothing, so what the parent drew stays visible behind the text. The
  // text colour is still answered as usual.
  EXPECT_TRUE(brush->IsHollow());
  EXPECT_TRUE(colors.transparent);
  EXPECT_EQ(colors.textColor, 0xFFFFFFu);
  EXPECT_EQ(colors.backgroundColor, 0xFFFFFFu) << "the background colour is left alone";
}

}  // namespace
