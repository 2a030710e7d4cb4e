#!/usr/bin/env python3
"""Generates every PNG the program carries, and its icon, from code.

Run from anywhere:  python3 tools/art/make_art.py [--out DIR] [--brand BRAND_DIR]
Writes DIR/png/<id>.png, DIR/png/catalogue.txt and DIR/icon/<name>.ico (+ <name>-48.png,
<name>-256.png), DIR defaulting to the repository's res/. With --brand, the brand's "art_style"
(title, crest letter, button labels, advisory lines, hue turn) and id make the brand's own art,
written into the brand's art folder unless --out says otherwise; without it, the default art.
The output is byte-for-byte the same on every run: all randomness is seeded by name and the PNG
writer adds no text or time chunks.
"""
import argparse
import io
import json
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import (Image, ImageChops, ImageFilter, Pen, SANS_REG, SERIF_BOLD, blur,  # noqa: E402
                    clean_transparent, cubic, curve, fill, fractal, gradient_h, gradient_v,
                    hexc, paint, place, radial, seeded, text_mask)
from scene import paint_scene  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "buttons"))
import buttons  # noqa: E402  (the buttons' table: their pictures and what to paint)

# Burnished gold, the metal of every rim, rule and letter of the skin.
GOLD_RAMP = [(0, hexc("fff1c4")), (0.42, hexc("e2bd6c")), (0.55, hexc("b98a3c")), (1, hexc("6e4a1c"))]
# The display type of the name: a bright bevel above a dark horizon line.
TITLE_RAMP = [(0, hexc("fffbe8")), (0.38, hexc("f0cc7a")), (0.52, hexc("b4822e")), (0.62, hexc("d9ac58")),
              (1, hexc("7a4a16"))]

# Launcher geometry the background is laid out around (client coordinates).
LOGIN_PANEL = (470, 214, 660, 440)  # x, y, width, height of the login page
BUTTON_ROW = [(477, 160, 162), (640, 160, 157), (800, 160, 157), (958, 160, 162)]  # x, y, width; height 38
WINDOW_GLYPHS = [(1060, 120), (1080, 120)]  # 18 x 18 minimise and close


def gold_text(canvas, text, face, size, pos, ramp=GOLD_RAMP, tracking=0.0, ss=1, anchor="lt",
              outline=None, glow_color=None, glow_radius=0, shadow=None):
    """Draws text filled with a vertical gradient; pos is its ink box's anchor point."""
    m, _ = text_mask(text, face, size, tracking, ss)
    x, y = pos
    if anchor[0] == "m":
        x -= m.width / 2.0
    elif anchor[0] == "r":
        x -= m.width
    if anchor[1] == "m":
        y -= m.height / 2.0
    elif anchor[1] == "b":
        y -= m.height
    x, y = int(round(x)), int(round(y))
    full = place(canvas.size, m, (x, y))
    if glow_color is not None:
        paint(canvas, fill(canvas.size, glow_color, blur(full, glow_radius)))
    if shadow is not None:
        dx, dy, col = shadow
        paint(canvas, fill(canvas.size, col, place(canvas.size, m, (x + dx, y + dy))))
    if outline is not None:
        width, col = outline
        paint(canvas, fill(canvas.size, col, full.filter(ImageFilter.MaxFilter(2 * width + 1))))
    grad = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    grad.paste(gradient_v((m.width, m.height), ramp), (x, y))
    paint(canvas, grad, full)
    return (x, y, m.width, m.height)


def diamond(pen, c, r, v=255):
    pen.poly([(c[0], c[1] - r), (c[0] + r, c[1]), (c[0], c[1] + r), (c[0] - r, c[1])], v)


# ================================================================ launcher background (153)

def smoky_edge_alpha(size, inset, radius, seed):
    """Opaque inside, dissolving into wisps of smoke towards the border."""
    w, h = size
    pen = Pen(w, h, 1)
    pen.rrect((inset, inset, w - inset, h - inset), radius)
    m = blur(pen.mask(), 14)
    n = fractal(size, 46, seeded(seed), octaves=4)
    eaten = ImageChops.multiply(ImageChops.invert(m), n).point([min(255, int(v * 1.7)) for v in range(256)])
    return curve(ImageChops.subtract(m, eaten), 30, 235)


