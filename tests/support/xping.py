#!/usr/bin/env python3
"""Asks an X window's program to answer, as window managers do (_NET_WM_PING), and waits for the
answer: a positive sign that the program has handled every event that reached it before.

Usage: xping.py WINDOW [COUNT [SECONDS]]. Sends COUNT pings one after another, each only after the
last was answered (a program that turns its event loop once per answer then has gone COUNT times
round it). Exits 0 when all were answered within SECONDS in all, 1 otherwise.
"""
import ctypes
import select
import sys
import time

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19
SUBSTRUCTURE_REDIRECT = 1 << 20


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    window = int(sys.argv[1], 0)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        print("xping: no X display", file=sys.stderr)
        return 1
    root = x.XDefaultRootWindow(display)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
    # The answer goes to the root window, to whoever listens there.
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
    end = time.monotonic() + seconds
    for n in range(count):
        stamp = 0x5E000000 + n
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = protocols
        event.client.format = 32
        event.client.data[0] = ping
        event.client.data[1] = stamp
        event.client.data[2] = window
        x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x.XFlush(display)
        answered = False
        while not answered:
            while x.XPending(display):
                got = Event()
                x.XNextEvent(display, ctypes.byref(got))
                c = got.client
                if (got.type == CLIENT_MESSAGE and c.message_type == protocols and c.data[0] == ping
                        and c.data[1] == stamp):
                    answered = True
                    break
            if answered:
                break
            left = end - time.monotonic()
            if left <= 0:
                print("xping: window %#x did not answer ping %d" % (window, n + 1), file=sys.stderr)
                return 1
            select.select([x.XConnectionNumber(display)], [], [], min(left, 0.1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
