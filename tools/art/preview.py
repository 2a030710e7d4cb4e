#!/usr/bin/env python3
"""Lays every generated image out on one labelled sheet for a quick visual review.

    python3 tools/art/preview.py [--res DIR] [--out /tmp/art-preview.png]

Transparent images sit on a checkerboard; small ones are also shown enlarged. Two
mock-ups follow the sheet: the launcher with its buttons in place
(<out stem>-launcher.png) and the game toolbar on a 1000-pixel-wide window, drawn the
way the program draws them (image on black, white caption right of the image).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import Image, ImageDraw, SANS_REG, font  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

GROUPS = [
    ("Launcher background", [153]),
    ("Launcher buttons 2001, 2004, 2003, 2002 (normal / hover / pressed+disabled)",
     [133, 134, 132, 139, 140, 138, 142, 143, 141, 136, 137, 135]),
    ("Launcher 2005 minimise, 2006 close", [145, 146, 144, 148, 149, 147]),
    ("Toolbar 15x15: refresh, top-up, official site, boss key, clear cache",
     [159, 161, 160, 156, 158, 157, 162, 164, 163, 177, 178, 184, 185]),
    ("Toolbar 22x22: minimize, maximize, exit, hide", [165, 167, 166, 168, 170, 169, 171, 173, 172, 179, 180]),
    ("Logo, emblem, banner", [150, 152, 183]),
]


def checker(size, cell=8):
    w, h = size
    img = Image.new("RGBA", size, (200, 200, 200, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            if (x // cell + y // cell) % 2:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(150, 150, 150, 255))
    return img


def tile(img, max_w):
    """The image on a checkerboard, enlarged when small, shrunk when wider than max_w."""
    zoom = 1
    if img.width <= 24:
        zoom = 4
    elif img.width <= 48:
        zoom = 2
    shown = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST) if zoom > 1 else img
    if shown.width > max_w:
        shown = shown.resize((max_w, int(shown.height * max_w / shown.width)), Image.LANCZOS)
    base = checker(shown.size) if img.mode == "RGBA" else Image.new("RGBA", shown.size, (0, 0, 0, 255))
    base.alpha_composite(shown.convert("RGBA"))
    return base, zoom


def launcher_mock(res):
    bg = Image.open(os.path.join(res, "png", "153.png")).convert("RGBA")
    out = Image.new("RGBA", bg.size, (34, 70, 110, 255))  # a desktop behind the layered window
    out.alpha_composite(bg)
    # the login page covers the dark panel; show where it sits
    d = ImageDraw.Draw(out)
    d.text((480, 224), "login page 660 x 440", font=font(SANS_REG, 14), fill=(90, 90, 90, 255))
    buttons = [(477, 160, 133), (958, 160, 137), (800, 160, 142), (640, 160, 139), (1060, 120, 145),
               (1080, 120, 149)]
    for x, y, rid in buttons:
        out.alpha_composite(Image.open(os.path.join(res, "png", "%d.png" % rid)).convert("RGBA"), (x, y))
    return out


def toolbar_mock(res, width=1000):
    out = Image.new("RGBA", (width, 60), (0, 0, 0, 255))
    d = ImageDraw.Draw(out)
    f = font(SANS_REG, 12)

    def button(rid, x, y, caption=None):
        im = Image.open(os.path.join(res, "png", "%d.png" % rid)).convert("RGBA")
        out.alpha_composite(im, (x, y))
        if caption:
            d.text((x + im.width + 2, y + 1), caption, font=f, fill=(255, 255, 255, 255))

    button(150, 0, 0)
    for rid, x in ((179, width - 120), (165, width - 90), (168, width - 60), (171, width - 30)):
        button(rid, x, 2)
    x = width - 180
    for rid, caption in ((184, "清缓存"), (177, "老板键"), (162, "官网"), (156, "充值"), (159, "刷新")):
        button(rid, x, 20, caption)
        x -= 70
    # second strip: the hover looks, to compare
    for rid, xx in ((180, width - 120), (167, width - 90), (170, width - 60), (173, width - 30)):
        out.alpha_composite(Image.open(os.path.join(res, "png", "%d.png" % rid)).convert("RGBA"), (xx - 400, 36))
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", default=os.path.join(REPO, "res"))
    ap.add_argument("--out", default="/tmp/art-preview.png")
    args = ap.parse_args(argv)
    width = 1360
    label_font = font(SANS_REG, 13)
    blocks = []
    for title, ids in GROUPS:
        tiles = []
        for rid in ids:
            img = Image.open(os.path.join(args.res, "png", "%d.png" % rid))
            t, zoom = tile(img, width - 40 if rid == 153 else 640)
            tiles.append((rid, img, t, zoom))
        blocks.append((title, tiles))
    # flow the tiles into rows
    y = 10
    placements = []
    for title, tiles in blocks:
        placements.append(("title", title, 20, y))
        y += 24
        x, row_h = 20, 0
        for rid, img, t, zoom in tiles:
            if x + max(t.width, 150) > width - 20 and x > 20:
                x, y = 20, y + row_h + 26
                row_h = 0
            placements.append(("tile", (rid, img, t, zoom), x, y))
            x += max(t.width, 150 if img.width <= 48 else 0) + 18
            row_h = max(row_h, t.height)
        y += row_h + 34
    tb = toolbar_mock(args.res)
    placements.append(("title", "Toolbar mock-up on a 1000-pixel-wide window (hover looks below, left)", 20, y))
    placements.append(("raw", tb, 20, y + 24))
    y += 24 + tb.height + 20
    sheet = Image.new("RGBA", (width, y), (40, 40, 44, 255))
    d = ImageDraw.Draw(sheet)
    for kind, what, x, yy in placements:
        if kind == "title":
            d.text((x, yy), what, font=font(SANS_REG, 15), fill=(235, 225, 200, 255))
        elif kind == "raw":
            sheet.alpha_composite(what, (x, yy))
        else:
            rid, img, t, zoom = what
            sheet.alpha_composite(t, (x, yy))
            label = "%d  %dx%d %s%s" % (rid, img.width, img.height, img.mode, "  x%d" % zoom if zoom > 1 else "")
            d.text((x, yy + t.height + 3), label, font=label_font, fill=(200, 200, 200, 255))
    sheet.convert("RGB").save(args.out)
    stem, ext = os.path.splitext(args.out)
    launcher_mock(args.res).convert("RGB").save(stem + "-launcher" + ext)
    print(args.out)
    print(stem + "-launcher" + ext)
    return 0


if __name__ == "__main__":
    sys.exit(main())