def frame_layer(size, title_gap):
    """The gold double frame with corner filigree; the top rail breaks for the title."""
    w, h = size
    pen = Pen(w, h)
    x0, y0, x1, y1 = 34, 40, w - 34, h - 34
    gap0, gap1 = title_gap
    c = 22  # chamfer
    outer = [(x0 + c, y0), (gap0, y0)], [(gap1, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c), (x1 - c, y1),
                                         (x0 + c, y1), (x0, y1 - c), (x0, y0 + c), (x0 + c, y0)]
    for seg in outer:
        pen.line(seg, 1.6, joint=None)
    i = 6
    inner = [(x0 + c + i * 0.4, y0 + i), (gap0 + 10, y0 + i)], [(gap1 - 10, y0 + i), (x1 - c - i * 0.4, y0 + i),
                                                                 (x1 - i, y0 + c + i * 0.4), (x1 - i, y1 - c - i * 0.4),
                                                                 (x1 - c - i * 0.4, y1 - i), (x0 + c + i * 0.4, y1 - i),
                                                                 (x0 + i, y1 - c - i * 0.4), (x0 + i, y0 + c + i * 0.4),
                                                                 (x0 + c + i * 0.4, y0 + i)]
    thin = Pen(w, h)
    for seg in inner:
        thin.line(seg, 0.9, joint=None)
    # corner filigree: a diamond and two curling tendrils at each corner
    for (cx, cy, sx, sy) in [(x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)]:
        diamond(pen, (cx + sx * 3, cy + sy * 3), 7)
        for k in (0, 1):
            if k == 0:
                pts = cubic((cx + sx * 12, cy + sy * 8), (cx + sx * 60, cy + sy * 2), (cx + sx * 70, cy + sy * 26),
                            (cx + sx * 48, cy + sy * 24))
            else:
                pts = cubic((cx + sx * 8, cy + sy * 12), (cx + sx * 2, cy + sy * 60), (cx + sx * 26, cy + sy * 70),
                            (cx + sx * 24, cy + sy * 48))
            thin.line(pts, 1.4)
        diamond(pen, (cx + sx * 48, cy + sy * 24), 2.2)
        diamond(pen, (cx + sx * 24, cy + sy * 48), 2.2)
    # the rail's ends beside the title
    for gx, d in ((gap0, 1), (gap1, -1)):
        diamond(pen, (gx, y0), 4.5)
        thin.line(cubic((gx - d * 2, y0 + 4), (gx - d * 10, y0 + 20), (gx - d * 40, y0 + 16), (gx - d * 52, y0 + 8)), 1.0)
    # middle ornaments on the left, right and bottom rails
    for c_ in [(x0, h / 2), (x1, h / 2), (w / 2 - 100, y1), (w / 2 + 150, y1)]:
        diamond(pen, c_, 5)
    a = ImageChops.lighter(pen.mask(), thin.mask())
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    paint(layer, fill(size, hexc("000000", 200), blur(a.filter(ImageFilter.MaxFilter(3)), 2)))
    metal = gradient_v(size, [(0, hexc("f0d590")), (0.5, hexc("b08840")), (1, hexc("d8b46a"))])
    paint(layer, metal, a)
    return layer


def panel_layer(size):
    """The dark login panel with its bracketed frame, sitting exactly under the login page."""
    x, y, pw, ph = LOGIN_PANEL
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    sh = Pen(*size, ss=1)
    sh.rect((x - 8, y - 6, x + pw + 8, y + ph + 12))
    paint(layer, fill(size, hexc("000000", 190), blur(sh.mask(), 14)))
    body = Image.new("RGBA", size, (0, 0, 0, 0))
    body.paste(gradient_v((pw, ph), [(0, hexc("16101a", 246)), (1, hexc("0b080e", 250))]), (x, y))
    paint(layer, body)
    # hairlines: a dark keyline at the panel's edge and a gold rule around it
    lines = Pen(*size)
    lines.line([(x - 6, y - 6), (x + pw + 6, y - 6), (x + pw + 6, y + ph + 6), (x - 6, y + ph + 6), (x - 6, y - 6)],
               1.0, joint=None)
    brackets = Pen(*size)
    L = 34
    for cx, cy, sx, sy in [(x - 6, y - 6, 1, 1), (x + pw + 6, y - 6, -1, 1), (x - 6, y + ph + 6, 1, -1),
                           (x + pw + 6, y + ph + 6, -1, -1)]:
        brackets.line([(cx + sx * L, cy - sy * 3), (cx - sx * 3, cy - sy * 3), (cx - sx * 3, cy + sy * L)], 2.0,
                      joint=None)
        diamond(brackets, (cx - sx * 3, cy - sy * 3), 4.5)
        diamond(brackets, (cx + sx * (L + 5), cy - sy * 3), 2.5)
        diamond(brackets, (cx - sx * 3, cy + sy * (L + 5)), 2.5)
    for c_ in [(x + pw / 2, y - 6), (x + pw / 2, y + ph + 6)]:
        diamond(brackets, c_, 4)
    paint(layer, fill(size, hexc("8a6a34", 210), lines.mask()))
    paint(layer, fill(size, hexc("000000", 160), blur(brackets.mask(), 2)))
    paint(layer, gradient_v(size, [(0, hexc("f4d894")), (1, hexc("b08a44"))]), brackets.mask())
    edge = Pen(*size, ss=1)
    edge.rect((x - 1, y - 1, x + pw + 1, y + ph + 1))
    edge.rect((x, y, x + pw, y + ph), 0)
    paint(layer, fill(size, hexc("3a2a20", 255), edge.mask()))
    return layer


