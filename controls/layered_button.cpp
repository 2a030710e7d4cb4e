/*
 * Turns mouse and enable events into hover, pressed, checked and disabled flags, and reduces those
 * to one current picture. OnMouse and OnEnable change the flags and call UpdateStateImage, which
 * notifies the listener only when the picture differs; the owner then paints through Draw.
 * m_pCurImage is a bare pointer into m_stateImages, so it must be cleared whenever the slots are
 * released. Create should run before LoadStateImages, which can fit only an existing window to the
 * normal picture.
 */
#include "controls/layered_button.h"

#include "controls/png_resource.h"

CLayeredButton::CLayeredButton() : m_stateImages(kSlotCount) {
  plat::FontDesc desc;
  desc.face = u"Arial";
  desc.points = 12.0f;
  m_pFont = plat::Font::Create(desc);
}

CLayeredButton::~CLayeredButton() {
  m_pFont.reset();
  ReleaseImages();
  m_window.reset();
}

bool CLayeredButton::Create(const std::u16string& caption, uint32_t style, const plat::Rect& rect,
                            plat::Window* parent, int id) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kInputOnly;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  params.title = caption;
  m_style = style;
  m_window = plat::Window::Create(params, this);
  return m_window != nullptr;
}

void CLayeredButton::ReleaseImages() {
  for (auto& image : m_stateImages) image.reset();
  m_pCurImage = nullptr;
}

bool CLayeredButton::LoadStateImages(const uint32_t ids[kSlotCount]) {
  // The old pictures go before the ids are checked, so a call that returns false leaves no current
  // picture and Draw then paints nothing, not even the caption.
  ReleaseImages();
  if (ids[kNormal] == 0) return false;
  m_stateImages[kNormal] = LoadPngResource(static_cast<uint16_t>(ids[kNormal]));
  if (!m_stateImages[kNormal]) return false;
  for (int slot : {kHover, kPressed, kDisabled, kChecked})
    if (ids[slot] != 0) m_stateImages[slot] = LoadPngResource(static_cast<uint16_t>(ids[slot]));
  m_pCurImage = m_stateImages[kNormal].get();
  if (m_window) m_window->SetSize(m_pCurImage->Width(), m_pCurImage->Height(), false);
  return true;
}

void CLayeredButton::UpdateStateImage() {
  const plat::Image* before = m_pCurImage;
  int slot = kNormal;
  // Pressed counts only together with hover: a button that is pressed and checked but not hovered
  // shows the checked picture.
  if (m_bHover) slot = m_bPressed ? kPressed : kHover;
  else if (m_bDisabled) slot = kDisabled;
  else if (m_bChecked) slot = kChecked;
  // An empty slot falls back to the normal picture. With hover id 0, entering the button picks
  // slot 2, finds it empty and keeps the normal picture, so no request goes out.
  const plat::Image* chosen = m_stateImages[slot] ? m_stateImages[slot].get() : m_stateImages[kNormal].get();
  m_pCurImage = chosen;
  // The owner recomposes a large surface, so only a different picture object is worth a request.
  if (chosen != before && m_pRenderListener) m_pRenderListener->OnRenderRequest(this);
}

void CLayeredButton::Draw(plat::Canvas& graphics) {
  if (!m_pCurImage || !m_window) return;
  plat::Rect r = m_window->GetRect();
  plat::RectF place{float(r.x), float(r.y), float(r.width), float(r.height)};
  graphics.DrawImage(m_pCurImage, place);
  std::u16string text = m_window->GetTitle();
  if (!text.empty()) graphics.DrawString(text, m_pFont.get(), place, m_formatAlign, m_formatLineAlign, m_brush);
}

void CLayeredButton::OnMouse(const plat::MouseEvent& event) {
  switch (event.kind) {
    case plat::MouseKind::kMove:
      // The result is kept, so a failed request is tried again on the next move; kLeave clears the
      // flag to let the next entry ask anew.
      if (!m_bTracking) m_bTracking = m_window->TrackMouse(1);
      break;
    case plat::MouseKind::kHover:
      m_bHover = true;
      UpdateStateImage();
      return;
    case plat::MouseKind::kLeave:
      m_bHover = false;
      m_bTracking = false;
      UpdateStateImage();
      return;
    case plat::MouseKind::kLeftDown:
      m_bPressed = true;
      UpdateStateImage();
      break;
    case plat::MouseKind::kLeftUp: {
      m_bPressed = false;
      if (InsideClient(*m_window, event.x, event.y)) {
        // Style 0x50000003 gives type 3, which toggles on each release inside; type 0 stays
        // unchecked.
        uint32_t type = m_style & 0xFF;
        bool checkable = type == 2 || type == 3 || type == 4 || type == 9;
        m_bChecked = checkable ? !m_bChecked : false;
      } else {
        m_bHover = false;
      }
      UpdateStateImage();
      break;
    }
    case plat::MouseKind::kRightDown:
      return;  // the right button has no effect on a launcher button
    default:
      break;
  }
  // This must stay last: a release can send the click, and the parent's handler may destroy this
  // button.
  m_default.OnMouse(*m_window, event);
}

void CLayeredButton::OnEnable(bool enabled) {
  if (m_bDisabled != !enabled) {
    m_bDisabled = !enabled;
    UpdateStateImage();
  }
}
