#include "controls/image_button.h"

#include <algorithm>

#include "platform/text.h"

namespace {

constexpr plat::Color kGround = 0xFF000000;
constexpr plat::ColorRef kCaptionColor = 0xFFFFFF;

// Halves rounding down, also below zero, as the picture's vertical place needs.
int HalfDown(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

CImageButton::CImageButton() = default;

CImageButton::~CImageButton() {
  m_pNormalImage.reset();
  m_pHoverImage.reset();
  m_pDisabledImage.reset();
  m_font.reset();
  m_window.reset();
}

bool CImageButton::Create(const char16_t* caption, uint32_t style, const plat::Rect& rect, plat::Window* parent,
                          int id) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kChild;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  (void)style;  // always an owner-drawn push button, a child that paints itself
  if (caption) params.title = caption;
  m_window = plat::Window::Create(params, this);
  if (!m_window) return false;
  if (caption) m_caption = plat::CutToUnits(caption, kCaptionUnits);
  plat::FontDesc desc;
  desc.face = u"宋体";
  desc.height = 12;
  desc.weight = 400;
  m_font = plat::Font::Create(desc);
  return true;
}

void CImageButton::OnPaint(plat::Canvas& canvas) {
  if (!m_window) return;
  plat::Rect client = m_window->GetRect();
  client.x = client.y = 0;
  int height = client.height;
  canvas.Fill(client, kGround);
  int offset = 0;
  const plat::Image* image = m_pNormalImage.get();
  if (!m_bEnabled) {
    if (m_pDisabledImage) image = m_pDisabledImage.get();
  } else if (m_bHover) {
    if (m_pHoverImage) image = m_pHoverImage.get();
    if (m_bPressed) offset = 1;  // also without a hover picture
  }
  if (!image) return;
  canvas.DrawImage(image, plat::Rect{offset, offset + HalfDown(height - image->Height()), image->Width(),
                                     image->Height()});
  if (!m_caption.empty())
    canvas.WriteText(image->Width() + offset + 2, offset + (height - m_textExtent.height) / 2, m_caption,
                     m_font.get(), kCaptionColor);
}

void CImageButton::AutoSize() {
  const plat::Image* image = m_pNormalImage ? m_pNormalImage.get() : m_pDisabledImage.get();
  if (!image || !m_window) return;
  int width, height;
  if (!m_caption.empty()) {
    if (m_font) {
      m_textExtent = m_font->Measure(m_caption);
    } else {
      auto standard = plat::Font::Create(plat::FontDesc());
      if (standard) m_textExtent = standard->Measure(m_caption);
    }
    width = image->Width() + 3 + m_textExtent.width;
    height = std::max(image->Height(), m_textExtent.height) + 1;
  } else {
    width = image->Width() + 1;
    height = image->Height() + 1;
  }
  m_window->SetSize(width, height, true);
}

void CImageButton::Repaint() {
  plat::Rect r = m_window->GetRect();
  m_window->InvalidateArea({0, 0, r.width, r.height}, true);
}

void CImageButton::OnMouse(const plat::MouseEvent& event) {
  switch (event.kind) {
    case plat::MouseKind::kMove:
      // The hover look waits for the hover notification; asking is all a move does.
      if (!m_bHover) m_bHover = m_window->TrackMouse(1);
      break;
    case plat::MouseKind::kHover:
      m_bHover = true;
      Repaint();
      return;
    case plat::MouseKind::kLeave:
      m_bHover = false;
      Repaint();
      return;
    case plat::MouseKind::kLeftDown:
      m_bPressed = true;
      Repaint();
      break;
    case plat::MouseKind::kLeftUp:
      m_bPressed = false;
      Repaint();
      break;
    default:
      break;
  }
  m_default.OnMouse(*m_window, event);
}

// The new look shows at the next paint; enabling alone repaints nothing.
void CImageButton::OnEnable(bool enabled) { m_bEnabled = enabled; }