def controls_layer(size):
    """A shelf behind the four large buttons and a socket behind the window glyphs."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    x0 = BUTTON_ROW[0][0] - 9
    x1 = BUTTON_ROW[-1][0] + BUTTON_ROW[-1][2] + 9
    shelf = Pen(*size, ss=1)
    shelf.rect((x0, 152, x1, 206))
    paint(layer, fill(size, hexc("050307", 170), blur(shelf.mask(), 3)))
    rule = Pen(*size)
    for yy in (151, 207):
        rule.line([(x0 - 30, yy), (x1 + 30, yy)], 1.0)
    fade = gradient_h(size, [(0, hexc("000000", 0)), ((x0 - 30) / size[0], hexc("000000", 0)),
                             ((x0 + 40) / size[0], hexc("ffffff")), ((x1 - 40) / size[0], hexc("ffffff")),
                             ((x1 + 30) / size[0], hexc("000000", 0)), (1, hexc("000000", 0))])
    paint(layer, fill(size, hexc("a07c40", 200), ImageChops.multiply(rule.mask(), fade.getchannel("A"))))
    # socket for the minimise and close glyphs
    gx, gy = WINDOW_GLYPHS[0]
    sock = Pen(*size)
    sock.rrect((gx - 7, gy - 5, gx + 45, gy + 23), 7)
    paint(layer, fill(size, hexc("000000", 150), blur(sock.mask(), 4)))
    paint(layer, fill(size, hexc("0c080e", 225), sock.mask()))
    ring = Pen(*size)
    ring.rrect((gx - 7, gy - 5, gx + 45, gy + 23), 7, outline=255, width=1.0)
    paint(layer, fill(size, hexc("8a6a34", 220), ring.mask()))
    return layer


# What a brand's art says and how it is coloured; the default is the default brand's.
STYLE = {
    "name": "velmora",  # the icon files' name and the seeds' prefix
    "title": "Velmora",
    "letter": "V",
    "advice": ["抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。",
               "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"],
    "buttons": {"official": "官方网站", "top_up": "充值中心", "service": "客服中心", "forum": "游戏论坛"},
    "hue": 0,  # degrees every picture's hue is turned by
}


def launcher_background():
    size = (1304, 832)
    w, h = size
    img = paint_scene(size, moon=(252, 222, 92), castle_at=(250, 580), seed=STYLE["name"] + "-launcher",
                      trees=[(70, 800, 86, 7), (1236, 806, 78, 6)])
    # darken behind the title so the gold reads against the sky
    paint(img, radial(size, (800, 66), 300, [(0, hexc("05030a", 170)), (1, hexc("000000", 0))], squash=0.3))

    def title(canvas):
        return gold_text(canvas, STYLE["title"], SERIF_BOLD, 84, (800, 68), tracking=5, ss=4, anchor="mm",
                         outline=(2, hexc("140804", 230)), glow_color=hexc("ff6a2a", 150), glow_radius=16,
                         shadow=(0, 4, hexc("000000", 200)), ramp=TITLE_RAMP)

    # measure the title first: the frame's top rail breaks around it
    tx, ty, tw, th = title(Image.new("RGBA", size, (0, 0, 0, 0)))
    paint(img, frame_layer(size, (tx - 44, tx + tw + 44)))
    paint(img, controls_layer(size))
    paint(img, panel_layer(size))
    title(img)
    # a slim rule under the title, fading out from a centre diamond
    cy = ty + th + 12
    rule = Pen(*size)
    rule.line([(800 - 150, cy), (800 - 14, cy)], 1.0)
    rule.line([(800 + 14, cy), (800 + 150, cy)], 1.0)
    gems = Pen(*size)
    for cx, r in ((800, 5), (800 - 160, 2.5), (800 + 160, 2.5)):
        diamond(gems, (cx, cy), r)
    fade = gradient_h(size, [(0, hexc("000000", 0)), (630 / w, hexc("000000", 0)), (760 / w, hexc("ffffff")),
                             (840 / w, hexc("ffffff")), (970 / w, hexc("000000", 0)), (1, hexc("000000", 0))])
    paint(img, fill(size, hexc("d8b46a"), ImageChops.lighter(ImageChops.multiply(rule.mask(), fade.getchannel("A")),
                                                             gems.mask())))
    # the health advisory printed under the login panel, as Chinese launchers carry
    px, py, pw, ph = LOGIN_PANEL
    paint(img, radial(size, (px + pw / 2, py + ph + 46), 260, [(0, hexc("06040a", 150)), (1, hexc("000000", 0))],
                      squash=0.16))
    for i, line in enumerate(STYLE["advice"]):
        gold_text(img, line, SANS_REG, 12, (px + pw / 2, py + ph + 30 + i * 20), anchor="mt",
                  ramp=[(0, hexc("b8a68c", 210)), (1, hexc("8e7c66", 210))], shadow=(1, 1, hexc("000000", 200)))
    img.putalpha(smoky_edge_alpha(size, 10, 46, STYLE["name"] + "-launcher-edge"))
    return img


# ================================================================ launcher buttons

LOOKS = ("normal", "hover", "pressed")


def chamfer(w, h, c, inset=0.0):
    i = inset
    return [(c + i, i), (w - c - i, i), (w - i, c + i), (w - i, h - c - i), (w - c - i, h - i), (c + i, h - i),
            (i, h - c - i), (i, c + i)]


def launcher_button(label, w, look):
    h = 38
    size = (w, h)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    outer = Pen(w, h)
    outer.poly(chamfer(w, h, 8, 0.0))
    inner = Pen(w, h)
    inner.poly(chamfer(w, h, 8, 1.6))
    core = Pen(w, h)
    core.poly(chamfer(w, h, 7, 3.0))
    om, im_, cm = outer.mask(), inner.mask(), core.mask()
    if look == "normal":
        rim = [(0, hexc("f2d68e")), (0.5, hexc("a47a36")), (1, hexc("d4ac5c"))]
        body = [(0, hexc("3c1a22")), (0.5, hexc("1e0c12")), (1, hexc("12070b"))]
        keyline = hexc("0a0406")
    elif look == "hover":
        rim = [(0, hexc("fff6d2")), (0.5, hexc("e2b65e")), (1, hexc("ffe09a"))]
        body = [(0, hexc("6a2028")), (0.55, hexc("3a1018")), (1, hexc("2a0a10"))]
        keyline = hexc("1a0608")
    else:
        rim = [(0, hexc("6e5832")), (0.5, hexc("4a3a20")), (1, hexc("7a6236"))]
        body = [(0, hexc("0a0506")), (0.5, hexc("140a0c")), (1, hexc("1e1012"))]
        keyline = hexc("050203")
    paint(img, gradient_v(size, rim), om)
    paint(img, fill(size, keyline), im_)
    paint(img, gradient_v(size, body), cm)
    if look == "hover":
        paint(img, radial(size, (w / 2, h + 6), w * 0.55, [(0, hexc("ff7a2a", 150)), (1, hexc("ff3a10", 0))],
                          squash=0.45), cm)
    if look != "pressed":
        hl = Pen(w, h)
        hl.line([(10, 4.5), (w - 10, 4.5)], 1.0)
        paint(img, fill(size, hexc("ffffff", 40 if look == "normal" else 70), hl.mask()))
    else:
        sh = Pen(w, h)
        sh.line([(4, 4.2), (w - 4, 4.2)], 2.0)
        paint(img, fill(size, hexc("000000", 160), blur(sh.mask(), 1.2)), cm)
    dy = 1 if look == "pressed" else 0
    orn = Pen(w, h)
    for x in (13, w - 13):
        diamond(orn, (x, h / 2 + dy), 3.0)
    orn_col = {"normal": hexc("c89c50"), "hover": hexc("ffe3a0"), "pressed": hexc("6a5430")}[look]
    paint(img, fill(size, orn_col, orn.mask()), cm)
    ramp = {"normal": [(0, hexc("fff4d0")), (0.5, hexc("eac87e")), (1, hexc("b8893c"))],
            "hover": [(0, hexc("ffffff")), (0.5, hexc("fff0c0")), (1, hexc("ffd27a"))],
            "pressed": [(0, hexc("9a8a6a")), (1, hexc("6e5e44"))]}[look]
    gold_text(img, label, SERIF_BOLD, 17, (w / 2, h / 2 + dy), tracking=3, anchor="mm", ramp=ramp,
              shadow=(0, 1, hexc("000000", 220)),
              glow_color=hexc("ff8a3a", 170) if look == "hover" else None, glow_radius=4)
    return img


def window_glyph(kind, look):
    """The launcher's 18x18 minimise and close buttons."""
    w = h = 18
    size = (w, h)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    plate = Pen(w, h)
    plate.rrect((0, 0, 18, 18), 4)
    rim = Pen(w, h)
    rim.rrect((0, 0, 18, 18), 4, outline=255, width=1.0)
    if look == "normal":
        face, edge, ink = hexc("1c1218", 235), hexc("8a6a34"), hexc("e0c078")
    elif look == "hover":
        face = hexc("9a1a26") if kind == "close" else hexc("4a2c1c")
        edge = hexc("ffb08a") if kind == "close" else hexc("f6d68e")
        ink = hexc("ffffff") if kind == "close" else hexc("fff4d4")
    else:
        face, edge, ink = hexc("0a0608", 245), hexc("4e3e22"), hexc("8a7450")
    paint(img, fill(size, face, plate.mask()))
    if look == "hover":
        paint(img, radial(size, (9, 4), 12, [(0, hexc("ffffff", 60)), (1, hexc("ffffff", 0))]), plate.mask())
    paint(img, fill(size, edge, rim.mask()))
    d = 1 if look == "pressed" else 0
    g = Pen(w, h)
    if kind == "minimise":
        g.rect((5 + d, 11 + d, 13 + d, 13 + d))
    else:
        g.line([(5.5 + d, 5.5 + d), (12.5 + d, 12.5 + d)], 1.9)
        g.line([(12.5 + d, 5.5 + d), (5.5 + d, 12.5 + d)], 1.9)
    gm = g.mask()
    if look == "hover":
        paint(img, fill(size, hexc("000000", 120), blur(gm, 1)))
    paint(img, fill(size, ink, gm))
    return img


