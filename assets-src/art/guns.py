"""Gun pictures: one silhouette family per category, varied per gun (barrel length,
stock, magazine, sights, colours). Every gun is drawn facing right on the same
canvas, so the layouts can share positions and the unlock bar's mask fits them all.

Each drawer returns the gun's points of interest in canvas pixels (y downwards);
`draw_gun` turns them into layout coordinates (origin bottom-left).
"""
from assetlib.draw import Art, darker, lighter

from . import palette as P

W, H = 900, 400


def _pick(seq, i):
    return seq[(i - 1) % len(seq)]


def _serrations(a, x0, x1, y0, y1, step=9, color=None):
    color = color or darker(P.BLACK, 0.3)
    x = x0
    while x <= x1:
        a.line([(x, y0), (x, y1)], color, 2)
        x += step


def _trigger(a, x, y, h=34, color=P.STEEL):
    a.poly([(x, y), (x + 12, y), (x + 6, y + h * 0.6), (x - 4, y + h), (x - 8, y + h - 4), (x - 2, y + h * 0.5)],
           color, lw=2)


def _guard(a, pts, color, width=9):
    a.stroke(pts, width, color, lw=2)


def _grip_texture(a, pts_box, color):
    x0, y0, x1, y1 = pts_box
    y = y0
    row = 0
    while y < y1:
        x = x0 + (6 if row % 2 else 0)
        while x < x1:
            a.flat_ellipse(x - 2, y - 2, x + 2, y + 2, color)
            x += 12
        y += 11
        row += 1


