"""Effects: muzzle flashes, bottles and their shards, shells, magazine cartridges,
explosions, smoke and rocket flames."""
import math

from PIL import Image, ImageDraw, ImageFilter

from assetlib.context import rng
from assetlib.draw import Art, crop_to_content, darker, rgb, with_alpha

from . import palette as P

# ----------------------------------------------------------------------- muzzle flash
FLASH_SIZES = {
    "01": (170, 110), "02": (190, 120), "03": (280, 190), "04": (250, 130),
    "05": (320, 170), "06": (270, 150), "07": (210, 110),
}


FLASH_ROOM = 3  # pixels a flash keeps from the frame's edges, except the one it starts at


def flash(w, h, seed, spread=1.0, side_jets=False, direction=1):
    """A flash that starts at the left middle of the frame and points right
    (direction -1 mirrors it, for back blasts)."""
    r = rng(seed)
    a = Art(w, h)
    cy = h / 2
    a.blur_glow("ellipse", (w * 0.02, cy - h * 0.3, w * 0.86, cy + h * 0.3), (255, 150, 40, 150), h * 0.08)
    spikes = []
    n = 10
    for k in range(n):
        ang = (k / (n - 1) - 0.5) * math.pi * 0.55 * spread
        length = (0.55 + 0.45 * r.random()) * (w * 0.94 - FLASH_ROOM) * (1.0 - abs(ang) * 0.6)
        spikes.append((ang, length))
    # Wide spreads would throw the outer spikes past the top and bottom, where
    # the frame cuts them flat: squash the height to what the frame holds.
    reach = max(abs(math.sin(ang)) * length for ang, length in spikes)
    tall = min(h / w * 1.6, (h / 2 - FLASH_ROOM) / reach) if reach else 0
    outer, inner = [], []
    for k, (ang, length) in enumerate(spikes):
        outer.append((w * 0.04 + math.cos(ang) * length, cy + math.sin(ang) * length * tall))
        mid = ang + math.pi * 0.55 * spread / (n - 1) / 2
        inner_len = length * 0.5
        inner.append((w * 0.04 + math.cos(mid) * inner_len, cy + math.sin(mid) * inner_len * tall))
    star = [(w * 0.02, cy)]
    for o, i in zip(outer, inner):
        star += [o, i]
    a.poly(star, "#ffb13b", ink=None, light=0.5, dark=0.1)
    core = [(x * 0.62 + w * 0.01, cy + (y - cy) * 0.55) for x, y in star]
    a.poly(core, "#fff1a8", ink=None, light=0.4, dark=0.0)
    if side_jets:
        for sign in (-1, 1):
            a.poly([(w * 0.3, cy), (w * 0.42, cy + sign * h * 0.48), (w * 0.5, cy + sign * h * 0.44)], "#ffd36b",
                   ink=None)
    a.ellipse(w * 0.0, cy - h * 0.09, w * 0.14, cy + h * 0.09, "#ffffff", ink=None, light=0, dark=0)
    im = a.image()
    if direction < 0:
        im = im.transpose(Image.FLIP_LEFT_RIGHT)
    return im


def muzzle_flashes():
    frames = {}
    for code, (w, h) in FLASH_SIZES.items():
        spread = {"03": 1.6, "05": 0.7}.get(code, 1.0)
        for k in (1, 2):
            frames[f"fire_{code}_{k}.png"] = flash(w, h, f"flash{code}{k}", spread, side_jets=code in ("05", "06"))
    frames["rocket_flame_front.png"] = flash(*ROCKET_FLAME_FRONT, "rocket-front", 1.3)
    frames["rocket_flame_back.png"] = backblast(*ROCKET_FLAME_BACK)
    return frames


# The launcher is 872 points from tail to muzzle on a 1280-point screen: both
# flames together get what is left, so neither runs off the screen.
ROCKET_FLAME_FRONT = (170, 130)
ROCKET_FLAME_BACK = (160, 150)