# ================================================================ toolbar glyphs

TOOL_RAMPS = {
    "normal": [(0, hexc("f6dc9a")), (1, hexc("b8883e"))],
    "hover": [(0, hexc("ffffff")), (0.5, hexc("fff0c4")), (1, hexc("ffc864"))],
    "disabled": [(0, hexc("77706a")), (1, hexc("4e4842"))],
}


def tool_mask(kind, n=15):
    """The shape of a toolbar glyph as a 15x15 L mask."""
    import math
    p = Pen(n, n)
    if kind == "refresh":
        c, r = (7.5, 7.6), 5.1
        p.arc(c, r, 12, 292, 1.9)
        a = math.radians(292)
        ex, ey = c[0] + r * math.cos(a), c[1] + r * math.sin(a)
        tx, ty = -math.sin(a), math.cos(a)  # direction of travel (clockwise)
        nx, ny = math.cos(a), math.sin(a)
        p.poly([(ex + tx * 3.6, ey + ty * 3.6), (ex + nx * 3.4 - tx * 0.6, ey + ny * 3.4 - ty * 0.6),
                (ex - nx * 3.4 - tx * 0.6, ey - ny * 3.4 - ty * 0.6)])
    elif kind == "topup":
        p.circle((7.5, 7.5), 7.0)
        m = p.mask()
        yen, _ = text_mask("¥", ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0), 11, ss=4)
        hole = place((n, n), yen, (7.5 - yen.width / 2.0 + 0.01, 7.6 - yen.height / 2.0 + 0.01))
        return ImageChops.subtract(m, hole)
    elif kind == "site":
        p.line([(1.3, 7.6), (7.5, 1.8), (13.7, 7.6)], 1.8, joint=None)
        p.poly([(3.2, 7.2), (7.5, 3.3), (11.8, 7.2), (11.8, 14), (3.2, 14)])
        p.rect((6.2, 9.3, 8.8, 14), 0)
        p.rect((10.2, 2.4, 12, 5.6))
    elif kind == "bosskey":
        p.ring((4.4, 7.5), 3.5, 2.0)
        p.rect((7.8, 6.5, 14.6, 8.6))
        p.rect((10.4, 8.0, 12.0, 11.4))
        p.rect((13.0, 8.0, 14.6, 10.6))
    elif kind == "clear":
        p.rect((1.8, 3.0, 13.2, 4.6))
        p.rect((5.6, 1.0, 9.4, 3.0))
        p.poly([(3.0, 5.6), (12.0, 5.6), (11.0, 14.2), (4.0, 14.2)])
        for x in (5.9, 8.3):
            p.rect((x, 7.2, x + 0.9, 12.6), 0)
    return p.mask()


