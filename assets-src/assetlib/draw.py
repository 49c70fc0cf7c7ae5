"""A small vector-ish painter over Pillow for the game's flat art style: shapes filled
with a base colour, a lighter top band and a darker bottom band, and a dark outline.
Everything is drawn at SS times the final size and scaled down once, for smooth edges."""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 2
INK = (22, 24, 30, 255)
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_CONDENSED = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"


def rgb(value, alpha=255):
    if isinstance(value, tuple):
        return value if len(value) == 4 else (*value, alpha)
    value = value.lstrip("#")
    return (int(value[0:2], 16), int(value[2:4], 16), int(value[4:6], 16), alpha)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def lighter(c, t):
    c = rgb(c)
    return mix(c, (255, 255, 255, c[3]), t)


def darker(c, t):
    c = rgb(c)
    return mix(c, (0, 0, 0, c[3]), t)


def with_alpha(c, a):
    c = rgb(c)
    return (c[0], c[1], c[2], a)


_fonts = {}


def font(size, path=FONT_BOLD):
    key = (path, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


class Art:
    """A picture of w x h final pixels; coordinates are final pixels, y downwards."""

    def __init__(self, w, h, ss=SS, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.im = Image.new("RGBA", (w * ss, h * ss), rgb(background))
        self.d = ImageDraw.Draw(self.im)
        self.lw = 3  # outline width in final pixels

    # ---- internals ---------------------------------------------------------------
    def _pts(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def _mask(self, kind, geom, radius=0):
        """Mask of the shape in a box around it: (mask, (x0, y0))."""
        s = self.ss
        if kind == "poly":
            pts = self._pts(geom)
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
        else:
            x0, y0, x1, y1 = (v * s for v in geom)
        bx0, by0 = int(math.floor(x0)) - 1, int(math.floor(y0)) - 1
        bw, bh = int(math.ceil(x1)) - bx0 + 2, int(math.ceil(y1)) - by0 + 2
        mask = Image.new("L", (max(bw, 1), max(bh, 1)), 0)
        md = ImageDraw.Draw(mask)
        if kind == "poly":
            md.polygon([(x - bx0, y - by0) for x, y in pts], fill=255)
        elif kind == "rect":
            box = (x0 - bx0, y0 - by0, x1 - bx0, y1 - by0)
            if radius > 0:
                md.rounded_rectangle(box, radius=radius * s, fill=255)
            else:
                md.rectangle(box, fill=255)
        elif kind == "ellipse":
            md.ellipse((x0 - bx0, y0 - by0, x1 - bx0, y1 - by0), fill=255)
        return mask, (bx0, by0)

    def _paint(self, mask, origin, fill, light, dark, vertical=True):
        fill = rgb(fill)
        w, h = mask.size
        n = h if vertical else w
        top, bottom = lighter(fill, light), darker(fill, dark)
        column = Image.new("RGBA", (1, n) if vertical else (n, 1))
        px = column.load()
        for i in range(n):
            t = i / max(n - 1, 1)
            if t < 0.32:
                c = mix(top, fill, t / 0.32)
            elif t > 0.7:
                c = mix(fill, bottom, (t - 0.7) / 0.3)
            else:
                c = fill
            px[(0, i) if vertical else (i, 0)] = c
        layer = column.resize((w, h), Image.NEAREST)
        self.im.paste(layer, origin, mask)

    # ---- shapes --------------------------------------------------------------------
    def poly(self, pts, fill, ink=INK, lw=None, light=0.28, dark=0.25, vertical=True):
        mask, origin = self._mask("poly", pts)
        self._paint(mask, origin, fill, light, dark, vertical)
        if ink is not None:
            p = self._pts(pts)
            self.d.line(p + [p[0], p[1]], fill=rgb(ink), width=int((lw or self.lw) * self.ss),
                        joint="curve")

    def rect(self, x0, y0, x1, y1, fill, r=0, ink=INK, lw=None, light=0.28, dark=0.25, vertical=True):
        mask, origin = self._mask("rect", (x0, y0, x1, y1), r)
        self._paint(mask, origin, fill, light, dark, vertical)
        if ink is not None:
            s = self.ss
            self.d.rounded_rectangle((x0 * s, y0 * s, x1 * s, y1 * s), radius=r * s,
                                     outline=rgb(ink), width=int((lw or self.lw) * s))

    def ellipse(self, x0, y0, x1, y1, fill, ink=INK, lw=None, light=0.28, dark=0.25):
        mask, origin = self._mask("ellipse", (x0, y0, x1, y1))
        self._paint(mask, origin, fill, light, dark)
        if ink is not None:
            s = self.ss
            self.d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), outline=rgb(ink), width=int((lw or self.lw) * s))

    def outline_ellipse(self, x0, y0, x1, y1, ink=INK, lw=None):
        s = self.ss
        self.d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), outline=rgb(ink), width=int((lw or self.lw) * s))

    def circle(self, cx, cy, r, fill, **kw):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, **kw)

    def flat_poly(self, pts, fill):
        self.d.polygon(self._pts(pts), fill=rgb(fill))

    def flat_rect(self, x0, y0, x1, y1, fill, r=0):
        s = self.ss
        self.d.rounded_rectangle((x0 * s, y0 * s, x1 * s, y1 * s), radius=r * s, fill=rgb(fill))

    def flat_ellipse(self, x0, y0, x1, y1, fill):
        s = self.ss
        self.d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), fill=rgb(fill))

    def line(self, pts, color, width):
        self.d.line(self._pts(pts), fill=rgb(color), width=max(1, int(width * self.ss)), joint="curve")

    def stroke(self, pts, width, color, ink=INK, lw=None):
        """A tube along a path: an ink line with a narrower coloured line inside."""
        lw = self.lw if lw is None else lw
        if ink is not None:
            self.line(pts, ink, width + 2 * lw)
            for x, y in (pts[0], pts[-1]):
                r = (width + 2 * lw) / 2
                self.flat_ellipse(x - r, y - r, x + r, y + r, ink)
        self.line(pts, color, width)
        for x, y in (pts[0], pts[-1]):
            r = width / 2
            self.flat_ellipse(x - r, y - r, x + r, y + r, color)

    def ring(self, cx, cy, r, width, color, ink=INK):
        s = self.ss
        lw = self.lw
        if ink is not None:
            self.d.ellipse(((cx - r - width / 2 - lw) * s, (cy - r - width / 2 - lw) * s,
                            (cx + r + width / 2 + lw) * s, (cy + r + width / 2 + lw) * s),
                           outline=rgb(ink), width=int((width + 2 * lw) * s))
        self.d.ellipse(((cx - r - width / 2) * s, (cy - r - width / 2) * s,
                        (cx + r + width / 2) * s, (cy + r + width / 2) * s),
                       outline=rgb(color), width=int(width * s))

    def cut(self, kind, geom, r=0):
        """Makes the shape transparent (holes in parts)."""
        mask, origin = self._mask(kind, geom, r)
        hole = Image.new("RGBA", mask.size, (0, 0, 0, 0))
        self.im.paste(hole, origin, mask)

    def text(self, x, y, s, size, fill, anchor="mm", stroke=0, stroke_fill=INK, path=FONT_BOLD):
        self.d.text((x * self.ss, y * self.ss), s, font=font(size * self.ss, path), anchor=anchor,
                    fill=rgb(fill), stroke_width=int(stroke * self.ss), stroke_fill=rgb(stroke_fill))

    def text_width(self, s, size, path=FONT_BOLD):
        return font(size * self.ss, path).getlength(s) / self.ss

    # ---- layers --------------------------------------------------------------------
    def layer(self):
        other = Art(self.w, self.h, self.ss)
        other.lw = self.lw
        return other

    def composite(self, other, clip=None):
        """Draws another Art of the same size on top; clip: ('ellipse'|'rect'|'poly', geom)
        keeps only the part inside that shape."""
        im = other.im
        if clip is not None:
            kind, geom = clip[0], clip[1]
            mask, (bx, by) = self._mask(kind, geom, clip[2] if len(clip) > 2 else 0)
            full = Image.new("L", im.size, 0)
            full.paste(mask, (bx, by))
            alpha = ImageChops.multiply(im.getchannel("A"), full)
            im = im.copy()
            im.putalpha(alpha)
        self.im.alpha_composite(im)

    def blur_glow(self, kind, geom, color, radius):
        """A soft glow (blurred shape) composited on top."""
        glow = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        gd = ImageDraw.Draw(glow)
        s = self.ss
        if kind == "ellipse":
            gd.ellipse(tuple(v * s for v in geom), fill=rgb(color))
        elif kind == "poly":
            gd.polygon(self._pts(geom), fill=rgb(color))
        glow = glow.filter(ImageFilter.GaussianBlur(radius * s))
        self.im.alpha_composite(glow)

    def image(self):
        if self.ss == 1:
            return self.im.copy()
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def crop_to_content(image, pad=2):
    """Trims fully transparent borders (keeps `pad` pixels)."""
    box = image.getchannel("A").getbbox()
    if box is None:
        return image
    x0, y0, x1, y1 = box
    x0, y0 = max(0, x0 - pad), max(0, y0 - pad)
    x1, y1 = min(image.width, x1 + pad), min(image.height, y1 + pad)
    return image.crop((x0, y0, x1, y1))


def vertical_gradient(w, h, stops):
    """stops: [(t, colour)] with t from 0 (top) to 1 (bottom)."""
    column = Image.new("RGBA", (1, h))
    px = column.load()
    for y in range(h):
        t = y / max(h - 1, 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                px[0, y] = mix(c0, c1, (t - t0) / max(t1 - t0, 1e-9))
                break
    return column.resize((w, h), Image.NEAREST)