def backblast(w, h):
    im = flash(w, h, "rocket-back", 1.8, direction=-1)
    smoke = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(smoke)
    r = rng("backblast-smoke")
    blur = 8
    for _ in range(14):
        # each puff and its blur stay inside the frame
        s = r.uniform(0.1, 0.2) * h
        room = s + 2 * blur
        x, y = r.uniform(room, w * 0.6), r.uniform(max(room, h * 0.2), min(h - room, h * 0.8))
        g = r.randint(120, 170)
        sd.ellipse((x - s, y - s, x + s, y + s), fill=(g, g, g, 110))
    smoke = smoke.filter(ImageFilter.GaussianBlur(blur))
    smoke.alpha_composite(im)
    return smoke


# ----------------------------------------------------------------------------- bottles
BOTTLES = {
    # id: (glass colour, label colour, shape)
    1: ("#3f8f4a", "#efe6cf", "wine"),
    2: ("#8a4b1c", "#d9b44a", "beer"),
    3: ("#8fd3f0", "#c8382e", "soda"),
    4: ("#f2f2ee", "#3f7fd0", "milk"),
    5: ("#c7812e", "#1f2631", "square"),
    6: ("#8b5bc4", "#f2c53d", "flask"),
    7: ("#d9483b", "#f3f1ea", "soda"),
    8: ("#2f5e3a", "#d9b44a", "champagne"),
    9: ("#e8842a", "#1f2631", "jug"),
    10: ("#4fb3a0", "#f3f1ea", "square"),
}


def _bottle_outline(shape, w, h):
    cx = w / 2
    if shape == "wine":
        return [(cx - 6, 2), (cx + 6, 2), (cx + 6, 34), (cx + 18, 50), (cx + 18, h - 4), (cx - 18, h - 4),
                (cx - 18, 50), (cx - 6, 34)]
    if shape == "beer":
        return [(cx - 5, 4), (cx + 5, 4), (cx + 6, 30), (cx + 17, 52), (cx + 17, h - 4), (cx - 17, h - 4),
                (cx - 17, 52), (cx - 6, 30)]
    if shape == "soda":
        return [(cx - 6, 4), (cx + 6, 4), (cx + 8, 24), (cx + 16, 40), (cx + 12, 62), (cx + 17, 80),
                (cx + 17, h - 4), (cx - 17, h - 4), (cx - 17, 80), (cx - 12, 62), (cx - 16, 40), (cx - 8, 24)]
    if shape == "milk":
        return [(cx - 9, 6), (cx + 9, 6), (cx + 10, 26), (cx + 19, 44), (cx + 19, h - 4), (cx - 19, h - 4),
                (cx - 19, 44), (cx - 10, 26)]
    if shape == "square":
        return [(cx - 6, 8), (cx + 6, 8), (cx + 6, 30), (cx + 20, 40), (cx + 20, h - 4), (cx - 20, h - 4),
                (cx - 20, 40), (cx - 6, 30)]
    if shape == "champagne":
        return [(cx - 7, 2), (cx + 7, 2), (cx + 7, 30), (cx + 19, 56), (cx + 19, h - 4), (cx - 19, h - 4),
                (cx - 19, 56), (cx - 7, 30)]
    if shape == "jug":
        return [(cx - 7, 10), (cx + 7, 10), (cx + 8, 30), (cx + 21, 48), (cx + 21, h - 4), (cx - 21, h - 4),
                (cx - 21, 48), (cx - 8, 30)]
    raise ValueError(shape)