def toolbar_glyph(kind, look):
    n = 15
    size = (n, n)
    m = tool_mask(kind)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    if look == "hover":
        paint(img, fill(size, hexc("ff8a30", 200), blur(m, 1.6)))
    paint(img, gradient_v(size, TOOL_RAMPS[look]), m)
    return img


def frame_button(kind, look):
    """22x22 window buttons of the game toolbar: a framed plate with a glyph."""
    n = 22
    size = (n, n)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    plate = Pen(n, n)
    plate.rrect((1, 1, 21, 21), 4)
    rim = Pen(n, n)
    rim.rrect((1, 1, 21, 21), 4, outline=255, width=1.0)
    if look == "normal":
        face = [(0, hexc("261820")), (1, hexc("140c12"))]
        edge, ramp = hexc("6e5530"), TOOL_RAMPS["normal"]
    elif look == "hover":
        face = [(0, hexc("b0202e")), (1, hexc("6a0e18"))] if kind == "exit" else \
            [(0, hexc("54321e")), (1, hexc("2a160e"))]
        edge = hexc("ff9a80") if kind == "exit" else hexc("f2d08a")
        ramp = [(0, hexc("ffffff")), (1, hexc("ffe6b0"))]
    else:
        face = [(0, hexc("161416")), (1, hexc("0e0c0e"))]
        edge, ramp = hexc("34302c"), TOOL_RAMPS["disabled"]
    paint(img, gradient_v(size, face), plate.mask())
    paint(img, fill(size, edge, rim.mask()))
    g = Pen(n, n)
    if kind == "minimize":
        g.rect((7, 13, 15, 15))
    elif kind == "maximize":
        g.rect((6.5, 6.5, 15.5, 15.5))
        g.rect((8, 9, 14, 14), 0)
    elif kind == "exit":
        g.line([(7.2, 7.2), (14.8, 14.8)], 2.0)
        g.line([(14.8, 7.2), (7.2, 14.8)], 2.0)
    elif kind == "hide":
        # an arrow sinking into a tray: the window goes away but keeps running
        g.rect((10, 5, 12, 11))
        g.poly([(6.8, 10), (15.2, 10), (11, 14.3)])
        g.line([(5.5, 13.2), (5.5, 16.5), (16.5, 16.5), (16.5, 13.2)], 1.6, joint=None)
    gm = g.mask()
    paint(img, fill(size, hexc("000000", 150), blur(gm, 1)))
    paint(img, gradient_v(size, ramp), gm)
    return img


