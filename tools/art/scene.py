"""The Velmora night scene: sky, blood moon haze, ruined castle, mountains, mist.

Used by the launcher background and by the banner, at different sizes.
"""
from artlib import (Image, ImageChops, ImageDraw, Pen, blur, cubic, curve, fill, fractal, gradient_v, hexc, paint,
                    radial, scale_alpha, seeded)

SKY = [(0.0, hexc("07060d")), (0.30, hexc("120b1e")), (0.55, hexc("24102a")),
       (0.70, hexc("4a1426")), (0.80, hexc("2a0e1a")), (1.0, hexc("080609"))]


def ridge(rng, x0, x1, base, amp, rough=0.55, steps=9):
    """Midpoint-displaced mountain ridge as a list of (x, y) points."""
    n = 2 ** steps
    ys = [0.0] * (n + 1)
    ys[0] = rng.uniform(-1, 1)
    ys[n] = rng.uniform(-1, 1)
    step, scale = n, 1.0
    while step > 1:
        half = step // 2
        for i in range(half, n, step):
            ys[i] = (ys[i - half] + ys[i + half]) / 2 + rng.uniform(-1, 1) * scale
        step, scale = half, scale * rough
    return [(x0 + (x1 - x0) * i / n, base - amp * ys[i]) for i in range(n + 1)]


def peaks(rng, x0, x1, base, amp, count, jag=0.5):
    """A range of distinct peaks with a jagged midpoint-displaced surface."""
    tops = [(rng.uniform(x0, x1), amp * rng.uniform(0.35, 1.0), (x1 - x0) / count * rng.uniform(0.5, 1.1))
            for _ in range(count)]
    noise = ridge(rng, x0, x1, 0.0, amp * 0.14, jag, 9)
    pts = []
    for x, ny in noise:
        hgt = 0.0
        for px, ph, pw in tops:
            t = 1.0 - abs(x - px) / pw
            if t > 0:
                hgt = max(hgt, ph * t ** 1.3)
        pts.append((x, base - hgt + ny))
    return pts


def silhouette(size, pts, bottom):
    w, h = size
    pen = Pen(w, h, 2)
    pen.poly(pts + [(pts[-1][0], bottom), (pts[0][0], bottom)])
    return pen.mask()


def castle(pen, x, base, s, windows):
    """A gothic castle silhouette standing on `base`, scaled by s; records lit windows."""
    def tower(cx, top, half, spire, roof_w=None):
        roof_w = roof_w or half * 1.35
        pen.rect((cx - half, top, cx + half, base))
        pen.poly([(cx - roof_w, top + 2 * s), (cx, top - spire), (cx + roof_w, top + 2 * s)])
        # a thin finial above the spire
        pen.rect((cx - 0.8 * s, top - spire - 9 * s, cx + 0.8 * s, top - spire + 2 * s))

    def crenels(x0, x1, top, merlon=6, gap=5):
        cx = x0
        pen.rect((x0, top, x1, base))
        while cx + merlon <= x1:
            pen.rect((cx, top - 5 * s, cx + merlon * s, top))
            cx += (merlon + gap) * s

    # curtain walls
    crenels(x - 120 * s, x + 130 * s, base - 70 * s)
    crenels(x - 60 * s, x + 70 * s, base - 118 * s)
    # great hall with a steep roof
    pen.rect((x - 55 * s, base - 150 * s, x + 45 * s, base))
    pen.poly([(x - 62 * s, base - 148 * s), (x - 5 * s, base - 205 * s), (x + 52 * s, base - 148 * s)])
    # towers: the keep is tallest, slender side towers flank it
    tower(x + 12 * s, base - 262 * s, 17 * s, 78 * s)
    tower(x - 78 * s, base - 160 * s, 13 * s, 52 * s)
    tower(x + 82 * s, base - 180 * s, 14 * s, 60 * s)
    tower(x - 128 * s, base - 100 * s, 10 * s, 36 * s)
    tower(x + 135 * s, base - 110 * s, 10 * s, 40 * s)
    tower(x - 30 * s, base - 196 * s, 8 * s, 44 * s)
    # flying buttress arcs between keep and right tower
    for wx, wy in [(12, -236), (12, -212), (-78, -140), (82, -158), (82, -132), (-5, -170),
                   (-30, -176), (-128, -84), (135, -92), (-40, -105), (30, -100), (-100, -52),
                   (60, -48)]:
        windows.append((x + wx * s, base + wy * s))