def bottle(bottle_id, w=48, h=112):
    if bottle_id == 0:
        return bomb_bottle()
    glass, label, shape = BOTTLES[bottle_id]
    a = Art(w, h)
    a.lw = 2
    if shape == "flask":
        a.rect(w / 2 - 6, 11, w / 2 + 6, h - 50, with_alpha(glass, 225))
        a.circle(w / 2, h - 36, 22, with_alpha(glass, 225))
        a.rect(w / 2 - 14, h - 44, w / 2 + 14, h - 30, label, r=3, lw=1)
        a.rect(w / 2 - 8, 3, w / 2 + 8, 13, P.WOOD, r=2, lw=1)
        a.line([(w / 2 - 12, h - 50), (w / 2 - 16, h - 28)], (255, 255, 255, 140), 3)
        return a.image()
    outline = _bottle_outline(shape, w, h)
    a.poly(outline, with_alpha(glass, 225), light=0.3, dark=0.3)
    top = outline[0][1]
    a.rect(w / 2 - 7, top - 1, w / 2 + 7, top + 7, P.GOLD if shape == "champagne" else darker(glass, 0.3), r=2, lw=1)
    if shape == "champagne":
        a.poly([(w / 2 - 8, top), (w / 2 + 8, top), (w / 2 + 10, top + 26), (w / 2 - 10, top + 26)], P.GOLD, lw=1)
    ly = h * 0.56
    a.rect(w / 2 - 15, ly, w / 2 + 15, ly + 26, label, r=2, lw=1)
    a.line([(w / 2 - 10, ly + 9), (w / 2 + 10, ly + 9)], darker(label, 0.4), 2)
    a.line([(w / 2 - 7, ly + 16), (w / 2 + 7, ly + 16)], darker(label, 0.4), 2)
    a.line([(w / 2 - 11, 52), (w / 2 - 11, h - 12)], (255, 255, 255, 120), 3)
    return a.image()


def bomb_bottle(w=76, h=96):
    """Bottle id 0: the bomb, a round black bomb with a burning fuse."""
    a = Art(w, h)
    a.circle(38, 58, 34, "#2b2e35", light=0.35)
    a.rect(28, 18, 48, 30, P.STEEL, r=3, lw=2)
    a.line([(38, 18), (44, 11), (54, 10)], "#c9b38a", 3)
    a.blur_glow("ellipse", (48, 4, 64, 18), (255, 190, 60, 230), 2)
    a.circle(56, 10, 4, "#fff4b0", ink=None)
    a.ellipse(18, 36, 34, 50, (255, 255, 255, 90), ink=None, light=0, dark=0)
    a.text(38, 62, "!", 28, P.RED, stroke=2)
    return a.image()


def shards(bottle_id, image):
    """Breaks a bottle picture into pieces (Voronoi cells around seeded points).
    Returns {number: piece}. Odd ids number their pieces 1..n; even ids pick their
    numbers out of 1..20, leaving gaps that the game skips."""
    r = rng(f"shards-{bottle_id}")
    w, h = image.size
    n = 5 + bottle_id % 5
    alpha = image.getchannel("A")
    seeds = []
    while len(seeds) < n:
        x, y = r.uniform(0, w), r.uniform(0, h)
        if alpha.getpixel((min(int(x), w - 1), min(int(y), h - 1))) > 100:
            seeds.append((x, y))
    owner = Image.new("L", (w, h), 0)
    px = owner.load()
    for y in range(h):
        for x in range(w):
            best, best_d = 0, None
            for k, (sx, sy) in enumerate(seeds):
                d = (sx - x) ** 2 + (sy - y) ** 2
                if best_d is None or d < best_d:
                    best, best_d = k, d
            px[x, y] = best
    if bottle_id % 2:
        numbers = list(range(1, n + 1))
    else:
        numbers = sorted(r.sample(range(1, 21), n))
    pieces = {}
    for k in range(n):
        mask = owner.point(lambda v, k=k: 255 if v == k else 0)
        piece = image.copy()
        piece.putalpha(Image.composite(alpha, Image.new("L", (w, h), 0), mask))
        piece = crop_to_content(piece, 1)
        if piece.getchannel("A").getbbox() is None:
            continue
        pieces[numbers[k]] = piece
    return pieces