# --------------------------------------------------------------------------- pistols
def pistol(a, i, gun):
    slide_len = _pick([470, 520, 440, 600, 500, 560], i)
    slide_col = _pick([P.BLACK, P.SILVER, P.GUNMETAL, P.NICKEL, P.BLACK, P.GOLD], i)
    frame_col = _pick([P.POLYMER, P.BLACK, P.TAN, P.BLACK, P.OLIVE, P.BLACK], i)
    grip_col = _pick([P.POLYMER, P.WOOD, P.TAN, P.WOOD_DARK, P.OLIVE_DARK, P.BLACK], i)
    comp = i in (4, 6)
    light = i == 5
    hammer = i in (2, 4)
    extended = gun["bulletNum"] > 15

    sx0 = 200 - (slide_len - 470) * 0.35
    sx1 = sx0 + slide_len
    y0, y1 = 88, 150

    # grip and magazine first: the slide and frame overlap them
    gx = sx0
    if extended:
        a.poly([(gx - 44, y1 + 190), (gx + 78, y1 + 190), (gx + 70, y1 + 246), (gx - 52, y1 + 246)],
               darker(frame_col, 0.2))
        a.rect(gx - 58, y1 + 240, gx + 74, y1 + 254, P.BLACK, r=3)
    a.poly([(gx + 4, y1 + 10), (gx + 118, y1 + 10), (gx + 92, y1 + 186), (gx + 86, y1 + 198),
            (gx - 46, y1 + 198), (gx - 50, y1 + 184), (gx - 14, y1 + 22)], frame_col)
    a.poly([(gx + 10, y1 + 30), (gx + 100, y1 + 30), (gx + 80, y1 + 176), (gx - 32, y1 + 176),
            (gx - 2, y1 + 38)], grip_col, lw=2)
    _grip_texture(a, (gx - 18, y1 + 48, gx + 80, y1 + 166), darker(grip_col, 0.35))
    a.rect(gx - 56, y1 + 194, gx + 92, y1 + 208, P.BLACK, r=3)
    # beavertail
    a.poly([(gx - 34, y1 + 16), (gx + 6, y1 - 8), (gx + 10, y1 + 24)], frame_col, lw=2)

    # frame under the slide, with the trigger guard
    fr = [(sx0 + 2, y1 - 4), (sx1 - 40, y1 - 4), (sx1 - 40, y1 + 30), (sx0 + 236, y1 + 30),
          (sx0 + 214, y1 + 36), (sx0 + 120, y1 + 32), (sx0 + 2, y1 + 28)]
    a.poly(fr, frame_col)
    _guard(a, [(sx0 + 236, y1 + 30), (sx0 + 238, y1 + 70), (sx0 + 214, y1 + 84), (sx0 + 160, y1 + 80),
               (sx0 + 134, y1 + 52), (sx0 + 128, y1 + 34)], frame_col)
    _trigger(a, sx0 + 176, y1 + 34, 36)
    if light:
        a.rect(sx1 - 170, y1 + 26, sx1 - 46, y1 + 62, P.BLACK, r=6)
        a.rect(sx1 - 56, y1 + 30, sx1 - 40, y1 + 58, P.CYAN, r=3, lw=2)

    # barrel tip or compensator
    muzzle_y = (y0 + y1) / 2 + 4
    if comp:
        a.rect(sx1 - 4, y0 + 4, sx1 + 58, y1 + 8, darker(slide_col, 0.1), r=5)
        for k in range(3):
            a.flat_rect(sx1 + 8 + k * 16, y0 + 10, sx1 + 16 + k * 16, y0 + 26, P.HOLE)
        muzzle_x = sx1 + 58
    else:
        a.rect(sx1 - 4, muzzle_y - 16, sx1 + 14, muzzle_y + 14, P.STEEL, r=3)
        muzzle_x = sx1 + 14

    # slide
    a.poly([(sx0, y0 + 8), (sx0 + 10, y0), (sx1 - 16, y0), (sx1, y0 + 16), (sx1, y1), (sx0, y1)], slide_col)
    _serrations(a, sx0 + 18, sx0 + 74, y0 + 12, y1 - 12, color=darker(slide_col, 0.45))
    port_x = sx0 + slide_len * 0.46
    a.rect(port_x, y0 + 10, port_x + 86, y0 + 34, P.HOLE, r=3, lw=2)
    a.rect(port_x + 8, y0 + 16, port_x + 40, y0 + 30, P.BRASS, r=2, ink=None)
    a.line([(sx0 + 90, y1 - 14), (sx1 - 24, y1 - 14)], darker(slide_col, 0.35), 2)
    # sights
    a.rect(sx1 - 34, y0 - 12, sx1 - 20, y0 + 1, P.BLACK, lw=2)
    a.poly([(sx0 + 8, y0 + 1), (sx0 + 8, y0 - 14), (sx0 + 22, y0 - 14), (sx0 + 26, y0 - 6),
            (sx0 + 34, y0 - 6), (sx0 + 38, y0 - 14), (sx0 + 48, y0 - 14), (sx0 + 48, y0 + 1)], P.BLACK, lw=2)
    if hammer:
        a.poly([(sx0 - 24, y0 + 8), (sx0 - 2, y0 + 20), (sx0 - 2, y0 + 46), (sx0 - 16, y0 + 44)], P.STEEL, lw=2)
    return {"muzzle": (muzzle_x, muzzle_y), "ejection": (port_x + 43, y0 + 12), "grip": (gx + 30, y1 + 110)}


