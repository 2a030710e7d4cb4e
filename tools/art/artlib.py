"""Drawing helpers shared by the art generator and its preview.

Everything here is deterministic: randomness comes only from explicitly seeded
`random.Random` objects, and no helper looks at the clock or the environment.
"""
import os
import random
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageOps
except ImportError:  # pragma: no cover - depends on the machine's Python set-up
    # A pyenv or venv python3 often shadows the system one, which is where the
    # Debian python3-pil package lives.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

SS = 4  # supersampling factor for vector shapes

NOTO = "/usr/share/fonts/opentype/noto/"
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
# Collection index 2 is the Simplified Chinese face in the Noto CJK collections.
SERIF_BOLD = (NOTO + "NotoSerifCJK-Bold.ttc", 2)
SERIF_REG = (NOTO + "NotoSerifCJK-Regular.ttc", 2)
SANS_BOLD = (NOTO + "NotoSansCJK-Bold.ttc", 2)
SANS_REG = (NOTO + "NotoSansCJK-Regular.ttc", 2)

_font_cache = {}


def font(face, size):
    key = (face, size)
    if key not in _font_cache:
        path, index = face
        _font_cache[key] = ImageFont.truetype(path, size, index=index)
    return _font_cache[key]


# ---------------------------------------------------------------- colours

def hexc(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


def mix(c1, c2, t):
    c1 = tuple(c1) + (255,) * (4 - len(c1))
    c2 = tuple(c2) + (255,) * (4 - len(c2))
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def ramp(stops, t):
    """Colour at t in [0,1] along a list of (position, colour) stops."""
    if t <= stops[0][0]:
        return tuple(stops[0][1]) + (255,) * (4 - len(stops[0][1]))
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, 0 if p1 == p0 else (t - p0) / (p1 - p0))
    return tuple(stops[-1][1]) + (255,) * (4 - len(stops[-1][1]))


def colorize(mask, stops):
    """Map an L image through a colour ramp (256-entry lookup per channel)."""
    table = [ramp(stops, v / 255.0) for v in range(256)]
    chans = [mask.point([table[v][i] for v in range(256)]) for i in range(4)]
    return Image.merge("RGBA", chans)


def scale_alpha(mask, factor):
    return mask.point([min(255, int(round(v * factor))) for v in range(256)])


def curve(mask, lo, hi):
    """Smoothstep the L values between lo and hi to 0..255."""
    lut = []
    for v in range(256):
        t = 0.0 if v <= lo else 1.0 if v >= hi else (v - lo) / float(hi - lo)
        lut.append(int(round(255 * t * t * (3 - 2 * t))))
    return mask.point(lut)


def fill(size, color, mask=None):
    """A layer of one colour, shaped by an optional L mask."""
    layer = Image.new("RGBA", size, tuple(color[:3]) + (0,))
    a = color[3] if len(color) > 3 else 255
    if mask is None:
        alpha = Image.new("L", size, a)
    else:
        alpha = scale_alpha(mask, a / 255.0) if a != 255 else mask
    layer.putalpha(alpha)
    return layer


def paint(base, src, mask=None):
    """Composite src (RGBA) over base in place; mask further limits src's alpha."""
    if mask is not None:
        src = src.copy()
        src.putalpha(ImageChops.multiply(src.getchannel("A"), mask))
    base.alpha_composite(src)
    return base


def gradient_v(size, stops):
    w, h = size
    col = Image.new("RGBA", (1, h))
    col.putdata([ramp(stops, (y + 0.5) / h) for y in range(h)])
    return col.resize((w, h), Image.NEAREST)


def gradient_h(size, stops):
    w, h = size
    row = Image.new("RGBA", (w, 1))
    row.putdata([ramp(stops, (x + 0.5) / w) for x in range(w)])
    return row.resize((w, h), Image.NEAREST)


_disc = None


def _unit_disc():
    """256x256 L image: 0 at the centre rising to 255 at distance 128 and beyond."""
    global _disc
    if _disc is None:
        data = []
        for y in range(256):
            for x in range(256):
                d = ((x - 127.5) ** 2 + (y - 127.5) ** 2) ** 0.5
                data.append(min(255, int(d * 255 / 128.0)))
        _disc = Image.new("L", (256, 256))
        _disc.putdata(data)
    return _disc


def radial(size, center, radius, stops, squash=1.0):
    """Colour ramp by distance from center (0 at center, 1 at radius)."""
    rx, ry = radius, radius * squash
    box_w, box_h = max(2, int(round(2 * rx))), max(2, int(round(2 * ry)))
    g = _unit_disc().resize((box_w, box_h), Image.BILINEAR)
    t = Image.new("L", size, 255)
    t.paste(g, (int(round(center[0] - rx)), int(round(center[1] - ry))))
    return colorize(t, stops)


def blur(img, r):
    return img.filter(ImageFilter.GaussianBlur(r))


def glow(mask, color, radius, strength=1.0):
    m = blur(mask, radius)
    if strength != 1.0:
        m = scale_alpha(m, strength)
    return fill(mask.size, color, m)


# ---------------------------------------------------------------- noise

