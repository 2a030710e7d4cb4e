// The game window's toolbar button: a child window that paints itself, a picture on a black
// ground with an optional white caption to its right, in a normal, hover or disabled look, moved
// one pixel right and down while pressed under the pointer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "controls/standard_button.h"
#include "platform/graphics.h"
#include "platform/window.h"

class CImageButton : public plat::WindowHandler {
 public:
  static constexpr size_t kCaptionUnits = 260;  // 259 units and the terminator

  CImageButton();
  ~CImageButton() override;
  CImageButton(const CImageButton&) = delete;
  CImageButton& operator=(const CImageButton&) = delete;

  // `caption` may be null. False when the window cannot be made; then nothing else is made.
  virtual bool Create(const char16_t* caption, uint32_t style, const plat::Rect& rect, plat::Window* parent, int id);

  // Resizes the window to the picture and the caption.
  void AutoSize();

  plat::Window* GetWindow() const { return m_window.get(); }
  const std::u16string& Caption() const { return m_caption; }
  plat::Size TextExtent() const { return m_textExtent; }
  bool IsHover() const { return m_bHover; }
  bool IsPressed() const { return m_bPressed; }
  bool IsEnabledLook() const { return m_bEnabled; }

  // plat::WindowHandler
  void OnPaint(plat::Canvas& canvas) override;
  void OnMouse(const plat::MouseEvent& event) override;
  void OnEnable(bool enabled) override;

  bool m_bAutoSize = true;  // the owner calls AutoSize after handing over the pictures while set

  // Handed over by the owner after Create; the button owns them from then on.
  std::unique_ptr<plat::Image> m_pNormalImage;
  std::unique_ptr<plat::Image> m_pHoverImage;
  std::unique_ptr<plat::Image> m_pDisabledImage;

 private:
  void Repaint();

  bool m_bEnabled = true;
  bool m_bPressed = false;
  bool m_bHover = false;  // also: leave and hover notifications have been asked for
  std::u16string m_caption;
  plat::Size m_textExtent;
  std::unique_ptr<plat::Font> m_font;

  StandardButton m_default{true};
  std::unique_ptr<plat::Window> m_window;
};