# ------------------------------------------------------------------------- revolvers
def revolver(a, i, gun):
    barrel = _pick([270, 130, 340, 300], i)
    metal = _pick([P.GUNMETAL, P.SILVER, P.BLACK, P.NICKEL], i)
    grip_col = _pick([P.WOOD, P.BLACK, P.WOOD_DARK, P.IVORY], i)
    lug = i in (3, 4)
    ox = 40 - (barrel - 270) * 0.5

    def X(v):
        return v + ox

    # grip
    a.poly([(X(240), 160), (X(300), 196), (X(286), 238), (X(270), 300), (X(252), 352), (X(216), 370),
            (X(166), 364), (X(158), 340), (X(188), 280), (X(204), 214), (X(222), 166)], grip_col)
    for k in range(4):
        a.line([(X(206 + k * 12), 210 + k * 8), (X(180 + k * 12), 330 + k * 6)], darker(grip_col, 0.25), 2)
    a.circle(X(226), 270, 7, P.GOLD if i == 4 else P.STEEL, lw=2)

    # frame
    a.poly([(X(246), 96), (X(446), 96), (X(446), 214), (X(334), 230), (X(268), 226), (X(238), 168)], metal)
    _guard(a, [(X(334), 224), (X(338), 258), (X(312), 274), (X(284), 264), (X(276), 230)], metal)
    _trigger(a, X(300), 226, 34, P.STEEL)
    # hammer
    a.poly([(X(232), 86), (X(260), 66), (X(276), 74), (X(264), 100), (X(252), 118), (X(240), 112)],
           darker(metal, 0.1), lw=2)

    # barrel, rib, ejector lug
    bx1 = X(446) + barrel
    if lug:
        a.rect(X(440), 140, bx1 - 6, 170, metal, r=8)
    else:
        a.stroke([(X(446), 156), (X(446) + barrel * 0.55, 156)], 12, P.STEEL, lw=2)
    a.rect(X(440), 104, bx1, 144, metal)
    a.rect(X(440), 94, bx1, 106, darker(metal, 0.15), lw=2)
    a.poly([(bx1 - 28, 95), (bx1 - 8, 95), (bx1 - 8, 80), (bx1 - 18, 80)], P.BLACK, lw=2)
    a.rect(bx1 - 4, 108, bx1 + 6, 140, darker(metal, 0.3), lw=2)

    # cylinder with flutes
    a.rect(X(294), 112, X(428), 212, lighter(metal, 0.08), r=16)
    for y in (126, 154, 182):
        a.rect(X(310), y, X(412), y + 14, darker(metal, 0.35), r=7, lw=2)
    a.rect(X(286), 150, X(296), 174, P.STEEL, lw=2)
    return {"muzzle": (bx1 + 6, 124), "ejection": (X(360), 160), "grip": (X(226), 290)}


# -------------------------------------------------------------------------- shotguns
def shotgun(a, i, gun):
    barrel = _pick([430, 400, 300, 340], i)
    metal = _pick([P.GUNMETAL, P.BLACK, P.OLIVE_DARK, P.SLATE], i)
    furniture = _pick([P.WOOD, P.POLYMER, P.OLIVE, P.BLACK], i)
    tactical = i in (2, 4)
    drum = i == 4
    rx0, rx1 = 300, 440

    if tactical:
        a.poly([(rx0 + 6, 186), (rx0 + 44, 186), (rx0 + 28, 292), (rx0 - 12, 290)], furniture)
        a.poly([(rx0 + 4, 134), (rx0 + 4, 184), (140, 200), (44, 210), (36, 204), (36, 142), (140, 136)], furniture)
        a.rect(30, 140, 46, 212, P.BLACK, r=4)
        a.rect(130, 120, 260, 138, furniture, r=6)
    else:
        a.poly([(rx0 + 6, 130), (rx0 + 6, 194), (270, 206), (64, 262), (34, 264), (30, 178), (64, 166), (250, 140)],
               furniture)
        a.rect(24, 174, 40, 266, P.BLACK, r=4)
        for k in range(3):
            a.line([(80 + k * 50, 196 + k * 4), (160 + k * 40, 180 + k * 2)], darker(furniture, 0.25), 2)

    if drum:
        a.circle(rx0 + 92, 262, 70, P.BLACK)
        a.circle(rx0 + 92, 262, 40, P.POLYMER, lw=2)
        a.circle(rx0 + 92, 262, 12, P.STEEL, lw=2)

    # barrel and magazine tube
    bx1 = rx1 + barrel
    a.rect(rx1 - 4, 150, bx1 - 40, 172, darker(metal, 0.1))
    a.rect(rx1 - 4, 120, bx1, 146, metal)
    a.circle(bx1 - 12, 114, 5, P.SILVER, lw=2)
    if i == 2:
        for k in range(6):
            a.rect(rx1 + 20 + k * 40, 116, rx1 + 44 + k * 40, 128, darker(P.BLACK, 0.2), r=3, lw=2)
    # receiver
    a.rect(rx0, 118, rx1, 196, metal, r=6)
    a.rect(rx0 + 56, 128, rx0 + 120, 146, P.HOLE, r=3, lw=2)
    a.rect(rx0 + 64, 132, rx0 + 96, 142, P.RED if i != 4 else P.BRASS, r=2, ink=None)
    _guard(a, [(rx0 + 70, 194), (rx0 + 72, 226), (rx0 + 40, 236), (rx0 + 20, 214), (rx0 + 20, 196)], metal)
    _trigger(a, rx0 + 42, 196, 30)
    # pump forend (the drum gun is semi-automatic: a fixed handguard instead)
    if drum:
        a.rect(rx1 + 10, 140, rx1 + 190, 184, furniture, r=8)
    else:
        fx = rx1 + 50
        a.rect(fx, 138, fx + 150, 190, furniture, r=10)
        for k in range(7):
            a.line([(fx + 20 + k * 18, 146), (fx + 20 + k * 18, 182)], darker(furniture, 0.35), 3)
    return {"muzzle": (bx1, 133), "ejection": (rx0 + 88, 130), "grip": (rx0 + 30, 240)}