# ================================================================ crest: logo, emblem, icon

def shield_points(size, scale=1.0):
    s = size
    cx, cy = 0.5 * s, 0.52 * s

    scale *= 1.08  # the outline is drawn in a unit box with room to spare; fill the square better

    def sc(p):
        return (cx + (p[0] * s - cx) * scale, cy + (p[1] * s - cy) * scale)
    pts = []
    pts += cubic((0.14, 0.12), (0.30, 0.17), (0.42, 0.16), (0.5, 0.08), 12)
    pts += cubic((0.5, 0.08), (0.58, 0.16), (0.70, 0.17), (0.86, 0.12), 12)[1:]
    pts += [(0.86, 0.50)]
    pts += cubic((0.86, 0.50), (0.86, 0.74), (0.66, 0.86), (0.5, 0.95), 16)
    pts += cubic((0.5, 0.95), (0.34, 0.86), (0.14, 0.74), (0.14, 0.50), 16)[1:]
    return [sc(p) for p in pts]


def crest(size, detail):
    """The Velmora crest: a gold-rimmed crimson shield bearing a V under a crescent."""
    s = size
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    outer = Pen(s, s)
    outer.poly(shield_points(s, 1.0))
    om = outer.mask()
    rim_w = 0.075 if detail >= 1 else 0.11
    inner = Pen(s, s)
    inner.poly(shield_points(s, 1.0 - rim_w * 1.6))
    im_ = inner.mask()
    paint(img, fill((s, s), hexc("000000", 150), blur(om, max(0.6, s / 40.0))))
    paint(img, gradient_v((s, s), [(0, hexc("fff0bc")), (0.45, hexc("d6a650")), (0.7, hexc("8a5c22")),
                                   (1, hexc("e0b868"))]), om)
    paint(img, gradient_v((s, s), [(0, hexc("a81c2c")), (0.55, hexc("5a0c18")), (1, hexc("2a050c"))]), im_)
    paint(img, radial((s, s), (0.38 * s, 0.3 * s), 0.5 * s, [(0, hexc("ff8a7a", 70)), (1, hexc("ff8a7a", 0))]), im_)
    if detail >= 1:
        key = Pen(s, s)
        key.poly(shield_points(s, 1.0 - rim_w * 2.3))
        ring = ImageChops.subtract(im_, key.mask())
        paint(img, fill((s, s), hexc("d8b060", 150), ring))
    # the V monogram
    vsize = s * (0.56 if detail >= 1 else 0.7)
    vm, _ = text_mask(STYLE["letter"], SERIF_BOLD, vsize, ss=4 if s < 200 else 1)
    cy = 0.56 * s if detail >= 1 else 0.52 * s
    full = place((s, s), vm, (s / 2.0 - vm.width / 2.0, cy - vm.height / 2.0))
    paint(img, fill((s, s), hexc("1a0604", 200), full.filter(ImageFilter.MaxFilter(3)) if s >= 32 else full))
    paint(img, gradient_v((s, s), [(0, hexc("fffbe6")), (0.45, hexc("f2cc78")), (0.62, hexc("b8862e")),
                                   (1, hexc("f0c878"))]), full)
    if detail >= 1:
        # a crescent moon above the V
        cr = Pen(s, s)
        c = (0.5 * s, 0.245 * s)
        r = 0.075 * s
        cr.circle(c, r)
        cr.circle((c[0] + r * 0.45, c[1] - r * 0.25), r * 0.85, v=0)
        paint(img, fill((s, s), hexc("fff2cc"), cr.mask()))
    return img


def emblem_128():
    """The crest on a medallion with a starburst, for large renderings of the brand."""
    s = 128
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    import math
    rays = Pen(s, s)
    for i in range(16):
        a = math.radians(i * 22.5 - 90)
        r1 = 62 if i % 2 == 0 else 54
        b1, b2 = a - math.radians(5), a + math.radians(5)
        rays.poly([(64 + 40 * math.cos(b1), 64 + 40 * math.sin(b1)), (64 + r1 * math.cos(a), 64 + r1 * math.sin(a)),
                   (64 + 40 * math.cos(b2), 64 + 40 * math.sin(b2))])
    paint(img, fill((s, s), hexc("ff7a2a", 110), blur(rays.mask(), 3)))
    paint(img, gradient_v((s, s), [(0, hexc("f6dc9a")), (1, hexc("a07432"))]), rays.mask())
    disc = Pen(s, s)
    disc.circle((64, 64), 47)
    paint(img, fill((s, s), hexc("000000", 170), blur(disc.mask(), 3)))
    paint(img, radial((s, s), (56, 52), 60, [(0, hexc("2a1a2e")), (1, hexc("0a060c"))]), disc.mask())
    ring = Pen(s, s)
    ring.ring((64, 64), 47, 2.2)
    ring.ring((64, 64), 42.5, 0.8)
    paint(img, gradient_v((s, s), [(0, hexc("fff0bc")), (0.5, hexc("c89a48")), (1, hexc("e8c070"))]), ring.mask())
    c = crest(96, 1)
    img.alpha_composite(c, (16, 15))
    return img


