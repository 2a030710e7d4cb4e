#!/usr/bin/env python3
"""Whether some X client holds the pointer grabbed (an active grab, as Wine's confinement of the
pointer to a full-screen window is): tries to grab it for itself and lets go at once.

Usage: xgrab.py. Exits 0 when the pointer is free, 1 when another client holds it, 2 without a
display.
"""
import ctypes
import sys

GRAB_SUCCESS = 0
CURRENT_TIME = 0
GRAB_MODE_ASYNC = 1


def main():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    display = x.XOpenDisplay(None)
    if not display:
        return 2
    display = ctypes.c_void_p(display)
    root = ctypes.c_ulong(x.XDefaultRootWindow(display))
    status = x.XGrabPointer(display, root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0, CURRENT_TIME)
    if status == GRAB_SUCCESS:
        x.XUngrabPointer(display, CURRENT_TIME)
    x.XCloseDisplay(display)
    return 0 if status == GRAB_SUCCESS else 1


if __name__ == "__main__":
    sys.exit(main())
