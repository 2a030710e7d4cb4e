// A static text with its own text colour, background colour and font, and a transparent mode
// that shows the parent's background. It answers the colour request its window makes before it
// paints.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/window.h"

class CSText : public plat::WindowHandler {
 public:
  static constexpr uint32_t kNotify = 0x0100;  // the static control reports clicks

  CSText();
  ~CSText() override;
  CSText(const CSText&) = delete;
  CSText& operator=(const CSText&) = delete;

  // Makes the label's window with kNotify added to the style. Returns true whatever the
  // window's own creation gave.
  virtual bool Create(const std::u16string& text, uint32_t style, const plat::Rect& rect, plat::Window* parent, int id);
  // The same with the style exactly as given, as a label of a dialog template keeps it: without
  // kNotify the label lets the mouse through to its parent.
  bool CreateWithStyle(const std::u16string& text, uint32_t style, const plat::Rect& rect, plat::Window* parent,
                       int id);

  virtual void SetTextColor(plat::ColorRef color);
  virtual void SetBkColor(plat::ColorRef color);
  // Null makes no font; the label then draws with the standard one.
  virtual void SetTextFontIndirect(const plat::FontDesc* font);
  virtual void SetTextFont(int height, int width, int weight, uint32_t italic, uint32_t underline,
                           uint32_t strikeOut, const char16_t* face);

  // Sets the text; in transparent mode the parent repaints its background under the old text.
  void SetWindowText(const std::u16string& text);

  // Takes the window down, then its font and brush, as deleting the label does.
  void DestroyWindow();

  plat::Window* GetWindow() const { return m_window.get(); }
  plat::ColorRef TextColor() const { return m_crText; }
  plat::ColorRef BkColor() const { return m_crBk; }
  const plat::Brush* BackgroundBrush() const { return m_brush.get(); }
  const plat::Font* TextFont() const { return m_font.get(); }

  // plat::WindowHandler: the colour answer.
  const plat::Brush* OnControlColor(plat::ControlColors& colors) override;

  bool m_bTransparent = false;

 private:
  void ApplyFont();
  void Repaint();

  plat::ColorRef m_crText = 0;
  plat::ColorRef m_crBk = 0xFFFFFF;
  std::unique_ptr<plat::Brush> m_brush;
  std::unique_ptr<plat::Font> m_font;

  plat::Window* m_parent = nullptr;
  std::unique_ptr<plat::Window> m_window;
};
