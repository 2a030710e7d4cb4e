/*
 * Carries a frameless window's resize from hit test to new rectangle, without keeping state
 * between calls. ResizeModeAt picks a mode, CursorOfResizeMode gives its pointer shape, and
 * EdgeDrag works out one step. The caller must store the returned anchor and pass it to the next
 * step, or right and bottom drags would add the same distance again.
 */
#include "game/frame_sizing.h"

int ResizeModeAt(int x, int y, int width, int height) {
  const bool left = x < kEdgeZone;
  // At width 1000 the left zone is x 0 to 4 and the right zone starts at 995.
  const bool right = x >= width - kEdgeZone;
  const bool top = y < kEdgeZone;
  const bool bottom = y >= height - kEdgeZone;
  if (left && top) return kResizeTopLeft;
  if (left && bottom) return kResizeBottomLeft;
  if (top && right) return kResizeTopRight;
  if (right && bottom) return kResizeBottomRight;
  if (left) return kResizeLeft;
  if (right) return kResizeRight;
  if (top) return kResizeTop;
  if (bottom) return kResizeBottom;
  return kResizeNone;
}

plat::CursorKind CursorOfResizeMode(int mode) {
  switch (mode) {
    case kResizeLeft:
    case kResizeRight:
      return plat::CursorKind::kSizeWE;
    case kResizeTop:
    case kResizeBottom:
      return plat::CursorKind::kSizeNS;
    case kResizeTopLeft:
    case kResizeBottomRight:
      return plat::CursorKind::kSizeNWSE;
    case kResizeTopRight:
    case kResizeBottomLeft:
      return plat::CursorKind::kSizeNESW;
    default:
      return plat::CursorKind::kArrow;
  }
}

EdgeDragStep EdgeDrag(int mode, plat::Point anchor, plat::Point pointer, const EdgeRect& window) {
  EdgeDragStep step;
  step.rect = window;
  step.anchor = anchor;
  // The range test relies on the modes being numbered without gaps; any other value returns the
  // rectangle unchanged with move false.
  if (mode < kResizeLeft || mode > kResizeBottomRight) return step;

  const bool leftEdge = mode == kResizeLeft || mode == kResizeTopLeft || mode == kResizeBottomLeft;
  const bool rightEdge = mode == kResizeRight || mode == kResizeTopRight || mode == kResizeBottomRight;
  const bool topEdge = mode == kResizeTop || mode == kResizeTopLeft || mode == kResizeTopRight;
  const bool bottomEdge = mode == kResizeBottom || mode == kResizeBottomLeft || mode == kResizeBottomRight;

  // Each axis is judged on the rectangle as it was when the step began.
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int dx = pointer.x - anchor.x;
  const int dy = pointer.y - anchor.y;
  EdgeRect& r = step.rect;
  bool passed = false;
  // From width 1000, dx = 29 leaves 971 and passes, while dx = 30 leaves 970 and is refused.
  if (leftEdge && width - dx > kMinWidthExclusive) {
    r.left += dx;
    passed = true;
  }
  if (rightEdge && width + dx > kMinWidthExclusive) {
    r.right += dx;
    // The anchor advances only on an accepted step, so after a refusal the distance keeps counting
    // from the last accepted position.
    step.anchor.x = pointer.x;
    passed = true;
  }
  if (topEdge && height - dy > kMinHeightExclusive) {
    r.top += dy;
    passed = true;
  }
  if (bottomEdge && height + dy > kMinHeightExclusive) {
    r.bottom += dy;
    step.anchor.y = pointer.y;
    passed = true;
  }

  // This works because the four single edges are numbered below the corners.
  if (mode <= kResizeBottom) {
    // One edge: a refused step moves nothing at all.
    step.move = passed;
    return step;
  }
  // Corners move the window on every step, even when both of their tests failed.
  if (mode == kResizeTopLeft) {
    // Applies when the window was already too small: at width 900 with dx = 0 the left test fails,
    // and the right edge is pushed out to left + 970.
    if (r.right - r.left < kMinWidthExclusive) r.right = r.left + kMinWidthExclusive;
    if (r.bottom - r.top < kMinHeightExclusive) r.bottom = r.top + kMinHeightExclusive;
  }
  step.move = true;
  return step;
}
