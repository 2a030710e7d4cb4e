#!/usr/bin/env python3
"""Checks the committed art against what the program expects of it.

    python3 tools/art/check_art.py [--res DIR]

Only the standard library is used, so the check runs on any Python 3 without Pillow.
Every PNG is parsed and decoded here (chunk CRCs, header, zlib stream, scanline filters),
so a truncated or mis-encoded file fails even if its header looks right. The last line
printed is "N passed, M failed"; the exit status is non-zero when anything failed.
"""
import argparse
import os
import struct
import sys
import zlib

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "buttons"))
import buttons  # noqa: E402  (the buttons' table: their pictures and places)

# What the program loads: id -> (width, height, colour type). 6 is RGBA, 2 is RGB. The buttons'
# pictures come from the buttons' table, the others are the launcher's background, the emblem
# and the banner.
RGBA, RGB = 6, 2
EXPECTED = {153: (1304, 832, RGBA), 152: (128, 128, RGBA), 183: (954, 498, RGBA)}
BUTTONS = buttons.load()
for _i, (_w, _h, _format, _what) in BUTTONS.pictures().items():
    EXPECTED[_i] = (_w, _h, RGBA if _format == "RGBA" else RGB)

# The looks of one button (normal, hover, pressed or disabled) must be told apart on screen.
LOOK_SETS = BUTTONS.looks()

# Chunks that would make the output depend on when or where it was made.
VOLATILE_CHUNKS = {b"tEXt", b"zTXt", b"iTXt", b"tIME"}

# Launcher geometry that the background is drawn around.
LOGIN_PANEL = (470, 214, 660, 440)
LAUNCHER_BUTTONS = [(b["place"]["x"], b["place"]["y"], b["size"][0], b["size"][1]) for b in BUTTONS.launcher]

ICON_SIZES = (16, 32, 48, 256)


class Png:
    def __init__(self, width, height, color_type, rows, chunks):
        self.width, self.height, self.color_type = width, height, color_type
        self.rows = rows  # list of bytes, one per scanline, filters removed
        self.chunks = chunks
        self.bpp = 4 if color_type == RGBA else 3

    def pixel(self, x, y):
        r = self.rows[y]
        return tuple(r[x * self.bpp:(x + 1) * self.bpp])

    def alpha(self, x, y):
        return self.pixel(x, y)[3] if self.color_type == RGBA else 255