def tree(pen, rng, x, y, length, angle, width, depth):
    import math
    if depth == 0 or length < 2:
        return
    x2 = x + math.cos(angle) * length
    y2 = y - math.sin(angle) * length
    pen.line([(x, y), (x2, y2)], width)
    branches = 2 if depth > 2 else rng.choice([1, 2, 2, 3])
    for _ in range(branches):
        tree(pen, rng, x2, y2, length * rng.uniform(0.62, 0.78),
             angle + rng.uniform(-0.75, 0.75), max(0.6, width * 0.68), depth - 1)


def paint_scene(size, moon, castle_at, seed, castle_scale=1.0, trees=()):
    """The scene as an opaque RGBA image; moon=(cx, cy, r), castle_at=(x, base)."""
    w, h = size
    rng = seeded(seed)
    img = gradient_v(size, SKY)
    mx, my, mr = moon

    # distant haze around the moon, then a crimson band near the horizon
    paint(img, radial(size, (mx, my), mr * 5.5, [(0, hexc("a07a96", 120)), (0.35, hexc("5a2a4a", 60)),
                                                  (1, hexc("000000", 0))]))
    paint(img, radial(size, (w * 0.6, h * 0.62), w * 0.7,
                      [(0, hexc("b02636", 150)), (0.45, hexc("6a1226", 80)), (1, hexc("000000", 0))], squash=0.32))

    # stars, fewer near the moon's glare
    stars = Image.new("L", size, 0)
    sd = ImageDraw.Draw(stars)
    for _ in range(int(w * h / 2600)):
        sx, sy = rng.uniform(0, w), rng.uniform(0, h * 0.62)
        d2 = (sx - mx) ** 2 + (sy - my) ** 2
        if d2 < (mr * 1.6) ** 2:
            continue
        v = int(rng.uniform(40, 200) * min(1.0, d2 / (mr * 4.0) ** 2 + 0.25))
        sd.point((sx, sy), fill=v)
        if v > 170:
            sd.point((sx + 1, sy), fill=v // 3)
            sd.point((sx, sy + 1), fill=v // 3)
    paint(img, fill(size, hexc("e6dcff"), stars))

    # moon: pale disc with a soft corona and mottled maria
    pen = Pen(w, h, 4)
    pen.circle((mx, my), mr)
    disc = pen.mask()
    paint(img, fill(size, hexc("f4d9c4", 140), blur(disc, mr * 0.18)))
    paint(img, fill(size, hexc("ff9a7a", 70), blur(disc, mr * 0.5)))
    face = radial(size, (mx - mr * 0.25, my - mr * 0.3), mr * 1.5,
                  [(0, hexc("fff6e6")), (0.6, hexc("eedcc6")), (1, hexc("c79c8c"))])
    maria = fractal(size, mr * 0.55, rng, octaves=4)
    maria = curve(maria, 120, 200)
    face = Image.alpha_composite(face, fill(size, hexc("a88478", 110), maria))
    paint(img, face, disc)

    # clouds drifting across the moon and the upper sky
    cl = fractal(size, (w * 0.22, h * 0.06), rng, octaves=5)
    band = gradient_v(size, [(0, hexc("000000", 0)), (0.12, hexc("ffffff", 140)), (0.3, hexc("ffffff", 255)),
                             (0.5, hexc("ffffff", 120)), (0.6, hexc("000000", 0)), (1, hexc("000000", 0))])
    clm = ImageChops.multiply(curve(cl, 130, 215), band.getchannel("A"))
    lit = radial(size, (mx, my), mr * 3.2, [(0, hexc("c8a4b4")), (0.5, hexc("5a3a56")), (1, hexc("1a1224"))])
    lit.putalpha(scale_alpha(clm, 0.85))
    paint(img, lit)

    # three mountain ranges, fading into mist with distance
    ranges = [(h * 0.64, h * 0.20, hexc("1e1026"), 0.62), (h * 0.74, h * 0.12, hexc("150b19"), 0.6),
              (h * 0.86, h * 0.07, hexc("0b070d"), 0.55)]
    for base, amp, col, rough in ranges:
        pts = peaks(rng, -10, w + 10, base, amp, 7, rough)
        m = silhouette(size, pts, h + 2)
        paint(img, fill(size, col, m))
        paint(img, fill(size, hexc("c08a9a", 55), ImageChops.subtract(m, m.transform(size, Image.AFFINE, (1, 0, 0, 0, 1, -2)))))
        mist = fractal(size, (w * 0.18, h * 0.03), rng, octaves=4)
        fade = gradient_v(size, [(0, hexc("000000", 0)), (max(0, base / h - 0.06), hexc("000000", 0)),
                                 (base / h + 0.02, hexc("ffffff", 150)), (min(1, base / h + 0.12), hexc("000000", 0)),
                                 (1, hexc("000000", 0))])
        mm = ImageChops.multiply(curve(mist, 90, 230), fade.getchannel("A"))
        paint(img, fill(size, hexc("6a4a6e", 120), mm))

    # the castle on its crag, lit windows glowing
    cx, cbase = castle_at
    s = castle_scale
    pen = Pen(w, h, 2)
    top = ridge(rng, cx - 420 * s, cx + 420 * s, cbase, 14 * s, 0.68, 8)
    crag = []
    for x, y in top:
        d = max(0.0, abs(x - cx) - 95 * s) / (300.0 * s)
        crag.append((x, y + 430 * s * d ** 1.8))
    pen.poly(crag + [(cx + 420 * s, h + 2), (cx - 420 * s, h + 2)])
    rock_pen = Pen(w, h, 2)
    rock_pen.poly(crag + [(cx + 420 * s, h + 2), (cx - 420 * s, h + 2)])
    windows = []
    castle(pen, cx, cbase + 40 * s, s, windows)
    cm = pen.mask()
    paint(img, fill(size, hexc("f0b0a0", 70), blur(cm, 3 * s)))  # moonlit rim
    paint(img, fill(size, hexc("08050a"), cm))
    # weathered rock: faint moonlit streaks on the crag, strongest near its crown
    rock = curve(fractal(size, (44 * s, 8 * s), rng, octaves=4), 150, 235)
    crown = gradient_v(size, [(0, hexc("ffffff")), (cbase / h, hexc("ffffff")), (min(1, cbase / h + 0.22), hexc("000000", 0)),
                              (1, hexc("000000", 0))])
    paint(img, fill(size, hexc("3a2838", 80), ImageChops.multiply(rock, crown.getchannel("A"))), rock_pen.mask())
    wl = Image.new("L", size, 0)
    wd = ImageDraw.Draw(wl)
    for wx, wy in windows:
        wd.rectangle([wx - 1.2 * s, wy - 3 * s, wx + 1.2 * s, wy + 2 * s], fill=255)
    # lanterns along the road winding down from the gate
    road = cubic((cx - 20 * s, cbase + 40 * s), (cx - 150 * s, cbase + 70 * s), (cx + 40 * s, cbase + 150 * s),
                 (cx - 200 * s, cbase + 230 * s), 7)
    for lx, ly in road[1:]:
        if ly < h - 4:
            wd.ellipse([lx - 1.3 * s, ly - 1.3 * s, lx + 1.3 * s, ly + 1.3 * s], fill=230)
    paint(img, fill(size, hexc("ff8a3a", 200), blur(wl, 5 * s)))
    paint(img, fill(size, hexc("ffd080"), wl))

    # bare trees in the foreground
    for tx, ty, tl, tw in trees:
        pen = Pen(w, h, 2)
        tree(pen, rng, tx, ty, tl, 1.5708 + rng.uniform(-0.12, 0.12), tw, 8)
        paint(img, fill(size, hexc("050306"), pen.mask()))

    # ground mist in front of everything
    mist = fractal(size, (w * 0.3, h * 0.05), rng, octaves=5)
    fade = gradient_v(size, [(0, hexc("000000", 0)), (0.68, hexc("000000", 0)), (0.86, hexc("ffffff", 220)),
                             (1, hexc("ffffff", 140))])
    paint(img, fill(size, hexc("5e4860", 170), ImageChops.multiply(curve(mist, 70, 220), fade.getchannel("A"))))

    # embers rising from the valley
    em = Image.new("L", size, 0)
    ed = ImageDraw.Draw(em)
    for _ in range(int(w * h / 14000)):
        ex, ey = rng.uniform(0, w), h - (h * 0.6) * rng.random() ** 1.6
        r = rng.choice([0.6, 0.8, 1.0, 1.0, 1.4, 2.0])
        ed.ellipse([ex - r, ey - r, ex + r, ey + r], fill=int(rng.uniform(90, 255)))
    paint(img, fill(size, hexc("ff6a20", 200), blur(em, 3)))
    paint(img, fill(size, hexc("ffc070", 230), em))

    # vignette keeps the eye on the centre
    paint(img, radial(size, (w / 2, h / 2), max(w, h) * 0.75,
                      [(0, hexc("000000", 0)), (0.6, hexc("000000", 20)), (1, hexc("000000", 200))], squash=0.75))
    return img
