// The game window has no system frame, so it sizes itself: a 5-pixel zone along each edge of
// its client area picks a resize mode, and each pointer move of an edge drag moves the chosen
// edges, never letting the window reach its minimum size. Pure geometry, no window needed.
#pragma once
#include "platform/window.h"

// Width of the edge zones, in pixels.
constexpr int kEdgeZone = 5;
// An edge drag step must leave the window wider than this and taller than kMinHeightExclusive;
// the tests are strict, so 970 x 700 itself is refused.
constexpr int kMinWidthExclusive = 970;
constexpr int kMinHeightExclusive = 700;

// Resize modes: 0 none, 1 left, 2 right, 3 top, 4 bottom, 5 top-left, 6 top-right,
// 7 bottom-left, 8 bottom-right.
enum ResizeMode {
  kResizeNone = 0,
  kResizeLeft = 1,
  kResizeRight = 2,
  kResizeTop = 3,
  kResizeBottom = 4,
  kResizeTopLeft = 5,
  kResizeTopRight = 6,
  kResizeBottomLeft = 7,
  kResizeBottomRight = 8,
};

// The mode of the zone under (x, y), client coordinates of a client area width x height.
// Corners win over edges.
int ResizeModeAt(int x, int y, int width, int height);

// The pointer's shape over a zone of that mode.
plat::CursorKind CursorOfResizeMode(int mode);

// A window rectangle by its edges, screen coordinates.
struct EdgeRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const EdgeRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct EdgeDragStep {
  bool move = false;  // the window is to be moved to `rect`
  EdgeRect rect;
  plat::Point anchor;  // the anchor for the next step
};

// One pointer move of an edge drag in `mode`: `anchor` is where the drag stands (client
// coordinates), `pointer` where the pointer is now, `window` the window's rectangle. Only the
// right and bottom edges move the anchor: a moved left or top edge moves the client origin with
// the pointer, so the pointer is at the anchor again.
EdgeDragStep EdgeDrag(int mode, plat::Point anchor, plat::Point pointer, const EdgeRect& window);