def banner():
    """A wide title banner: the castle under the moon with the name across the night."""
    size = (954, 498)
    w, h = size
    img = paint_scene(size, moon=(700, 150, 64), castle_at=(705, 352), seed=STYLE["name"] + "-banner", castle_scale=0.72,
                      trees=[(40, 490, 60, 6), (930, 494, 54, 6)])
    paint(img, radial(size, (330, 240), 300, [(0, hexc("05030a", 170)), (1, hexc("000000", 0))], squash=0.45))
    box = gold_text(img, STYLE["title"], SERIF_BOLD, 92, (330, 232), tracking=6, ss=4, anchor="mm",
                    outline=(2, hexc("140804", 230)), glow_color=hexc("ff6a2a", 150), glow_radius=16,
                    shadow=(0, 4, hexc("000000", 200)), ramp=TITLE_RAMP)
    x, y, bw, bh = box
    orn = Pen(*size)
    cy = y + bh + 18
    orn.line([(330 - 170, cy), (330 - 14, cy)], 1.0)
    orn.line([(330 + 14, cy), (330 + 170, cy)], 1.0)
    for cx, r in ((330, 5), (330 - 180, 2.5), (330 + 180, 2.5)):
        diamond(orn, (cx, cy), r)
    paint(img, fill(size, hexc("d8b46a"), orn.mask()))
    c = crest(72, 1)
    img.alpha_composite(c, (330 - 36, y - 86))
    fr = Pen(*size)
    fr.line([(26, 26), (w - 26, 26), (w - 26, h - 26), (26, h - 26), (26, 26)], 1.2, joint=None)
    for cx, cy2 in ((26, 26), (w - 26, 26), (26, h - 26), (w - 26, h - 26)):
        diamond(fr, (cx, cy2), 5)
    paint(img, gradient_v(size, [(0, hexc("f0d590")), (1, hexc("b08840"))]), fr.mask())
    img.putalpha(smoky_edge_alpha(size, 6, 30, STYLE["name"] + "-banner-edge"))
    return img


def logo_40():
    return crest(40, 1)


# ================================================================ catalogue

# What each button's "paint" in the buttons' table names: the painter, called with the button's
# row, the look of one of its pictures and the rest of its "paint".
PAINTERS = {
    "launcher_button": lambda b, look, label: launcher_button(STYLE["buttons"][label], b["size"][0], look),
    "window_glyph": lambda b, look, kind: window_glyph(kind, look),
    "toolbar_glyph": lambda b, look, kind: toolbar_glyph(kind, look),
    "frame_button": lambda b, look, kind: frame_button(kind, look),
    "logo_40": lambda b, look: logo_40(),
}


def catalogue():
    """(id, width, height, mode, purpose, painter) for every image, in id order."""
    items = [
        (153, 1304, 832, "RGBA", "launcher background", launcher_background),
        (152, 128, 128, "RGBA", "crest emblem (not loaded by the program)", emblem_128),
        (183, 954, 498, "RGBA", "title banner (not loaded by the program)", banner),
    ]
    table = buttons.load()
    for part, rows in (("launcher", table.launcher), ("toolbar", table.toolbar)):
        for b in rows:
            painter, *args = b["paint"]
            w, h = b["size"]
            for look, rid in b["pictures"].items():
                if len(b["pictures"]) == 1:
                    purpose = "game %s %s" % (part, b["what"])
                else:
                    purpose = "%s button %d %s: %s" % (part, b["id"], b["what"], _look_name(look))
                items.append((rid, w, h, b["format"], purpose, _bind(PAINTERS[painter], b, look, *args)))
    return sorted(items)


def _look_name(look):
    return "pressed and disabled" if look == "pressed" else look


def _bind(fn, *args):
    return lambda: fn(*args)