# ------------------------------------------------------------------------------ shells
SHELLS = {
    # code: (width, height, case colour, kind)
    "01": (14, 26, P.BRASS, "straight"),
    "02": (16, 32, P.BRASS, "rim"),
    "03": (24, 52, P.RED, "hull"),
    "04": (14, 46, P.BRASS, "neck"),
    "05": (18, 62, P.BRASS, "neck"),
    "06": (14, 46, P.COPPER, "neck"),
    "07": (14, 28, P.BRASS, "straight"),
}


def shell(code):
    w, h, color, kind = SHELLS[code]
    # room at the sides for the rim and the hull's base, which stand out of the case
    a = Art(w + 8, h + 4)
    a.lw = 1.5
    x0, x1 = 4, w + 4
    if kind == "hull":
        a.rect(x0, 2, x1, h - 12, color, r=3)
        a.rect(x0 - 1, h - 14, x1 + 1, h + 2, P.BRASS, r=2)
        for k in range(3):
            a.line([(x0 + 4, 8 + k * 8), (x1 - 4, 8 + k * 8)], darker(color, 0.3), 1.5)
    elif kind == "neck":
        neck = w * 0.3
        a.poly([(x0 + neck, 2), (x1 - neck, 2), (x1 - neck, h * 0.22), (x1, h * 0.34), (x1, h + 2), (x0, h + 2),
                (x0, h * 0.34), (x0 + neck, h * 0.22)], color, vertical=False)
        a.line([(x0, h - 2), (x1, h - 2)], darker(color, 0.35), 1.5)
    else:
        a.rect(x0, 2, x1, h + 2, color, r=1, vertical=False)
        a.line([(x0, h - 2), (x1, h - 2)], darker(color, 0.35), 1.5)
        if kind == "rim":
            a.rect(x0 - 2, h - 2, x1 + 2, h + 2, color, lw=1)
    return a.image()


# ------------------------------------------------------------------ magazine cartridges
CARTRIDGES = {
    # code: (case height, tip, case colour, tip colour, case width)
    "01": (30, "round", P.BRASS, P.COPPER, 16),
    "02": (36, "flat", P.BRASS, "#9aa0a8", 18),
    "03": (44, "hull", P.RED, P.BRASS, 24),
    "04": (40, "spitzer", P.BRASS, P.COPPER, 14),
    "05": (46, "spitzer", P.BRASS, "#9aa0a8", 16),
    "06": (40, "spitzer", P.COPPER, P.COPPER, 14),
    "07": (28, "round", P.BRASS, "#9aa0a8", 14),
    "08": (36, "rocket", P.OLIVE, P.RED, 18),
}
SLOT_W, SLOT_H = 36, 80


def slot_background():
    a = Art(SLOT_W, SLOT_H)
    a.lw = 1.5
    a.rect(2, 4, SLOT_W - 2, SLOT_H - 4, (14, 18, 24, 200), r=7, ink=(70, 80, 94, 255), light=0, dark=0)
    return a.image()


