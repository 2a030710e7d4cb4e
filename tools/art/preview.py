#!/usr/bin/env python3
"""Lays every generated image out on one labelled sheet for a quick visual review.

    python3 tools/art/preview.py [--res DIR] [--out /tmp/art-preview.png]

Transparent images sit on a checkerboard; small ones are also shown enlarged. Two
mock-ups follow the sheet: the launcher with its buttons in place
(<out stem>-launcher.png) and the game toolbar on a 1000-pixel-wide window, drawn the
way the program draws them (image on black, white caption right of the image).
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import Image, ImageDraw, SANS_REG, font  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "buttons"))
import buttons  # noqa: E402  (the buttons' table: their pictures and places)

BUTTONS = buttons.load()


def groups():
    """(title, picture ids): the background, the buttons by part and size (each button's looks
    side by side, as the buttons' table lists them), the rest."""
    out = [("Launcher background", [153])]
    for part, rows in (("Launcher", BUTTONS.launcher), ("Toolbar", BUTTONS.toolbar)):
        sizes = []
        for b in rows:
            if len(b["pictures"]) > 1 and b["size"] not in sizes:
                sizes.append(b["size"])
        for size in sizes:
            same = [b for b in rows if b["size"] == size and len(b["pictures"]) > 1]
            out.append(("%s %dx%d: %s" % (part, size[0], size[1], ", ".join("%d %s" % (b["id"], b["what"]) for b in same)),
                        [rid for b in same for rid in b["pictures"].values()]))
    single = [rid for b in BUTTONS.toolbar if len(b["pictures"]) == 1 for rid in b["pictures"].values()]
    out.append(("Logo, emblem, banner", single + [152, 183]))
    return out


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
    for b in BUTTONS.launcher:
        picture = Image.open(os.path.join(res, "png", "%d.png" % b["pictures"]["normal"])).convert("RGBA")
        out.alpha_composite(picture, (b["place"]["x"], b["place"]["y"]))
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

    texts = json.load(open(os.path.join(REPO, "brands", "velmora", "brand.json"), encoding="utf-8"))["texts"]
    for b in BUTTONS.toolbar:
        caption = texts[b["caption"]] if b.get("caption") else None
        if b["place"] == "stays":
            button(b["pictures"]["normal"], b["made"][0], b["made"][1], caption)
            continue
        x = width - BUTTONS.toolbar_right(b)
        button(b["pictures"]["normal"], x, BUTTONS.row(b["place"]["row"])["top"], caption)
        # the framed ones' hover looks on a second strip, to compare
        if caption is None and "hover" in b["pictures"]:
            out.alpha_composite(Image.open(os.path.join(res, "png", "%d.png" % b["pictures"]["hover"])).convert("RGBA"),
                                (x - 400, 36))
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--res", default=os.path.join(REPO, "res"))
    ap.add_argument("--out", default="/tmp/art-preview.png")
    args = ap.parse_args(argv)
    width = 1360
    label_font = font(SANS_REG, 13)
    blocks = []
    for title, ids in groups():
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