# ---------------------------------------------------------------------------- rifles
def rifle(a, i, gun):
    hand = _pick([220, 160, 250, 230, 240], i)
    barrel = _pick([120, 100, 110, 110, 100], i)
    body = _pick([P.BLACK, P.TAN, P.GUNMETAL, P.OLIVE, P.SLATE], i)
    furniture = _pick([P.POLYMER, P.TAN, P.WOOD, P.OLIVE_DARK, P.BLACK], i)
    stock = _pick(["fixed", "adjustable", "wood", "adjustable", "fixed"], i)
    optic = _pick(["handle", "dot", "scope", "dot", "scope"], i)
    curved = i in (2, 3)

    # stock
    if stock == "fixed":
        a.poly([(254, 126), (254, 184), (96, 226), (40, 228), (40, 132), (96, 130)], furniture)
        a.rect(30, 128, 46, 232, P.BLACK, r=4)
    elif stock == "adjustable":
        a.rect(150, 128, 262, 150, P.BLACK, r=4)
        a.poly([(60, 118), (196, 122), (196, 156), (128, 204), (60, 210)], furniture)
        a.rect(50, 116, 64, 214, P.BLACK, r=4)
    else:
        a.poly([(258, 132), (258, 174), (66, 236), (34, 234), (34, 160), (66, 150)], furniture)
        a.rect(26, 156, 40, 240, P.BLACK, r=4)

    # magazine
    if curved:
        a.poly([(392, 182), (450, 182), (452, 226), (440, 286), (424, 332), (368, 318), (380, 262), (388, 220)], body)
        for k in range(4):
            a.line([(392 + k * 2, 220 + k * 24), (444 - k * 5, 222 + k * 24)], darker(body, 0.35), 2)
    else:
        a.rect(394, 182, 448, 310, body, r=4)
        a.rect(388, 304, 454, 318, P.BLACK, r=3)

    # lower receiver, pistol grip
    a.poly([(286, 178), (334, 178), (314, 272), (272, 268)], furniture)
    a.poly([(252, 148), (474, 148), (474, 186), (420, 192), (262, 186)], body)
    _guard(a, [(340, 186), (344, 214), (390, 214), (396, 190)], body, 7)
    _trigger(a, 352, 188, 22)

    # handguard and barrel
    hx0, hx1 = 480, 480 + hand
    bx1 = hx1 + barrel
    a.rect(hx1 - 6, 126, bx1, 146, P.BLACK)
    a.poly([(hx1 + 24, 126), (hx1 + 24, 96), (hx1 + 36, 96), (hx1 + 44, 126)], P.BLACK, lw=2)
    a.rect(bx1 - 6, 120, bx1 + 30, 152, P.BLACK, r=3)
    for k in range(3):
        a.flat_rect(bx1 + 4 + k * 9, 124, bx1 + 8 + k * 9, 134, P.HOLE)
    a.rect(hx0, 110, hx1, 164, furniture if stock == "wood" else body, r=8)
    for k in range((hand - 40) // 36):
        a.rect(hx0 + 24 + k * 36, 124, hx0 + 44 + k * 36, 150, P.HOLE, r=6, lw=2)

    # upper receiver with rail
    a.rect(250, 108, 484, 152, body)
    a.rect(256, 96, 476, 110, darker(body, 0.15), lw=2)
    for k in range(18):
        a.line([(264 + k * 12, 97), (264 + k * 12, 108)], darker(body, 0.5), 2)
    a.rect(396, 118, 456, 138, P.HOLE, r=3, lw=2)
    a.rect(404, 122, 432, 134, P.BRASS, r=2, ink=None)

    if optic == "handle":
        a.stroke([(300, 98), (312, 62), (440, 62), (452, 98)], 12, body, lw=3)
    elif optic == "dot":
        a.rect(320, 56, 410, 96, P.BLACK, r=10)
        a.rect(402, 60, 414, 92, P.CYAN, r=4, lw=2)
        a.circle(405, 76, 4, P.RED, ink=None)
    else:
        a.rect(300, 56, 470, 82, P.BLACK, r=12)
        a.poly([(270, 50), (304, 58), (304, 80), (270, 88)], P.BLACK, lw=3)
        a.poly([(466, 58), (500, 48), (500, 90), (466, 80)], P.BLACK, lw=3)
        a.rect(496, 52, 504, 86, P.CYAN, r=3, lw=2)
        a.rect(330, 80, 346, 98, P.BLACK, lw=2)
        a.rect(430, 80, 446, 98, P.BLACK, lw=2)
    return {"muzzle": (bx1 + 30, 136), "ejection": (418, 120), "grip": (300, 230)}


# --------------------------------------------------------------------- sniper rifles
def sniper(a, i, gun):
    body = _pick([P.GUNMETAL, P.OLIVE, P.TAN], i)
    stock_col = _pick([P.WOOD, P.OLIVE_DARK, P.TAN], i)
    heavy = i == 3
    bipod = i in (2, 3)
    thick = 14 if heavy else 10

    # stock with thumbhole
    a.poly([(330, 140), (330, 184), (282, 204), (250, 260), (210, 262), (200, 230), (60, 262), (28, 262),
            (26, 168), (90, 160), (200, 150)], stock_col)
    a.cut("ellipse", (214, 176, 288, 224))
    a.outline_ellipse(214, 176, 288, 224)
    a.rect(18, 164, 34, 266, P.BLACK, r=4)
    a.rect(96, 132, 236, 154, darker(stock_col, 0.15), r=6, lw=2)

    # barrel and brake
    a.poly([(516, 150 - thick), (852, 148 - thick * 0.5), (852, 154 + thick * 0.5), (516, 158 + thick * 0.3)],
           body if heavy else P.BLACK)
    brake_w = 48 if heavy else 34
    a.rect(846, 150 - thick - 6, 846 + brake_w, 154 + thick + 6, P.BLACK, r=4)
    for k in range(2 if not heavy else 3):
        a.flat_rect(852 + k * 14, 150 - thick - 2, 858 + k * 14, 154 + thick + 2, P.HOLE)
    if bipod:
        a.stroke([(640, 166), (610, 300)], 8, P.BLACK)
        a.stroke([(650, 166), (700, 296)], 8, P.BLACK)
        a.rect(626, 156, 666, 174, P.BLACK, r=4, lw=2)

    # receiver, magazine, bolt
    a.rect(410, 170, 470, 220, P.BLACK, r=3)
    a.rect(320, 128, 522, 176, body, r=4)
    a.rect(440, 138, 500, 156, P.HOLE, r=3, lw=2)
    a.stroke([(450, 170), (470, 206)], 8, P.STEEL)
    a.circle(472, 212, 12, P.BLACK)
    _guard(a, [(360, 176), (362, 206), (400, 208), (402, 182)], P.BLACK, 7)
    _trigger(a, 372, 178, 24)

    # scope
    a.rect(360, 92, 384, 130, P.BLACK, lw=2)
    a.rect(520, 92, 544, 130, P.BLACK, lw=2)
    a.rect(336, 70, 600, 96, P.BLACK, r=12)
    a.poly([(292, 60), (340, 68), (340, 98), (292, 106)], P.BLACK)
    a.poly([(596, 68), (650, 54), (650, 112), (596, 98)], P.BLACK)
    a.rect(646, 58, 656, 108, P.CYAN, r=3, lw=2)
    a.rect(446, 48, 478, 72, P.BLACK, r=3, lw=2)
    a.rect(470, 84, 500, 100, P.BLACK, r=3, lw=2)
    a.line([(350, 76), (590, 76)], lighter(P.BLACK, 0.3), 3)
    return {"muzzle": (846 + brake_w, 152), "ejection": (470, 140), "grip": (300, 200)}


# ---------------------------------------------------------------------- machine guns
def machine_gun(a, i, gun):
    body = _pick([P.BLACK, P.OLIVE, P.GUNMETAL, P.SLATE], i)
    furniture = _pick([P.POLYMER, P.WOOD, P.BLACK, P.OLIVE_DARK], i)
    jacket_len = _pick([250, 230, 230, 270], i)
    rotary = i == 3
    drum = i == 2

    # stock
    a.poly([(244, 120), (244, 190), (66, 218), (34, 218), (34, 128), (66, 124)], furniture)
    a.rect(24, 124, 40, 222, P.BLACK, r=4)

    # ammunition: a drum, or a box with a belt feeding the gun
    if drum:
        a.circle(410, 250, 62, body)
        a.circle(410, 250, 30, darker(body, 0.2), lw=2)
    else:
        a.rect(350, 196, 476, 306, P.OLIVE_DARK if i != 4 else P.BLACK, r=6)
        a.rect(362, 216, 464, 234, lighter(P.OLIVE_DARK, 0.15), r=3, lw=2)
        for k in range(5):
            x = 478 + k * 16
            a.rect(x, 186 + k * 6, x + 12, 214 + k * 6, P.BRASS, r=3, lw=2)

    # pistol grip and receiver
    a.poly([(298, 186), (344, 186), (326, 282), (284, 280)], furniture)
    _guard(a, [(350, 194), (352, 222), (394, 222), (396, 196)], body, 7)
    _trigger(a, 362, 196, 22)
    a.rect(240, 104, 532, 196, body, r=6)
    a.line([(250, 128), (522, 128)], darker(body, 0.4), 3)
    for x in (262, 510):
        for y in (116, 182):
            a.circle(x, y, 4, P.STEEL, lw=1)
    a.rect(430, 140, 500, 162, P.HOLE, r=3, lw=2)

    # barrels
    jx1 = 532 + jacket_len
    if rotary:
        for k, y in enumerate((122, 140, 158)):
            a.rect(526, y, jx1 + 70, y + 14, P.STEEL if k != 1 else P.SILVER, r=4, lw=2)
        for x in (600, jx1 - 20, jx1 + 50):
            a.rect(x, 112, x + 18, 182, P.BLACK, r=4)
        muzzle = (jx1 + 72, 147)
    else:
        a.rect(jx1 - 4, 132, jx1 + 70, 152, P.BLACK)
        a.rect(jx1 + 60, 126, jx1 + 92, 158, P.BLACK, r=3)
        a.rect(528, 116, jx1, 172, body, r=8)
        for row, y in enumerate((128, 150)):
            for k in range(int((jacket_len - 30) // 26)):
                x = 548 + k * 26 + (13 if row else 0)
                if x + 12 < jx1 - 8:
                    a.flat_ellipse(x, y, x + 12, y + 12, P.HOLE)
        muzzle = (jx1 + 92, 142)
        a.stroke([(620, 172), (590, 296)], 8, P.BLACK)
        a.stroke([(632, 172), (680, 292)], 8, P.BLACK)

    # carrying handle and rear sight
    a.stroke([(420, 104), (432, 70), (516, 70), (528, 104)], 10, P.BLACK)
    a.rect(262, 86, 290, 104, P.BLACK, lw=2)
    return {"muzzle": muzzle, "ejection": (465, 150), "grip": (310, 240)}


# ------------------------------------------------------------------------------ SMGs
def smg(a, i, gun):
    body = _pick([P.BLACK, P.TAN, P.GUNMETAL, P.BLACK, P.SLATE], i)
    furniture = _pick([P.POLYMER, P.BLACK, P.POLYMER, P.OLIVE_DARK, P.BLACK], i)
    barrel = _pick([60, 90, 110, 0, 80], i)
    stock = _pick(["none", "solid", "wire", "wire", "solid"], i)
    mag = _pick(["straight", "curved", "straight", "curved", "drum"], i)
    suppressor = i == 4
    foregrip = i in (2, 5)
    rx0, rx1 = 250, 560

    if stock == "solid":
        a.poly([(rx0 + 4, 122), (rx0 + 4, 176), (130, 196), (80, 198), (80, 122)], furniture)
        a.rect(70, 118, 86, 202, P.BLACK, r=4)
    elif stock == "wire":
        a.stroke([(rx0 + 2, 128), (110, 136), (98, 200), (rx0 + 2, 172)], 8, P.BLACK)
        a.rect(88, 130, 104, 210, P.BLACK, r=4)

    # magazine
    if mag == "straight":
        a.poly([(400, 176), (446, 176), (450, 340), (404, 340)], P.BLACK)
        a.rect(398, 334, 456, 348, P.BLACK, r=3)
    elif mag == "curved":
        a.poly([(400, 176), (446, 176), (452, 240), (470, 318), (426, 328), (408, 246)], P.BLACK)
    else:
        a.circle(424, 250, 66, P.BLACK)
        a.circle(424, 250, 34, P.POLYMER, lw=2)

    # grip, guard, foregrip
    a.poly([(292, 174), (340, 174), (326, 272), (284, 268)], furniture)
    _guard(a, [(346, 180), (348, 208), (388, 208), (392, 182)], body, 7)
    _trigger(a, 358, 182, 22)
    if foregrip:
        a.rect(506, 176, 536, 262, furniture, r=8)

    # barrel or suppressor
    if suppressor:
        a.rect(rx1 - 4, 118, 820, 164, P.GUNMETAL, r=14)
        for k in range(4):
            a.line([(600 + k * 50, 122), (600 + k * 50, 160)], darker(P.GUNMETAL, 0.35), 3)
        muzzle = (820, 141)
    else:
        a.rect(rx1 - 4, 130, rx1 + barrel, 152, P.BLACK)
        a.rect(rx1 + barrel - 4, 124, rx1 + barrel + 24, 158, P.BLACK, r=3)
        muzzle = (rx1 + barrel + 24, 141)
        a.poly([(rx1 + barrel - 30, 130), (rx1 + barrel - 30, 108), (rx1 + barrel - 20, 108),
                (rx1 + barrel - 14, 130)], P.BLACK, lw=2)

    # receiver
    a.rect(rx0, 112, rx1, 182, body, r=10)
    a.rect(rx0 + 20, 100, rx1 - 40, 114, darker(body, 0.15), lw=2)
    a.rect(430, 126, 490, 146, P.HOLE, r=3, lw=2)
    a.rect(438, 130, 462, 142, P.BRASS, r=2, ink=None)
    a.line([(rx0 + 16, 164), (rx1 - 16, 164)], darker(body, 0.35), 2)
    a.rect(rx0 + 20, 82, rx0 + 50, 102, P.BLACK, lw=2)
    return {"muzzle": muzzle, "ejection": (460, 128), "grip": (310, 230)}


# ------------------------------------------------------------------------ explosives
def rocket_launcher(a, i, gun, with_rocket=True):
    tube = P.OLIVE
    if with_rocket:
        a.poly([(812, 140), (852, 138), (894, 165), (852, 192), (812, 190)], P.OLIVE_DARK)
        a.rect(812, 144, 832, 186, P.RED, lw=2)
    a.poly([(22, 112), (86, 126), (86, 204), (22, 218)], darker(tube, 0.15))
    a.rect(70, 128, 826, 202, tube, r=10)
    a.rect(760, 122, 806, 208, darker(tube, 0.2), r=4)
    a.rect(700, 128, 716, 202, P.YELLOW, ink=None)
    a.rect(130, 122, 170, 208, darker(tube, 0.2), r=4)
    a.rect(250, 200, 370, 222, P.BLACK, r=6)
    a.poly([(424, 200), (466, 200), (454, 286), (414, 282)], P.BLACK)
    _trigger(a, 470, 204, 26, P.STEEL)
    a.rect(566, 200, 598, 262, P.BLACK, r=8)
    a.rect(470, 82, 546, 128, P.BLACK, r=6)
    a.rect(536, 90, 550, 120, P.CYAN, r=3, lw=2)
    a.text(300, 166, "RL-1", 30, darker(tube, 0.45))
    return {"muzzle": (894, 165), "tail": (22, 165), "grip": (440, 240)}


def bomb_body(a, cx=450, cy=250, scale=1.0):
    """The hand bomb without its ring: segmented body, fuse head and lever."""
    s = scale
    rx, ry = 120 * s, 132 * s
    body = a.layer()
    body.ellipse(cx - rx, cy - ry, cx + rx, cy + ry, P.OLIVE, ink=None)
    for k in range(-3, 4):
        y = cy + k * 36 * s
        body.line([(cx - rx, y), (cx + rx, y)], darker(P.OLIVE, 0.45), 6 * s)
    for k in range(-2, 3):
        x = cx + k * 46 * s
        body.line([(x, cy - ry), (x, cy + ry)], darker(P.OLIVE, 0.45), 6 * s)
    a.composite(body, clip=("ellipse", (cx - rx, cy - ry, cx + rx, cy + ry)))
    a.outline_ellipse(cx - rx, cy - ry, cx + rx, cy + ry)
    a.blur_glow("ellipse", (cx - rx * 0.7, cy - ry * 0.8, cx - rx * 0.1, cy - ry * 0.25), (255, 255, 255, 70), 8 * s)
    top = cy - ry
    a.rect(cx - 42 * s, top - 40 * s, cx + 42 * s, top + 12 * s, P.STEEL, r=6 * s)
    a.rect(cx - 22 * s, top - 58 * s, cx + 22 * s, top - 36 * s, P.SILVER, r=4 * s)
    a.poly([(cx + 20 * s, top - 50 * s), (cx + 64 * s, top - 44 * s), (cx + 112 * s, top + 30 * s),
            (cx + 118 * s, top + 140 * s), (cx + 100 * s, top + 142 * s), (cx + 94 * s, top + 44 * s),
            (cx + 54 * s, top - 24 * s), (cx + 18 * s, top - 28 * s)], P.SILVER)
    return {"ring_anchor": (cx - 30 * s, top - 44 * s)}


def bomb_ring(a, cx, cy, r=34, pin_to=None):
    if pin_to is not None:
        a.stroke([(cx + r * 0.7, cy + r * 0.7), pin_to], 7, P.STEEL, lw=2)
    a.ring(cx, cy, r, 9, P.SILVER)


def bomb(a, i, gun):
    g = bomb_body(a)
    ax, ay = g["ring_anchor"]
    bomb_ring(a, ax - 70, ay + 10, pin_to=(ax + 10, ay + 4))
    return {"muzzle": (450, 250), "ejection": (450, 250), "grip": (450, 250)}


def explosive(a, i, gun):
    return rocket_launcher(a, i, gun) if i == 1 else bomb(a, i, gun)


DRAWERS = {
    "01": pistol, "02": revolver, "03": shotgun, "04": rifle,
    "05": sniper, "06": machine_gun, "07": smg, "08": explosive,
}


def draw_gun(code, gun):
    """Returns (picture, points) with points in layout coordinates (origin bottom-left)."""
    a = Art(W, H)
    points = DRAWERS[code](a, int(gun["index"]), gun)
    layout_points = {k: (round(x, 1), round(H - y, 1)) for k, (x, y) in points.items()}
    return a.image(), layout_points


def render_job(job):
    code, gun = job
    return draw_gun(code, gun)
