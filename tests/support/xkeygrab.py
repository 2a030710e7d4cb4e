#!/usr/bin/env python3
"""Whether some X client holds a key combination grabbed on the root window (a passive grab, as a
global hotkey is): tries to grab it for itself and lets go at once.

Usage: xkeygrab.py COMBINATION, in xdotool's words ("ctrl+alt+z", "ctrl+shift+F12"; modifiers
ctrl, alt, shift). Exits 0 when another client holds it, 1 when it is free, 2 without a display or
for a key the server does not know.
"""
import ctypes
import sys

BAD_ACCESS = 10
GRAB_MODE_ASYNC = 1
MODIFIERS = {"ctrl": 1 << 2, "alt": 1 << 3, "shift": 1 << 0}  # ControlMask, Mod1Mask, ShiftMask


class ErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


def main():
    *mods, key = sys.argv[1].split("+")
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_int]
    x.XUngrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ErrorEvent))
    x.XSetErrorHandler.argtypes = [handler_type]
    errors = []

    def on_error(_display, event):
        errors.append(event.contents.error_code)
        return 0

    handler = handler_type(on_error)
    display = x.XOpenDisplay(None)
    if not display:
        return 2
    keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(key.encode()))
    if not keycode or any(m not in MODIFIERS for m in mods):
        return 2
    mask = sum(MODIFIERS[m] for m in mods)
    root = x.XDefaultRootWindow(display)
    x.XSetErrorHandler(handler)
    x.XGrabKey(display, keycode, mask, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    x.XSync(display, 0)
    held = BAD_ACCESS in errors
    if not held:
        x.XUngrabKey(display, keycode, mask, root)
        x.XSync(display, 0)
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
