/*
 * Keeps a label's colours, font and brush and hands them to its window. The colour setters only
 * store values and invalidate; the new colours reach the screen when the window next asks
 * OnControlColor for them. A font is instead pushed to the window through ApplyFont, so one set
 * before creation is not applied by CreateWithStyle.
 */
#include "controls/s_text.h"

CSText::CSText() : m_brush(plat::Brush::Create(0xFFFFFF)) {}

// Runs harmlessly after an explicit DestroyWindow, since resetting empty pointers does nothing.
CSText::~CSText() { DestroyWindow(); }

void CSText::DestroyWindow() {
  // The window goes first: it must not paint with a font or brush that is already gone.
  m_window.reset();
  m_font.reset();
  m_brush.reset();
}

bool CSText::Create(const std::u16string& text, uint32_t style, const plat::Rect& rect, plat::Window* parent,
                    int id) {
  return CreateWithStyle(text, style | kNotify, rect, parent, id);
}

bool CSText::CreateWithStyle(const std::u16string& text, uint32_t style, const plat::Rect& rect,
                             plat::Window* parent, int id) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kLabel;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  params.title = text;
  params.reportsClicks = (style & kNotify) != 0;
  m_parent = parent;
  m_window = plat::Window::Create(params, this);
  return true;
}

void CSText::Repaint() {
  if (!m_window) return;
  plat::Rect r = m_window->GetRect();
  // GetRect is in the parent's coordinates, but this area is in the label's own: a label at {44,
  // 2, 50, 20} invalidates {0, 0, 50, 20}.
  m_window->InvalidateArea({0, 0, r.width, r.height}, true);
}

void CSText::ApplyFont() {
  if (m_window) m_window->SetFont(m_font.get(), true);
}

void CSText::SetTextColor(plat::ColorRef color) {
  m_crText = color;
  Repaint();
}

void CSText::SetBkColor(plat::ColorRef color) {
  m_brush.reset();
  m_crBk = color;
  m_brush = plat::Brush::Create(color);
  Repaint();
}

void CSText::SetTextFontIndirect(const plat::FontDesc* font) {
  m_font.reset();
  if (font) m_font = plat::Font::Create(*font);
  ApplyFont();
  Repaint();
}

void CSText::SetTextFont(int height, int width, int weight, uint32_t italic, uint32_t underline,
                         uint32_t strikeOut, const char16_t* face) {
  m_font.reset();
  plat::FontDesc desc;
  desc.height = height;
  desc.width = width;
  desc.weight = weight;
  desc.italic = italic != 0;
  desc.underline = underline != 0;
  desc.strikeOut = strikeOut != 0;
  // A null face keeps the FontDesc's default.
  if (face) desc.face = face;
  m_font = plat::Font::Create(desc);
  ApplyFont();
  Repaint();
}

void CSText::SetWindowText(const std::u16string& text) {
  if (!m_window) return;
  m_window->SetTitle(text);
  // The hollow brush erases nothing, so the parent must repaint under the label. The parent is not
  // owned and must still exist here.
  if (m_bTransparent && m_parent) m_parent->InvalidateArea(m_window->GetRect(), true);
}

const plat::Brush* CSText::OnControlColor(plat::ControlColors& colors) {
  colors.textColor = m_crText;
  if (m_bTransparent) {
    colors.transparent = true;
    return &plat::Brush::Hollow();
  }
  colors.backgroundColor = m_crBk;
  // The label keeps ownership of the returned brush.
  return m_brush.get();
}
