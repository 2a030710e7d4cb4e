#!/usr/bin/env python3
"""Says which windows lie under the pointer, from the root's child down to the deepest one, and the
buttons and modifiers the X server holds down (for a check's diagnosis).

Usage: xunder.py. Exits 2 without a display.
"""
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
ul, i = ctypes.c_ulong, ctypes.c_int
x.XQueryPointer.argtypes = [ctypes.c_void_p, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                            ctypes.POINTER(i), ctypes.POINTER(i), ctypes.POINTER(i),
                            ctypes.POINTER(i), ctypes.POINTER(ctypes.c_uint)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
w = x.XDefaultRootWindow(d)
chain = []
while True:
    root, child = ul(), ul()
    rx, ry, wx, wy, mask = i(), i(), i(), i(), ctypes.c_uint()
    x.XQueryPointer(d, w, ctypes.byref(root), ctypes.byref(child), ctypes.byref(rx), ctypes.byref(ry),
                    ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
    if not child.value:
        break
    w = child.value
    chain.append("%d" % w)
print("windows under the pointer:", " > ".join(chain), "buttons/modifiers: 0x%x" % mask.value)