def value_noise(size, cell, rng):
    w, h = size
    cx, cy = (cell, cell) if isinstance(cell, (int, float)) else cell
    cx, cy = max(1, int(cx)), max(1, int(cy))
    gw, gh = w // cx + 4, h // cy + 4
    small = Image.frombytes("L", (gw, gh), rng.randbytes(gw * gh))
    big = small.resize((gw * cx, gh * cy), Image.BICUBIC)
    return big.crop((cx, cy, cx + w, cy + h))


def fractal(size, cell, rng, octaves=4, gain=0.5):
    cx, cy = (cell, cell) if isinstance(cell, (int, float)) else cell
    acc = value_noise(size, (cx, cy), rng)
    total, wgt = 1.0, 1.0
    for _ in range(octaves - 1):
        cx, cy, wgt = cx / 2.0, cy / 2.0, wgt * gain
        n = value_noise(size, (max(1, cx), max(1, cy)), rng)
        acc = Image.blend(acc, n, wgt / (total + wgt))
        total += wgt
    return ImageOps.autocontrast(acc, cutoff=1)


# ---------------------------------------------------------------- vector pen

class Pen:
    """Draws on an L mask at SS times the target size, in target pixel units."""

    def __init__(self, w, h, ss=SS):
        self.ss = ss
        self.w, self.h = w, h
        self.img = Image.new("L", (int(round(w * ss)), int(round(h * ss))), 0)
        self.d = ImageDraw.Draw(self.img)

    def _p(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def _box(self, box):
        s = self.ss
        x0, y0, x1, y1 = box
        return [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1]

    def poly(self, pts, v=255):
        s = self.ss
        self.d.polygon([(x * s - 0.5, y * s - 0.5) for x, y in pts], fill=v)

    def line(self, pts, width, v=255, joint="curve"):
        self.d.line(self._p(pts), fill=v, width=max(1, int(round(width * self.ss))), joint=joint)

    def rect(self, box, v=255):
        self.d.rectangle(self._box(box), fill=v)

    def rrect(self, box, r, v=255, outline=None, width=0):
        if outline is None:
            self.d.rounded_rectangle(self._box(box), radius=r * self.ss, fill=v)
        else:
            self.d.rounded_rectangle(self._box(box), radius=r * self.ss, outline=outline,
                                     width=max(1, int(round(width * self.ss))))

    def ellipse(self, box, v=255, outline=None, width=0):
        if outline is None:
            self.d.ellipse(self._box(box), fill=v)
        else:
            self.d.ellipse(self._box(box), outline=outline, width=max(1, int(round(width * self.ss))))

    def circle(self, c, r, v=255):
        self.ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), v)

    def ring(self, c, r, width, v=255):
        self.ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), outline=v, width=width)

    def arc(self, c, r, start, end, width, v=255):
        box = self._box((c[0] - r, c[1] - r, c[0] + r, c[1] + r))
        self.d.arc(box, start, end, fill=v, width=max(1, int(round(width * self.ss))))

    def mask(self):
        """The target-size mask."""
        if self.ss == 1:
            return self.img.copy()
        return self.img.resize((int(round(self.w)), int(round(self.h))), Image.LANCZOS)


def bezier(p0, p1, p2, n=24):
    pts = []
    for i in range(n + 1):
        t = i / float(n)
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return pts


def cubic(p0, p1, p2, p3, n=32):
    pts = []
    for i in range(n + 1):
        t = i / float(n)
        a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
        pts.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                    a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return pts


# ---------------------------------------------------------------- text

def text_mask(text, face, size, tracking=0.0, ss=1):
    """Mask of a line of text, tight to its ink, with per-letter tracking.

    Returns (mask, (dx, dy)) where (dx, dy) is the ink's offset from the pen origin
    at the target scale; ss renders larger and shrinks for the large display type.
    """
    f = font(face, int(round(size * ss)))
    advances = []
    x = 0.0
    for ch in text:
        advances.append(x)
        x += f.getlength(ch) + tracking * ss
    asc, desc = f.getmetrics()
    w = int(x + size * ss) + 4
    h = asc + desc + 4
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    if tracking == 0:
        d.text((2, 2), text, font=f, fill=255)
    else:
        for ch, ax in zip(text, advances):
            d.text((2 + ax, 2), ch, font=f, fill=255)
    bbox = img.getbbox()
    if bbox is None:
        return Image.new("L", (1, 1), 0), (0, 0)
    img = img.crop(bbox)
    if ss != 1:
        img = img.resize((max(1, int(round(img.width / ss))), max(1, int(round(img.height / ss)))), Image.LANCZOS)
    return img, ((bbox[0] - 2) / ss, (bbox[1] - 2) / ss)


def place(canvas_size, mask, pos):
    """An L mask of canvas_size with mask pasted at integer pos."""
    out = Image.new("L", canvas_size, 0)
    out.paste(mask, (int(round(pos[0])), int(round(pos[1]))))
    return out


def clean_transparent(img):
    """Zero the colour of fully transparent pixels, so hidden noise costs no bytes."""
    if img.mode != "RGBA":
        return img
    a = img.getchannel("A")
    keep = a.point([0] + [255] * 255)
    black = Image.new("RGBA", img.size, (0, 0, 0, 0))
    return Image.composite(img, black, keep)


def seeded(name):
    """A random generator whose seed is derived from a fixed name."""
    seed = 0
    for ch in name:
        seed = (seed * 131 + ord(ch)) % (2 ** 32)
    return random.Random(seed)
