"""Interface pictures: the range background, buttons, panels, the page dots, the
category cards and banners, the unlock bar's parts and the popup."""
import math

from PIL import Image, ImageDraw, ImageFilter

from assetlib.draw import Art, FONT_CONDENSED, darker, lighter, rgb, vertical_gradient, with_alpha

from . import palette as P


# ----------------------------------------------------------------------- backgrounds
def range_background(w=1600, h=720):
    """The dark indoor range: back wall with panels and lamps, far targets, lanes on the
    floor, and the shooter's counter along the bottom edge."""
    horizon = 430
    im = vertical_gradient(w, h, [(0, "#161c25"), (horizon / h, "#232d3a"),
                                  (horizon / h + 0.001, "#2b3038"), (1, "#101317")])
    d = ImageDraw.Draw(im)
    for x in range(0, w, 160):
        d.rectangle((x, 0, x + 3, horizon), fill=rgb("#141a22"))
        d.rectangle((x + 4, 0, x + 6, horizon), fill=rgb("#2a3543"))
    d.rectangle((0, horizon - 14, w, horizon), fill=rgb("#3a4350"))
    d.rectangle((0, horizon - 14, w, horizon - 11), fill=rgb("#56606e"))

    # lamps and their light cones
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    for k in range(5):
        cx = w * (k + 0.5) / 5
        gd.polygon([(cx - 40, 30), (cx + 40, 30), (cx + 220, horizon), (cx - 220, horizon)],
                   fill=(255, 236, 190, 26))
    glow = glow.filter(ImageFilter.GaussianBlur(18))
    im.alpha_composite(glow)
    for k in range(5):
        cx = w * (k + 0.5) / 5
        d.rounded_rectangle((cx - 60, 14, cx + 60, 32), radius=6, fill=rgb("#3b4452"))
        d.rounded_rectangle((cx - 52, 26, cx + 52, 34), radius=4, fill=rgb("#fff2cf"))

    # far targets on their stands
    for k in range(7):
        cx = int(w * (k + 0.5) / 7)
        top = 250 + (k % 2) * 12
        d.rectangle((cx - 3, top + 110, cx + 3, horizon - 14), fill=rgb("#1b2028"))
        d.rectangle((cx - 46, top, cx + 46, top + 120), fill=rgb("#d9cfb4"), outline=rgb("#15181d"), width=3)
        d.ellipse((cx - 16, top + 12, cx + 16, top + 44), fill=rgb("#2a2d33"))
        d.polygon([(cx - 34, top + 116), (cx - 26, top + 58), (cx + 26, top + 58), (cx + 34, top + 116)],
                  fill=rgb("#2a2d33"))
        for r in (10, 20):
            d.ellipse((cx - r, top + 84 - r, cx + r, top + 84 + r), outline=rgb("#d9cfb4"), width=2)

    # lanes in perspective towards the middle of the wall
    vx, vy = w / 2, horizon - 120
    for k in range(-8, 9):
        x_bottom = w / 2 + k * 210
        t = (horizon - vy) / (h - vy)
        x_top = vx + (x_bottom - vx) * t
        d.line([(x_top, horizon), (x_bottom, h)], fill=rgb("#3a414b"), width=3)
    for y in (480, 545):
        d.line([(0, y), (w, y)], fill=rgb("#232830"), width=2)

    # the counter
    d.rectangle((0, h - 78, w, h), fill=rgb("#3b2e24"))
    d.rectangle((0, h - 78, w, h - 70), fill=rgb("#6b5240"))
    d.rectangle((0, h - 70, w, h - 66), fill=rgb("#2a2019"))

    # vignette
    vig = Image.new("L", (w // 8, h // 8), 0)
    vd = ImageDraw.Draw(vig)
    for k in range(40):
        t = k / 40
        vd.ellipse((-w // 16 * (1 - t) - 10, -h // 16 * (1 - t) - 10,
                    w // 8 + w // 16 * (1 - t) + 10, h // 8 + h // 16 * (1 - t) + 10), fill=int(4 + 4.6 * k))
    vig = vig.resize((w, h), Image.BILINEAR)
    shade = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    shade.putalpha(vig.point(lambda v: max(0, 190 - v)))
    im.alpha_composite(shade)
    return im


def spiral(size=720, rays=24):
    """A soft sunburst (white, tinted by the layouts), behind unlock effects and titles."""
    s = size * 2
    im = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    c = s / 2
    for k in range(rays):
        a0 = 2 * math.pi * k / rays
        a1 = a0 + math.pi / rays
        d.polygon([(c, c), (c + s * math.cos(a0), c + s * math.sin(a0)), (c + s * math.cos(a1), c + s * math.sin(a1))],
                  fill=(255, 255, 255, 150))
    fade = Image.new("L", (s, s), 0)
    fd = ImageDraw.Draw(fade)
    for k in range(60, 0, -1):
        r = c * k / 60
        fd.ellipse((c - r, c - r, c + r, c + r), fill=int(255 * (1 - k / 60) ** 1.2))
    alpha = Image.composite(im.getchannel("A"), Image.new("L", (s, s), 0), fade)
    im.putalpha(alpha)
    return im.resize((size, size), Image.LANCZOS)


def page_dot(selected):
    a = Art(20, 20)
    a.lw = 2
    if selected:
        a.circle(10, 10, 8, P.ACCENT)
    else:
        a.circle(10, 10, 6, P.SLATE)
    return a.image()


# ---------------------------------------------------------------------------- buttons
def button(w, h, text, color, text_size=None, icon=None, disabled=False, pressed=False):
    a = Art(w, h)
    if disabled:
        color = "#5a616b"
    if pressed:
        color = lighter(color, 0.18)
    a.rect(3, 5, w - 3, h - 2, darker(color, 0.45), r=h * 0.3, ink=None)
    a.rect(3, 2, w - 3, h - 7, color, r=h * 0.3, light=0.35, dark=0.2)
    a.line([(h * 0.35, 8), (w - h * 0.35, 8)], with_alpha(lighter(color, 0.5), 160), 2)
    # The text is centred in what the icon leaves free, so a long word shrinks
    # rather than running into the icon.
    left, right = h * 0.25, w - h * 0.25
    if icon:
        r = h * 0.28
        icon(a, h * 0.5, (h - 5) / 2, r, P.TEXT if not disabled else "#9aa0a8")
        left = h * 0.5 + r + 8
    tx = (left + right) / 2
    size = text_size or int(h * 0.36)
    while text and a.text_width(text, size, FONT_CONDENSED) > right - left and size > 10:
        size -= 1
    a.text(tx, (h - 5) / 2, text, size, P.TEXT if not disabled else "#a3a9b0", stroke=2,
           stroke_fill=darker(color, 0.55), path=FONT_CONDENSED)
    return a.image()


def icon_arrow(direction):
    def draw(a, cx, cy, r, color):
        k = 1 if direction == "right" else -1
        a.poly([(cx - k * r, cy - r * 0.9), (cx + k * r, cy), (cx - k * r, cy + r * 0.9)], color, lw=2)
    return draw


def icon_reload(a, cx, cy, r, color):
    s = a.ss
    box = ((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s)
    a.d.arc(box, 40, 330, fill=rgb(color), width=int(r * 0.45 * s))
    a.flat_poly([(cx + r * 0.55, cy - r * 1.05), (cx + r * 1.25, cy - r * 0.1), (cx + r * 0.2, cy - r * 0.05)], color)


def icon_lock(a, cx, cy, r, color):
    a.ring(cx, cy - r * 0.45, r * 0.55, r * 0.28, color, ink=None)
    a.rect(cx - r * 0.85, cy - r * 0.3, cx + r * 0.85, cy + r * 0.85, color, r=3, ink=None)


def round_button(size, color, icon):
    a = Art(size, size)
    # the shadow below the face ends two pixels above the picture's edge
    a.circle(size / 2, size / 2 + 3, size / 2 - 5, darker(color, 0.45), ink=None)
    a.circle(size / 2, size / 2, size / 2 - 5, color, light=0.35)
    icon(a, size / 2, size / 2, size * 0.25, P.TEXT)
    return a.image()


def icon_gear(a, cx, cy, r, color):
    for k in range(8):
        ang = k * math.pi / 4
        x, y = cx + math.cos(ang) * r * 0.95, cy + math.sin(ang) * r * 0.95
        a.flat_ellipse(x - r * 0.3, y - r * 0.3, x + r * 0.3, y + r * 0.3, color)
    a.flat_ellipse(cx - r * 0.85, cy - r * 0.85, cx + r * 0.85, cy + r * 0.85, color)
    a.flat_ellipse(cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35, P.PANEL)


def icon_bottle(a, cx, cy, r, color):
    a.rect(cx - r * 0.18, cy - r * 1.05, cx + r * 0.18, cy - r * 0.45, color, ink=None)
    a.rect(cx - r * 0.5, cy - r * 0.55, cx + r * 0.5, cy + r * 1.05, color, r=r * 0.2, ink=None)


def icon_target(a, cx, cy, r, color):
    a.ring(cx, cy, r * 0.85, r * 0.22, color, ink=None)
    a.ring(cx, cy, r * 0.4, r * 0.2, color, ink=None)
    a.line([(cx - r * 1.15, cy), (cx + r * 1.15, cy)], color, r * 0.14)
    a.line([(cx, cy - r * 1.15), (cx, cy + r * 1.15)], color, r * 0.14)


def icon_back(a, cx, cy, r, color):
    a.line([(cx + r * 0.8, cy), (cx - r * 0.4, cy)], color, r * 0.38)
    a.flat_poly([(cx - r, cy), (cx - r * 0.2, cy - r * 0.75), (cx - r * 0.2, cy + r * 0.75)], color)


def icon_close(a, cx, cy, r, color):
    a.line([(cx - r * 0.7, cy - r * 0.7), (cx + r * 0.7, cy + r * 0.7)], color, r * 0.35)
    a.line([(cx - r * 0.7, cy + r * 0.7), (cx + r * 0.7, cy - r * 0.7)], color, r * 0.35)


def checkbox(checked):
    a = Art(64, 64)
    a.rect(6, 6, 58, 58, P.PANEL_LIGHT if not checked else P.GOOD, r=12, light=0.3)
    a.rect(14, 14, 50, 50, darker(P.PANEL, 0.2) if not checked else darker(P.GOOD, 0.25), r=8, lw=2, light=0, dark=0)
    if checked:
        a.line([(20, 33), (29, 43), (46, 21)], P.TEXT, 7)
    return a.image()


def panel(w, h, title=None, color=P.PANEL, accent=P.ACCENT):
    a = Art(w, h)
    a.rect(4, 8, w - 4, h - 2, (0, 0, 0, 120), r=22, ink=None)
    a.rect(4, 4, w - 4, h - 8, color, r=22, light=0.12, dark=0.12)
    a.rect(14, 14, w - 14, h - 18, with_alpha(darker(color, 0.25), 255), r=16, lw=2, light=0, dark=0.15)
    if title:
        a.rect(w * 0.2, 2, w * 0.8, 50, accent, r=16)
        a.text(w / 2, 25, title, 26, P.TEXT, stroke=2, stroke_fill=darker(accent, 0.5), path=FONT_CONDENSED)
    return a.image()


def label_back(w, h):
    a = Art(w, h)
    a.rect(2, 2, w - 2, h - 2, (12, 15, 20, 200), r=h / 2, ink=with_alpha(P.SLATE, 255), lw=2, light=0, dark=0)
    return a.image()


def unlock_mask(w, h):
    """The unlock bar's mask: dark glass with diagonal stripes; the bar shrinks it."""
    a = Art(w, h, ss=1)
    a.flat_rect(0, 0, w, h, (8, 10, 14, 205))
    for x in range(-h, w, 18):
        a.line([(x, h), (x + h, 0)], (40, 46, 56, 140), 6)
    return a.image()


def unlock_frame(w, h):
    a = Art(w, h)
    a.rect(2, 2, w - 2, h - 2, (14, 18, 24, 190), r=14, ink=P.ACCENT, lw=3, light=0, dark=0)
    a.text(w / 2, h - 14, "NEXT UNLOCK", 15, P.ACCENT, path=FONT_CONDENSED)
    return a.image()


def unlock_effect(w, h):
    base = spiral(max(w, h), rays=18)
    base = base.resize((w, h), Image.LANCZOS)
    tint = Image.new("RGBA", (w, h), rgb("#ffd36b"))
    tint.putalpha(base.getchannel("A"))
    return tint


def hint_arrow(w=90, h=120):
    """The new-player hint: a fat arrow pointing down at what to touch."""
    a = Art(w, h)
    a.poly([(w * 0.3, 4), (w * 0.7, 4), (w * 0.7, h * 0.5), (w - 4, h * 0.5), (w / 2, h - 4), (4, h * 0.5),
            (w * 0.3, h * 0.5)], P.ACCENT, light=0.4)
    return a.image()


def bubble(w, h):
    a = Art(w, h)
    a.poly([(40, h - 34), (70, h - 34), (34, h - 4)], P.TEXT)
    a.rect(4, 4, w - 4, h - 30, P.TEXT, r=22, light=0.0, dark=0.1)
    return a.image()


def side_bubble(w, h, tail=22):
    """A speech bubble whose tail points left, at what stands beside it."""
    a = Art(w, h)
    cy = h / 2
    a.poly([(tail + 14, cy - 12), (tail + 14, cy + 12), (4, cy)], P.TEXT)
    a.rect(tail, 4, w - 4, h - 4, P.TEXT, r=18, light=0.0, dark=0.1)
    return a.image()


def title_logo(text, w=700, h=130):
    a = Art(w, h)
    a.text(w / 2 + 4, h / 2 + 6, text, 78, (0, 0, 0, 150), path=FONT_CONDENSED)
    a.text(w / 2, h / 2, text, 78, P.ACCENT, stroke=5, stroke_fill=P.HOLE,
           path=FONT_CONDENSED)
    a.line([(40, h - 10), (w - 40, h - 10)], P.ACCENT, 4)
    return a.image()


# ------------------------------------------------------------------ category artwork
def category_card(code, name, gun_picture, pressed=False, w=270, h=190):
    color = P.CATEGORY[code]
    a = Art(w, h)
    a.rect(4, 8, w - 4, h - 2, (0, 0, 0, 140), r=18, ink=None)
    base = lighter(P.PANEL_LIGHT, 0.12) if pressed else P.PANEL_LIGHT
    a.rect(4, 4, w - 4, h - 8, base, r=18, light=0.15, dark=0.2)
    a.rect(4, h - 58, w - 4, h - 8, color, r=18, light=0.3)
    a.flat_rect(6, h - 58, w - 6, h - 40, color)
    a.text(22, 24, code, 20, with_alpha(color, 255), anchor="lm", path=FONT_CONDENSED)
    size = 30
    while a.text_width(name.upper(), size, FONT_CONDENSED) > w - 48 and size > 12:
        size -= 1
    a.text(w / 2, h - 33, name.upper(), size, P.TEXT, stroke=2, stroke_fill=darker(color, 0.55), path=FONT_CONDENSED)
    im = a.image()
    pic = gun_picture.copy()
    box = pic.getchannel("A").getbbox()
    if box:
        pic = pic.crop(box)
    scale = min((w - 40) / pic.width, (h - 90) / pic.height)
    pic = pic.resize((max(1, int(pic.width * scale)), max(1, int(pic.height * scale))), Image.LANCZOS)
    im.alpha_composite(pic, (int((w - pic.width) / 2), int(20 + (h - 90 - pic.height) / 2 + 6)))
    return im


def category_banner(code, name, w=420, h=90):
    color = P.CATEGORY[code]
    a = Art(w, h)
    a.poly([(10, 8), (w - 10, 8), (w - 34, h - 10), (34, h - 10)], (0, 0, 0, 140), ink=None)
    a.poly([(6, 4), (w - 6, 4), (w - 30, h - 14), (30, h - 14)], color, light=0.35)
    size = 44
    while a.text_width(name.upper(), size, FONT_CONDENSED) > w - 80 and size > 14:
        size -= 1
    a.text(w / 2, (h - 10) / 2, name.upper(), size, P.TEXT, stroke=3, stroke_fill=darker(color, 0.55),
           path=FONT_CONDENSED)
    return a.image()


def preview_back(w=420, h=300, color=P.SLATE):
    a = Art(w, h)
    a.rect(4, 10, w - 4, h - 2, (0, 0, 0, 120), r=26, ink=None)
    a.rect(4, 4, w - 4, h - 8, P.PANEL_LIGHT, r=26, light=0.16, dark=0.25)
    a.rect(16, 16, w - 16, h - 20, with_alpha(darker(P.PANEL, 0.15), 255), r=18, lw=2, light=0, dark=0)
    for k in range(4):
        y = 40 + k * 56
        a.line([(30, y), (w - 30, y)], with_alpha(P.PANEL_LIGHT, 140), 2)
    return a.image()


def lock_sign(w=90, h=110):
    a = Art(w, h)
    a.ring(w / 2, h * 0.36, w * 0.25, w * 0.12, P.SILVER)
    a.rect(w * 0.12, h * 0.4, w * 0.88, h * 0.95, P.GOLD, r=10, light=0.35)
    a.circle(w / 2, h * 0.62, w * 0.09, P.HOLE, ink=None)
    a.rect(w * 0.46, h * 0.64, w * 0.54, h * 0.8, P.HOLE, ink=None)
    return a.image()
