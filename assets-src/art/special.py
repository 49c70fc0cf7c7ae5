"""Parts of the three special weapons: the revolver's cylinder, chambers and
cartridges; the rocket, its launcher and grip; the bomb and its ring."""
import math

from assetlib.draw import Art, darker, with_alpha

from . import guns
from . import palette as P


def _chambers(cx, cy, radius, count=6, start=-90):
    for k in range(count):
        ang = math.radians(start + k * 360 / count)
        yield cx + math.cos(ang) * radius, cy + math.sin(ang) * radius


KNOB_AT, KNOB_SIZE = 0.98, 0.16   # the rim's knobs: centre and radius, as parts of the body's radius
EDGE_ROOM = 2                      # pixels kept clear at the picture's edge, for the smoothing


def _body_radius(size, knob_size=KNOB_SIZE):
    """The largest body whose knobs still lie inside the picture: the sheet cuts
    whatever crosses the frame's edge, and a flat-cut knob reads as a fault."""
    return (size / 2 - EDGE_ROOM) / (KNOB_AT + knob_size)


def cylinder_front(size=240, metal=P.GUNMETAL):
    """The cylinder seen from behind, as the range shows it for spinning: the
    chambers are closed by the recoil shield, so the picture tells nothing of
    which of them hold a round (the magazine row and the odds say that), and it
    looks right at any rotation."""
    a = Art(size, size)
    c = size / 2
    r = _body_radius(size)
    a.circle(c, c, r, metal, light=0.3, dark=0.3)
    for x, y in _chambers(c, c, r * KNOB_AT, start=-60):
        a.circle(x, y, r * KNOB_SIZE, darker(metal, 0.35), lw=2)
    a.circle(c, c, r * 0.82, darker(metal, 0.12), lw=2, light=0.12, dark=0.2)
    for x, y in _chambers(c, c, r * 0.56):
        a.circle(x, y, r * 0.24, darker(metal, 0.22), lw=2, light=0.05, dark=0.3)
        a.circle(x, y, r * 0.07, darker(metal, 0.5), ink=None)
    a.circle(c, c, r * 0.14, P.STEEL, lw=2)
    a.circle(c, c, r * 0.05, P.HOLE, ink=None)
    return a.image()


def cylinder_open(size=460, metal=P.GUNMETAL):
    """The open cylinder of the loading screen: six empty chambers to fill. The chamber
    centres lie at CHAMBER_RADIUS from the centre, first at the top, clockwise."""
    a = Art(size, size)
    c = size / 2
    knob = 0.14
    r = _body_radius(size, knob)
    holes = (CHAMBER_RADIUS + CHAMBER_HOLE) * size / 460
    a.circle(c, c, r, metal, light=0.25, dark=0.3)
    # the bevel runs outside the chambers, however far out they reach
    a.circle(c, c, max(r * 0.86, holes + 3), darker(metal, 0.1), lw=2, light=0.1, dark=0.2)
    for x, y in _chambers(c, c, r * KNOB_AT, start=-60):
        a.circle(x, y, r * knob, darker(metal, 0.4), lw=2)
    for x, y in _chambers(c, c, CHAMBER_RADIUS * size / 460):
        a.circle(x, y, CHAMBER_HOLE * size / 460, P.HOLE, lw=3, light=0.05, dark=0)
    a.circle(c, c, r * 0.16, P.STEEL, lw=3)
    a.circle(c, c, r * 0.06, P.HOLE, ink=None)
    return a.image()


CHAMBER_RADIUS = 140     # in the 460-pixel open cylinder
CHAMBER_HOLE = 50


def chamber_cartridge(size=96):
    """A cartridge seen from its base, as it sits in an open chamber."""
    a = Art(size, size)
    c = size / 2
    a.circle(c, c, size / 2 - 3, P.BRASS, light=0.4, dark=0.3)
    a.circle(c, c, size * 0.34, darker(P.BRASS, 0.1), lw=2)
    a.circle(c, c, size * 0.13, P.COPPER, lw=2)
    a.text(c, c + size * 0.25, "44", int(size * 0.13), darker(P.BRASS, 0.45))
    return a.image()


def spare_cartridge(w=50, h=150):
    a = Art(w, h)
    a.poly([(w * 0.2, h * 0.28), (w * 0.3, h * 0.1), (w * 0.5, h * 0.04), (w * 0.7, h * 0.1), (w * 0.8, h * 0.28)],
           "#9aa0a8", vertical=False)
    a.rect(w * 0.2, h * 0.26, w * 0.8, h - 14, P.BRASS, r=2, vertical=False)
    a.rect(w * 0.12, h - 16, w * 0.88, h - 4, P.BRASS, r=3, vertical=False)
    return a.image()


def cartridge_tray(w=520, h=200):
    a = Art(w, h)
    a.rect(4, 12, w - 4, h - 4, P.WOOD_DARK, r=18)
    a.rect(18, 24, w - 18, h - 18, P.WOOD, r=12, light=0.2, dark=0.3)
    for k in range(6):
        x = 48 + k * (w - 96) / 5
        a.ellipse(x - 26, h - 60, x + 26, h - 34, darker(P.WOOD, 0.45), lw=2, light=0, dark=0)
    return a.image()


def rocket(w=300, h=80):
    """The rocket to load, facing right."""
    a = Art(w, h)
    cy = h / 2
    a.poly([(14, cy - 30), (60, cy - 12), (60, cy + 12), (14, cy + 30)], P.OLIVE_DARK)
    a.rect(40, cy - 14, 190, cy + 14, P.OLIVE, r=4)
    a.rect(120, cy - 14, 132, cy + 14, P.YELLOW, lw=2)
    a.poly([(186, cy - 22), (236, cy - 24), (290, cy), (236, cy + 24), (186, cy + 22)], P.OLIVE_DARK)
    a.poly([(236, cy - 24), (290, cy), (236, cy + 24)], P.RED, lw=2)
    a.rect(4, cy - 8, 18, cy + 8, P.STEEL, lw=2)
    return a.image()


def rocket_in_flight(w=440, h=100):
    from .effects import flash
    a = Art(w, h)
    # It starts inside the launcher's tube, drawn behind it: a flame taller than
    # the bore would show above and below the tube before the rocket is out.
    flame_h = 56
    flame = flash(180, flame_h, "rocket-trail", 1.2, direction=-1)
    body = rocket(300, 80)
    im = a.image()
    im.alpha_composite(flame, (0, (h - flame_h) // 2))
    im.alpha_composite(body, (w - 300, (h - 80) // 2))
    return im


def launcher():
    a = Art(guns.W, guns.H)
    points = guns.rocket_launcher(a, 1, None, with_rocket=False)
    return a.image(), points


def grip(w=90, h=130):
    """A drag handle drawn over the rocket's grip point: a ring with an arrow."""
    a = Art(w, h)
    cx = w / 2
    a.ring(cx, 44, 32, 8, with_alpha(P.ACCENT, 255))
    a.circle(cx, 44, 12, P.ACCENT)
    a.poly([(cx - 18, 92), (cx + 18, 92), (cx, 124)], P.ACCENT)
    return a.image()


def bomb_body():
    a = Art(420, 440)
    g = guns.bomb_body(a, cx=210, cy=270, scale=1.2)
    return a.image(), g


def bomb_ring(size=110):
    a = Art(size, size)
    a.stroke([(size * 0.62, size * 0.62), (size - 10, size - 12)], 8, P.STEEL, lw=2)
    a.ring(size * 0.4, size * 0.4, size * 0.28, 10, P.SILVER)
    return a.image()
