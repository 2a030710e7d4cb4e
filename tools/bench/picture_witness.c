/* Sees the launcher's picture arrive on the screen, from outside the program: a small X client
 * started before it, which follows every top-level window made from then on, and once one of
 * the picture's size is mapped reads the screen at the given points of the picture every
 * millisecond until they all show the picture's own colours (the first composition presented).
 *   velmora_picture_witness [--timeout SECONDS] PICTURE.png X,Y ...
 * Prints "READY" once it follows the screen, "MAPPED <ns>" when such a window is first mapped and
 * "PICTURE <ns>" when the points match, both CLOCK_MONOTONIC in nanoseconds (Python's
 * time.monotonic_ns), then ends; "NOPICTURE" and exit code 1 after the timeout.
 * The points must be opaque in the picture, away from the buttons and the login page over it. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "witness.h"

enum { kMaxPoints = 64, kTolerance = 6 };

typedef struct {
  int x, y;
  int r, g, b;
} Point;

static Point points[kMaxPoints];
static int point_count;
static int picture_width, picture_height;

static int is_picture_window(const Tracked *t) {
  return t->mapped && t->width == picture_width && t->height == picture_height;
}

static int close_to(int a, int b) { return abs(a - b) <= kTolerance; }

/* Whether the screen shows the picture at every point, the window's origin at (ox, oy). */
static int shows_picture(Display *display, Window root, int ox, int oy) {
  for (int i = 0; i < point_count; ++i) {
    XImage *image = XGetImage(display, root, ox + points[i].x, oy + points[i].y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long pixel = XGetPixel(image, 0, 0);
    int r = channel(pixel, image->red_mask), g = channel(pixel, image->green_mask),
        b = channel(pixel, image->blue_mask);
    XDestroyImage(image);
    if (!close_to(r, points[i].r) || !close_to(g, points[i].g) || !close_to(b, points[i].b)) return 0;
  }
  return 1;
}

static int load_points(const char *file, int count, char **specs) {
  GError *error = NULL;
  GdkPixbuf *picture = gdk_pixbuf_new_from_file(file, &error);
  if (!picture) {
    fprintf(stderr, "picture_witness: %s: %s\n", file, error ? error->message : "cannot read");
    return 0;
  }
  picture_width = gdk_pixbuf_get_width(picture);
  picture_height = gdk_pixbuf_get_height(picture);
  int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
  const guchar *pixels = gdk_pixbuf_read_pixels(picture);
  for (int i = 0; i < count && point_count < kMaxPoints; ++i) {
    Point p;
    if (sscanf(specs[i], "%d,%d", &p.x, &p.y) != 2 || p.x < 0 || p.y < 0 || p.x >= picture_width ||
        p.y >= picture_height) {
      fprintf(stderr, "picture_witness: %s is no point of the picture\n", specs[i]);
      return 0;
    }
    const guchar *at = pixels + p.y * stride + p.x * channels;
    if (channels == 4 && at[3] != 255) {
      fprintf(stderr, "picture_witness: the picture is not opaque at %s\n", specs[i]);
      return 0;
    }
    p.r = at[0];
    p.g = at[1];
    p.b = at[2];
    points[point_count++] = p;
  }
  g_object_unref(picture);
  return point_count > 0;
}

int main(int argc, char **argv) {
  double timeout = 60;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "--timeout") == 0) {
    timeout = atof(argv[2]);
    first = 3;
  }
  if (argc - first < 2) {
    fprintf(stderr, "usage: %s [--timeout SECONDS] PICTURE.png X,Y ...\n", argv[0]);
    return 2;
  }
  if (!load_points(argv[first], argc - first - 1, argv + first + 1)) return 2;
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "picture_witness: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  printf("READY\n");
  fflush(stdout);

  long long end = now_ns() + (long long)(timeout * 1e9);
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
          if ((t = find(event.xmap.window))) t->mapped = 1;
          break;
      }
    }
    int any = 0;
    for (int i = 0; i < window_count; ++i) {
      if (!is_picture_window(&windows[i])) continue;
      any = 1;
      if (!mapped_told) {
        printf("MAPPED %lld\n", now_ns());
        fflush(stdout);
        mapped_told = 1;
      }
      int x, y;
      Window child;
      if (!XTranslateCoordinates(display, windows[i].id, root, 0, 0, &x, &y, &child)) continue;
      if (shows_picture(display, root, x, y)) {
        printf("PICTURE %lld\n", now_ns());
        fflush(stdout);
        return 0;
      }
    }
    /* Events wake the witness at once; a mapped window of the picture's size is looked at
     * every millisecond, since painting it sends no event to other clients. */
    XFlush(display);
    poll(&fd, 1, any ? 1 : 50);
  }
  printf("NOPICTURE\n");
  fflush(stdout);
  return 1;
}
