#!/usr/bin/env python3
"""Prints the version resource of a Windows program as NAME=VALUE lines, read from the file itself
(wrestool, from icoutils, extracts it; the strings are parsed here).

    python3 tools/brand/version_info.py PROGRAM.exe
"""
import struct
import subprocess
import sys


def strings(block):
    """Walks a VS_VERSIONINFO tree: yields (key, value) of every String."""
    def walk(data, pos, end, depth):
        while pos + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", data, pos)
            if length == 0:
                return
            key_end = pos + 6
            while data[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = data[pos + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            stop = pos + length
            if depth == 3 and kind == 1:  # a String: its value is text, value_length in characters
                text = data[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
                yield key, text
            else:
                child = value_at + (value_length if kind == 0 else 2 * value_length)
                child = (child + 3) & ~3
                yield from walk(data, child, stop, depth + 1)
            pos = (stop + 3) & ~3
    yield from walk(block, 0, len(block), 0)


def main(argv):
    raw = subprocess.run(["wrestool", "-x", "--type=16", "--raw", argv[1]], capture_output=True, check=True).stdout
    if not raw:
        print("%s: no version resource" % argv[1], file=sys.stderr)
        return 1
    fixed = raw.find(struct.pack("<I", 0xFEEF04BD))
    if fixed >= 0:
        ms, ls = struct.unpack_from("<II", raw, fixed + 8)
        print("FileVersionNumbers=%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    for key, value in strings(raw):
        print("%s=%s" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
