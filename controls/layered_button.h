// The launcher's button. The launcher shows one composed picture, so its buttons cannot paint
// themselves: each is an input-only child window that takes the mouse and sends its click, keeps
// five state pictures, and asks its owner to compose again when the picture it should show
// changes. The owner draws it onto its own surface with Draw.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard_button.h"
#include "platform/graphics.h"
#include "platform/window.h"

class CLayeredButton;

// How a layered button asks its owner to compose again.
class IRenderListener {
 public:
  virtual ~IRenderListener() = default;
  // Returns whether the owner's surface was updated; the button does not look at it.
  virtual bool OnRenderRequest(CLayeredButton* button) = 0;
};

class CLayeredButton : public plat::WindowHandler {
 public:
  enum Slot { kNormal = 0, kDisabled = 1, kHover = 2, kPressed = 3, kChecked = 4, kSlotCount = 5 };

  CLayeredButton();
  ~CLayeredButton() override;
  CLayeredButton(const CLayeredButton&) = delete;
  CLayeredButton& operator=(const CLayeredButton&) = delete;

  // Makes the button's input-only child window. Only the rectangle's top-left corner matters:
  // LoadStateImages sizes the window. The style's low byte is the button type (0 a push button,
  // 3 an auto check box...), read when the left button comes up.
  bool Create(const std::u16string& caption, uint32_t style, const plat::Rect& rect, plat::Window* parent, int id);

  // Picture ids in slot order (normal, disabled, hover, pressed, checked); 0 leaves a slot
  // empty. False when the normal id is 0 or its image cannot be made.
  bool LoadStateImages(const uint32_t ids[kSlotCount]);

  // Draws the current picture, and the caption over it, at the button's place in its parent's
  // client area.
  virtual void Draw(plat::Canvas& graphics);
  // Chooses the picture for the current state; asks the listener to compose when it changed.
  virtual void UpdateStateImage();

  plat::Window* GetWindow() const { return m_window.get(); }
  uint32_t GetStyle() const { return m_style; }

  // What a test or the owner may look at.
  const plat::Image* CurrentImage() const { return m_pCurImage; }
  const plat::Image* StateImage(int slot) const { return m_stateImages[slot].get(); }
  bool IsHover() const { return m_bHover; }
  bool IsPressed() const { return m_bPressed; }
  bool IsChecked() const { return m_bChecked; }
  bool IsDisabled() const { return m_bDisabled; }

  // plat::WindowHandler
  void OnMouse(const plat::MouseEvent& event) override;
  void OnEnable(bool enabled) override;

  IRenderListener* m_pRenderListener = nullptr;  // not owned; null: nobody is asked
  bool m_bVisible = true;                        // the owner draws the button only while set

 private:
  void ReleaseImages();

  const plat::Image* m_pCurImage = nullptr;  // null or one of the slots
  bool m_bHover = false;
  bool m_bPressed = false;
  bool m_bChecked = false;
  bool m_bTracking = false;
  plat::TextAlign m_formatAlign = plat::TextAlign::kCenter;
  plat::TextAlign m_formatLineAlign = plat::TextAlign::kCenter;
  std::unique_ptr<plat::Font> m_pFont;
  plat::Color m_brush = 0xFF000000;
  std::vector<std::unique_ptr<plat::Image>> m_stateImages;
  bool m_bDisabled = false;

  uint32_t m_style = 0;
  StandardButton m_default{false};
  std::unique_ptr<plat::Window> m_window;
};