def _paeth_row(cur, prev, bpp):
    for i in range(len(cur)):
        a = cur[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        if pa <= pb and pa <= pc:
            pred = a
        elif pb <= pc:
            pred = b
        else:
            pred = c
        cur[i] = (cur[i] + pred) & 0xFF


def read_png(path):
    """Parses and decodes an 8-bit, non-interlaced RGB or RGBA PNG; raises ValueError."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG signature")
    pos, chunks, idat = 8, [], []
    header = None
    while pos < len(data):
        if pos + 8 > len(data):
            raise ValueError("truncated chunk header")
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise ValueError("truncated %s chunk" % ctype.decode("latin-1"))
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(ctype + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %s chunk" % ctype.decode("latin-1"))
        chunks.append(ctype)
        if ctype == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif ctype == b"IDAT":
            idat.append(body)
        elif ctype == b"IEND":
            break
        pos += 12 + length
    if header is None or chunks[0] != b"IHDR":
        raise ValueError("IHDR is not the first chunk")
    if chunks[-1] != b"IEND":
        raise ValueError("no IEND chunk")
    width, height, depth, ctype_, comp, filt, interlace = header
    if depth != 8:
        raise ValueError("bit depth %d, expected 8" % depth)
    if ctype_ not in (RGB, RGBA):
        raise ValueError("colour type %d, expected 2 (RGB) or 6 (RGBA)" % ctype_)
    if comp != 0 or filt != 0:
        raise ValueError("unknown compression or filter method")
    if interlace != 0:
        raise ValueError("interlaced")
    bpp = 4 if ctype_ == RGBA else 3
    stride = width * bpp
    raw = zlib.decompress(b"".join(idat))
    if len(raw) != height * (stride + 1):
        raise ValueError("pixel data holds %d bytes, expected %d" % (len(raw), height * (stride + 1)))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        cur = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if ftype == 0:
            pass
        elif ftype == 1:
            for i in range(bpp, stride):
                cur[i] = (cur[i] + cur[i - bpp]) & 0xFF
        elif ftype == 2:
            cur = bytearray((a + b) & 0xFF for a, b in zip(cur, prev))
        elif ftype == 3:
            for i in range(stride):
                cur[i] = (cur[i] + ((cur[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 0xFF
        elif ftype == 4:
            _paeth_row(cur, prev, bpp)
        else:
            raise ValueError("unknown filter type %d in row %d" % (ftype, y))
        rows.append(bytes(cur))
        prev = cur
    return Png(width, height, ctype_, rows, chunks)


class Checker:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s%s" % (name, ": " + detail if detail else ""))
        return ok


def check_images(c, res):
    images = {}
    for rid in sorted(EXPECTED):
        w, h, ctype = EXPECTED[rid]
        path = os.path.join(res, "png", "%d.png" % rid)
        if not c.check("%d.png exists" % rid, os.path.isfile(path), path):
            continue
        try:
            png = read_png(path)
        except (ValueError, zlib.error) as e:
            c.check("%d.png decodes" % rid, False, str(e))
            continue
        c.check("%d.png decodes" % rid, True)
        c.check("%d.png size" % rid, (png.width, png.height) == (w, h),
                "%dx%d, expected %dx%d" % (png.width, png.height, w, h))
        c.check("%d.png pixel format" % rid, png.color_type == ctype,
                "colour type %d, expected %d" % (png.color_type, ctype))
        volatile = sorted(set(ch.decode("latin-1") for ch in png.chunks if ch in VOLATILE_CHUNKS))
        c.check("%d.png carries no text or time chunks" % rid, not volatile, ", ".join(volatile))
        distinct = set()
        for row in png.rows[::max(1, png.height // 64)]:
            distinct.update(row[i:i + png.bpp] for i in range(0, len(row), png.bpp * max(1, png.width // 64)))
        visible = any(p[3] > 0 for p in distinct) if png.color_type == RGBA else True
        c.check("%d.png shows a picture" % rid, visible and len(distinct) > 2,
                "fully transparent" if not visible else "a single flat colour")
        images[rid] = png
    return images


def check_looks(c, images):
    for ids in LOOK_SETS:
        if not all(i in images for i in ids):
            continue
        for k, a in enumerate(ids):
            for b in ids[k + 1:]:
                same = images[a].rows == images[b].rows
                c.check("looks %d and %d differ" % (a, b), not same, "identical pixels")


def check_background(c, images):
    bg = images.get(153)
    if bg is None or (bg.width, bg.height) != EXPECTED[153][:2] or bg.color_type != RGBA:
        return
    w, h = bg.width, bg.height
    corners = [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]
    c.check("background corners are transparent", all(bg.alpha(x, y) == 0 for x, y in corners),
            str([bg.alpha(x, y) for x, y in corners]))
    mid_edges = [(w // 2, 0), (w // 2, h - 1), (0, h // 2), (w - 1, h // 2)]
    c.check("background fades out at its border", all(bg.alpha(x, y) < 64 for x, y in mid_edges),
            str([bg.alpha(x, y) for x, y in mid_edges]))
    px, py, pw, ph = LOGIN_PANEL
    samples = [(px + pw * i // 8, py + ph * j // 8) for i in range(1, 8) for j in range(1, 8)]
    samples += [(px, py), (px + pw - 1, py), (px, py + ph - 1), (px + pw - 1, py + ph - 1)]
    bad = [(x, y, bg.pixel(x, y)) for x, y in samples
           if bg.alpha(x, y) < 230 or max(bg.pixel(x, y)[:3]) > 48]
    c.check("login panel area is dark and nearly opaque", not bad, str(bad[:3]))
    bad = []
    for x, y, bw, bh in LAUNCHER_BUTTONS:
        for sx, sy in ((x, y), (x + bw - 1, y), (x, y + bh - 1), (x + bw - 1, y + bh - 1),
                       (x + bw // 2, y + bh // 2)):
            if bg.alpha(sx, sy) != 255:
                bad.append((sx, sy, bg.alpha(sx, sy)))
    c.check("launcher buttons sit on opaque background", not bad, str(bad[:3]))


def check_icon(c, res):
    path = os.path.join(res, "icon", "velmora.ico")
    if not c.check("velmora.ico exists", os.path.isfile(path), path):
        return
    with open(path, "rb") as f:
        data = f.read()
    ok = len(data) >= 6 and struct.unpack("<HHH", data[:6])[:2] == (0, 1)
    if not c.check("velmora.ico has an icon header", ok):
        return
    count = struct.unpack("<H", data[4:6])[0]
    sizes, sound = [], True
    for i in range(count):
        entry = data[6 + 16 * i:6 + 16 * (i + 1)]
        if len(entry) < 16:
            sound = False
            break
        bw, bh, _, _, _, _, nbytes, offset = struct.unpack("<BBBBHHII", entry)
        sizes.append((bw or 256, bh or 256))
        if offset + nbytes > len(data) or nbytes < 40:
            sound = False
    c.check("velmora.ico directory points inside the file", sound)
    for n in ICON_SIZES:
        c.check("velmora.ico has a %dx%d image" % (n, n), (n, n) in sizes, str(sizes))
    for n in (48, 256):
        png_path = os.path.join(res, "icon", "velmora-%d.png" % n)
        try:
            png = read_png(png_path)
            c.check("velmora-%d.png is %dx%d RGBA" % (n, n, n), (png.width, png.height, png.color_type) == (n, n, RGBA))
        except (OSError, ValueError, zlib.error) as e:
            c.check("velmora-%d.png decodes" % n, False, str(e))


def check_catalogue(c, res):
    path = os.path.join(res, "png", "catalogue.txt")
    if not c.check("catalogue.txt exists", os.path.isfile(path), path):
        return
    listed = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            parts = line.split(None, 4)
            if len(parts) < 5:
                c.check("catalogue line is complete", False, line.rstrip())
                continue
            listed[int(parts[0])] = (int(parts[1]), int(parts[2]), RGBA if parts[3] == "RGBA" else
                                     RGB if parts[3] == "RGB" else -1)
    c.check("catalogue lists exactly the program's ids", sorted(listed) == sorted(EXPECTED),
            "extra %s, missing %s" % (sorted(set(listed) - set(EXPECTED)), sorted(set(EXPECTED) - set(listed))))
    wrong = [i for i in listed if i in EXPECTED and listed[i] != EXPECTED[i]]
    c.check("catalogue sizes and formats match", not wrong, str(wrong))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", default=os.path.join(REPO, "res"))
    args = ap.parse_args(argv)
    c = Checker()
    images = check_images(c, args.res)
    check_looks(c, images)
    check_background(c, images)
    check_icon(c, args.res)
    check_catalogue(c, args.res)
    print("%d passed, %d failed" % (c.passed, c.failed))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