def cartridge(code):
    case_h, tip, case, tip_col, cw = CARTRIDGES[code]
    a = Art(SLOT_W, SLOT_H)
    a.lw = 1.5
    cx = SLOT_W / 2
    bottom = SLOT_H - 8
    top = bottom - case_h
    if tip == "hull":
        a.rect(cx - cw / 2, top, cx + cw / 2, bottom - 10, case, r=3, vertical=False)
        a.rect(cx - cw / 2 - 1, bottom - 12, cx + cw / 2 + 1, bottom, tip_col, r=2, vertical=False)
        return a.image()
    if tip == "rocket":
        a.poly([(cx - 5, top - 22), (cx + 5, top - 22), (cx + 9, top), (cx - 9, top)], tip_col, vertical=False)
        a.rect(cx - 9, top, cx + 9, bottom - 8, case, vertical=False)
        a.poly([(cx - 9, bottom - 14), (cx - 15, bottom), (cx + 15, bottom), (cx + 9, bottom - 14)], P.OLIVE_DARK,
               vertical=False)
        return a.image()
    head = {"round": 12, "flat": 10, "spitzer": 20}[tip]
    hw = cw / 2 - 1
    if tip == "spitzer":
        a.poly([(cx, top - head), (cx + hw, top - 4), (cx + hw, top + 2), (cx - hw, top + 2), (cx - hw, top - 4)],
               tip_col, vertical=False)
    else:
        a.poly([(cx - hw, top + 2), (cx - hw, top - head * 0.5), (cx - hw * 0.6, top - head),
                (cx + hw * 0.6, top - head), (cx + hw, top - head * 0.5), (cx + hw, top + 2)], tip_col,
               vertical=False)
    a.rect(cx - cw / 2, top, cx + cw / 2, bottom, case, r=1, vertical=False)
    a.line([(cx - cw / 2, bottom - 4), (cx + cw / 2, bottom - 4)], darker(case, 0.35), 1.5)
    return a.image()


# --------------------------------------------------------------------- fire and smoke
def explosion(step, steps=6, size=320):
    """One frame of a fireball that grows, cools from white to red and turns to smoke."""
    t = step / (steps - 1)
    r = rng(f"explosion-{step}")
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    c = size / 2
    radius = size * (0.18 + 0.3 * t)
    blur = 2 + 3 * t
    smoke_a = int(40 + 160 * t)
    for _ in range(16):
        ang = r.uniform(0, 2 * math.pi)
        dist = r.uniform(0.2, 0.75) * radius
        s = r.uniform(0.35, 0.6) * radius
        # the late, wide smoke keeps each puff and its blur inside the frame
        dist = min(dist, c - s - 3 * blur)
        x, y = c + math.cos(ang) * dist, c + math.sin(ang) * dist * 0.85
        g = r.randint(60, 100)
        d.ellipse((x - s, y - s, x + s, y + s), fill=(g, g - 4, g - 8, smoke_a))
    hot = [rgb("#fff7c2"), rgb("#ffd35a"), rgb("#ff8a2a"), rgb("#d9432a"), rgb("#7a2a1e"), rgb("#3a2a26")]
    layers = [(1.0, 2), (0.75, 3), (0.5, 4)]
    for scale, shift in layers:
        col = hot[min(len(hot) - 1, int(t * 3.5) + shift - 2)]
        alpha = int(255 * (1 - t * 0.75))
        for _ in range(10):
            ang = r.uniform(0, 2 * math.pi)
            dist = r.uniform(0, 0.45) * radius * scale
            s = r.uniform(0.3, 0.5) * radius * scale
            x, y = c + math.cos(ang) * dist, c + math.sin(ang) * dist
            d.ellipse((x - s, y - s, x + s, y + s), fill=(*col[:3], alpha))
    im = im.filter(ImageFilter.GaussianBlur(blur))
    return im


def smoke(step, size=128):
    r = rng(f"smoke-{step}")
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    c = size / 2
    for _ in range(9):
        x, y = c + r.uniform(-22, 22), c + r.uniform(-18, 18)
        s = r.uniform(18, 34)
        g = r.randint(150, 200)
        d.ellipse((x - s, y - s, x + s, y + s), fill=(g, g, g, 120))
    return im.filter(ImageFilter.GaussianBlur(6))


def spark(size=40):
    a = Art(size, size)
    c = size / 2
    a.blur_glow("ellipse", (c - 10, c - 10, c + 10, c + 10), (255, 200, 80, 200), 4)
    a.flat_poly([(c, 2), (c + 4, c - 4), (size - 2, c), (c + 4, c + 4), (c, size - 2), (c - 4, c + 4), (2, c),
                 (c - 4, c - 4)], "#fff4b0")
    return a.image()
