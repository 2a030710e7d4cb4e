/* What the bench's screen witnesses share: the clock they stamp with, the top-level windows they
 * follow wherever the window manager puts them, and a pixel's colour channels. */
#ifndef VELMORA_BENCH_WITNESS_H
#define VELMORA_BENCH_WITNESS_H

#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxWindows = 1024 };

typedef struct {
  Window id;
  int width, height;
  int mapped;
  int watched; /* the window the witness reads (frame_witness) */
} Tracked;

static Tracked windows[kMaxWindows];
static int window_count;

/* CLOCK_MONOTONIC, the clock the bench's beacons stamp with. */
static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int ignore_errors(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error; /* a window may go between its event and our question about it */
  return 0;
}

static Tracked *find(Window id) {
  for (int i = 0; i < window_count; ++i)
    if (windows[i].id == id) return &windows[i];
  return NULL;
}

/* Follows a new top level wherever the window manager puts it: its own structure events tell its
 * size and mapping after it is reparented into a frame, which the root's no longer do. */
static Tracked *follow(Display *display, Window id) {
  Tracked *t = find(id);
  if (t || window_count == kMaxWindows) return t;
  XSelectInput(display, id, StructureNotifyMask);
  t = &windows[window_count++];
  memset(t, 0, sizeof *t);
  t->id = id;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, id, &attributes)) {
    t->width = attributes.width;
    t->height = attributes.height;
    t->mapped = attributes.map_state != IsUnmapped;
  }
  return t;
}

/* The events every witness follows alike: a new top level, its size, its unmapping and its end.
   What a mapping means is each witness's own. */
static void track(Display *display, Window root, const XEvent *event) {
  Tracked *t;
  switch (event->type) {
    case CreateNotify:
      if (event->xcreatewindow.parent == root && !event->xcreatewindow.override_redirect)
        follow(display, event->xcreatewindow.window);
      break;
    case ConfigureNotify:
      if ((t = find(event->xconfigure.window))) {
        t->width = event->xconfigure.width;
        t->height = event->xconfigure.height;
      }
      break;
    case UnmapNotify:
      if ((t = find(event->xunmap.window))) t->mapped = 0;
      break;
    case DestroyNotify:
      if ((t = find(event->xdestroywindow.window))) *t = windows[--window_count];
      break;
  }
}

/* One colour channel of a pixel, 0-255, from the visual's mask for it. */
static int channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    pixel >>= 1;
  }
  return (int)((pixel & mask) * 255 / mask);
}

#endif