def save_png(img, path):
    # No pnginfo, so Pillow writes only IHDR, IDAT and IEND (plus nothing time-dependent).
    img.save(path, format="PNG", optimize=True)
    # The pictures travel inside the program: zopflipng (Debian's zopfli) packs them some 10 %
    # smaller, losslessly (it keeps the colours of transparent pixels unless told otherwise). Its
    # result is taken only where it keeps the picture's header: size, bit depth, colour type.
    if shutil.which("zopflipng"):
        packed = path + ".zopfli"
        subprocess.run(["zopflipng", "-y", path, packed], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(path, "rb") as a, open(packed, "rb") as b:
            same_header = a.read(29) == b.read(29)
        if same_header and os.path.getsize(packed) < os.path.getsize(path):
            os.replace(packed, path)
        else:
            os.remove(packed)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="resource folder to write into (default: res/, or the brand's art folder)")
    ap.add_argument("--brand", help="a brand folder whose art_style and id make the art")
    ap.add_argument("--only", type=int, action="append", help="render only these ids (no icon, no catalogue)")
    ap.add_argument("--icon-only", action="store_true", help="write only the program's icon")
    args = ap.parse_args(argv)
    out = args.out or os.path.join(REPO, "res")
    if args.brand:
        with open(os.path.join(args.brand, "brand.json"), encoding="utf-8") as f:
            brand = json.load(f)
        STYLE.update(brand.get("art_style", {}))
        STYLE["name"] = brand["id"]
        out = args.out or os.path.normpath(os.path.join(args.brand, brand.get("art", "art")))
    args.out = out
    if args.icon_only:
        write_icon(os.path.join(args.out, "icon"))
        return 0
    png_dir = os.path.join(args.out, "png")
    os.makedirs(png_dir, exist_ok=True)
    lines = []
    for rid, w, h, mode, purpose, painter in catalogue():
        lines.append("%d %d %d %s %s" % (rid, w, h, mode, purpose))
        if args.only and rid not in args.only:
            continue
        img = painter()
        if img.size != (w, h):
            raise SystemExit("image %d came out %dx%d, expected %dx%d" % (rid, img.size[0], img.size[1], w, h))
        img = clean_transparent(turn_hue(img.convert("RGBA"))) if mode == "RGBA" else flatten(turn_hue(img))
        save_png(img, os.path.join(png_dir, "%d.png" % rid))
    if args.only:
        return 0
    write_icon(os.path.join(args.out, "icon"))
    with open(os.path.join(png_dir, "catalogue.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return 0


ICON_SIZES = (16, 32, 48, 256)
# Frames up to this size are classic BMP ones, which every resource compiler and Windows version
# reads; the large one is stored as PNG, as Windows' own large icons are, or it alone would take
# a quarter of a megabyte.
ICON_BMP_MAX = 48


def icon_image(n):
    # The smallest size drops the crescent and the keyline, which would only blur the V.
    return crest(n, 0 if n < 32 else 1)


def write_icon(icon_dir):
    os.makedirs(icon_dir, exist_ok=True)
    frames = {n: clean_transparent(turn_hue(icon_image(n))) for n in ICON_SIZES}
    # Each frame's image data as the file holds it: a BMP one as Pillow writes it alone (the
    # directory entry, 16 bytes after the 6-byte header, points at it), a PNG one packed as the
    # program's pictures are.
    blobs = []
    for n in ICON_SIZES:
        if n <= ICON_BMP_MAX:
            one = io.BytesIO()
            frames[n].save(one, format="ICO", sizes=[(n, n)], bitmap_format="bmp")
            data = one.getvalue()
            size, offset = struct.unpack("<II", data[14:22])
            blobs.append((n, 32, data[offset:offset + size]))
        else:
            path = os.path.join(icon_dir, "%s-%d.png" % (STYLE["name"], n))
            save_png(frames[n], path)
            with open(path, "rb") as f:
                blobs.append((n, 32, f.read()))
            os.remove(path)
    header = struct.pack("<HHH", 0, 1, len(blobs))
    offset = len(header) + 16 * len(blobs)
    entries, body = b"", b""
    for n, bits, data in blobs:
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    with open(os.path.join(icon_dir, STYLE["name"] + ".ico"), "wb") as f:
        f.write(header + entries + body)
    save_png(frames[48], os.path.join(icon_dir, STYLE["name"] + "-48.png"))
    save_png(frames[256], os.path.join(icon_dir, STYLE["name"] + "-256.png"))


def turn_hue(img):
    """The picture with every colour's hue turned by the style's degrees (none by default)."""
    turn = int(round(STYLE["hue"] * 256 / 360.0)) % 256
    if not turn:
        return img
    alpha = img.getchannel("A") if img.mode == "RGBA" else None
    h, s_, v = img.convert("RGB").convert("HSV").split()
    h = h.point(lambda x: (x + turn) % 256)
    turned = Image.merge("HSV", (h, s_, v)).convert("RGB")
    if alpha is not None:
        turned = turned.convert("RGBA")
        turned.putalpha(alpha)
    return turned


def flatten(img):
    """An opaque RGB image: the RGBA art laid on the black toolbar ground."""
    if img.mode == "RGB":
        return img
    ground = Image.new("RGBA", img.size, (0, 0, 0, 255))
    ground.alpha_composite(img.convert("RGBA"))
    return ground.convert("RGB")


if __name__ == "__main__":
    sys.exit(main())
