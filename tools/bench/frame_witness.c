/* Sees the game's first frame arrive on the screen, from outside the program, and how long any
 * white area shows in the game's window before it: a small X client started before the click on
 * a server, like velmora_picture_witness for the launcher's picture.
 *   velmora_frame_witness [--timeout SECONDS] [--window ID] --size WxH --view X,Y,W,H
 * The game's window is the window ID given (the bare view, already showing the landing page) or
 * else any top-level window mapped after the witness started (the program's game window). While
 * one is mapped, at whatever size, the witness reads rows of it every millisecond: a run of near
 * white pixels (an empty web view, an unpainted GTK window) as wide as a word of text is a white
 * area. The first frame is the window at its final size (WxH) with the demo game's night sky
 * at sample points of its view (X,Y,W,H within the window): dark blue-violet, which neither the
 * landing page's backdrop, nor black, nor white is.
 * Prints "READY" once it follows the screen, then "MAPPED <ns>" when the game's window is first
 * seen mapped, "FRAME <ns>" at the first frame and "WHITE <ms>" (white shown before it, total),
 * CLOCK_MONOTONIC nanoseconds; "NOFRAME" and exit code 1 after the timeout. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "witness.h"

enum { kRows = 24, kStep = 2, kWhiteRun = 24, kLight = 230 };

static int final_width, final_height;
static int view_x, view_y, view_width, view_height;

static void rgb(XImage *image, int x, int y, int *r, int *g, int *b) {
  unsigned long pixel = XGetPixel(image, x, y);
  *r = channel(pixel, image->red_mask);
  *g = channel(pixel, image->green_mask);
  *b = channel(pixel, image->blue_mask);
}

/* The part of a window's rectangle (at ox, oy on the root) that is on the screen. */
static int clip(Display *display, int *x, int *y, int *w, int *h) {
  int sw = DisplayWidth(display, DefaultScreen(display)), sh = DisplayHeight(display, DefaultScreen(display));
  if (*x < 0) *w += *x, *x = 0;
  if (*y < 0) *h += *y, *y = 0;
  if (*x + *w > sw) *w = sw - *x;
  if (*y + *h > sh) *h = sh - *y;
  return *w > 0 && *h > 0;
}

/* Whether a row of the window shows a white area: kWhiteRun light samples in a row. */
static int white_row(Display *display, Window root, int x, int y, int w) {
  XImage *image = XGetImage(display, root, x, y, (unsigned)w, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  int run = 0, white = 0;
  for (int i = 0; i < w && !white; i += kStep) {
    int r, g, b;
    rgb(image, i, 0, &r, &g, &b);
    run = (r >= kLight && g >= kLight && b >= kLight) ? run + 1 : 0;
    white = run >= kWhiteRun;
  }
  XDestroyImage(image);
  return white;
}

static int shows_white(Display *display, Window root, int ox, int oy, int w, int h) {
  int x = ox, y = oy;
  if (!clip(display, &x, &y, &w, &h)) return 0;
  for (int k = 0; k < kRows; ++k)
    if (white_row(display, root, x, y + (int)((k + 0.5) * h / kRows), w)) return 1;
  return 0;
}

/* The night sky of the demo game's page: dark and blue-violet. */
static int is_sky(int r, int g, int b) { return b >= 30 && b <= 140 && b >= r + 15 && b >= g + 20 && r <= 90; }

/* Sample points in the sky above the game's hills, clear of its panels, moon and castle. */
static const double kSkyX[] = {0.06, 0.14, 0.22, 0.30, 0.76, 0.84};
static const double kSkyY[] = {0.22, 0.32};

static int shows_game(Display *display, Window root, int ox, int oy) {
  int points = 0, sky = 0;
  for (size_t i = 0; i < sizeof kSkyX / sizeof *kSkyX; ++i)
    for (size_t j = 0; j < sizeof kSkyY / sizeof *kSkyY; ++j) {
      int x = ox + view_x + (int)(kSkyX[i] * view_width), y = oy + view_y + (int)(kSkyY[j] * view_height);
      XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
      if (!image) return 0;
      int r, g, b;
      rgb(image, 0, 0, &r, &g, &b);
      XDestroyImage(image);
      ++points;
      sky += is_sky(r, g, b);
    }
  /* A twinkling star may sit on one point. */
  return sky >= points - 1;
}

int main(int argc, char **argv) {
  double timeout = 60;
  Window given = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--timeout") == 0)
      timeout = atof(argv[i + 1]);
    else if (strcmp(argv[i], "--window") == 0)
      given = (Window)strtoul(argv[i + 1], NULL, 0);
    else if (strcmp(argv[i], "--size") == 0)
      sscanf(argv[i + 1], "%dx%d", &final_width, &final_height);
    else if (strcmp(argv[i], "--view") == 0)
      sscanf(argv[i + 1], "%d,%d,%d,%d", &view_x, &view_y, &view_width, &view_height);
  }
  if (final_width <= 0 || view_width <= 0 || view_height <= 0) {
    fprintf(stderr, "usage: %s [--timeout SECONDS] [--window ID] --size WxH --view X,Y,W,H\n", argv[0]);
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "frame_witness: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  if (given) follow(display, given)->watched = 1;
  XSync(display, False);
  printf("READY\n");
  fflush(stdout);

  long long end = now_ns() + (long long)(timeout * 1e9), white_since = 0, white_ns = 0;
  int mapped_told = 0;
  struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
  while (now_ns() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      track(display, root, &event);
      Tracked *t;
      switch (event.type) {
        case MapNotify:
          /* A top level created before the witness and mapped only now is the game's too. */
          if (!(t = find(event.xmap.window)) && event.xmap.event == root && !event.xmap.override_redirect)
            t = follow(display, event.xmap.window);
          if (t) t->mapped = t->watched = 1;
          break;
        case ReparentNotify:
          /* ... and so is one the window manager frames only now, whose mapping its frame sees. */
          if (event.xreparent.event == root && !event.xreparent.override_redirect)
            follow(display, event.xreparent.window);
          break;
      }
    }
    int any = 0, white = 0, frame = 0;
    for (int i = 0; i < window_count; ++i) {
      Tracked *t = &windows[i];
      if (!t->watched || !t->mapped) continue;
      int x, y;
      Window child;
      if (!XTranslateCoordinates(display, t->id, root, 0, 0, &x, &y, &child)) continue;
      any = 1;
      white |= shows_white(display, root, x, y, t->width, t->height);
      if (t->width == final_width && t->height == final_height && shows_game(display, root, x, y)) frame = 1;
    }
    long long now = now_ns();
    if (any && !mapped_told) {
      printf("MAPPED %lld\n", now);
      fflush(stdout);
      mapped_told = 1;
    }
    /* White from the first read that saw it to the first that no longer did (or the frame). */
    if (white && !white_since) white_since = now;
    if (!white && white_since) {
      white_ns += now - white_since;
      white_since = 0;
    }
    if (frame) {
      if (white_since) white_ns += now - white_since;
      printf("FRAME %lld\nWHITE %.1f\n", now, white_ns / 1e6);
      fflush(stdout);
      return 0;
    }
    /* Painting sends no event to other clients: a mapped game window is read every millisecond. */
    XFlush(display);
    poll(&fd, 1, any ? 1 : 50);
  }
  printf("NOFRAME\nWHITE %.1f\n", white_ns / 1e6);
  fflush(stdout);
  return 1;
}
