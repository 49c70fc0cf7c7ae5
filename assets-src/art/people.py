"""The range instructors: one bust per category ("girl_%s.png"), in the category's
colour, with hearing protection and shooting glasses."""
from assetlib.context import rng
from assetlib.draw import Art, darker, lighter, with_alpha

from . import palette as P

SKIN = ["#f1c9a0", "#d9a074", "#a8704a", "#f5d7b8", "#c68c5e", "#8a5a3a", "#e8b98e", "#f0c8a8"]
HAIR = ["#2b1d14", "#d9a441", "#8a3b1e", "#1b1b1f", "#5a3a22", "#c8c2b8", "#b0442e", "#3a2a1e"]
STYLE = ["ponytail", "bob", "long", "bun", "short", "long", "ponytail", "bob"]


def instructor(code, w=300, h=440):
    k = (int(code) - 1) % 8
    color = P.CATEGORY[code]
    skin, hair, style = SKIN[k], HAIR[k], STYLE[k]
    r = rng(f"instructor-{code}")
    a = Art(w, h)
    cx = w / 2
    head_cy = 150

    # hair behind the head
    if style in ("long", "ponytail"):
        a.rect(cx - 78, head_cy - 40, cx + 78, head_cy + 150 if style == "long" else head_cy + 60, hair, r=40)
    if style == "ponytail":
        a.poly([(cx + 60, head_cy - 20), (cx + 120, head_cy + 40), (cx + 110, head_cy + 160), (cx + 74, head_cy + 60)],
               hair)

    # shoulders, shirt, vest
    a.poly([(20, h), (34, 330), (80, 292), (cx - 30, 276), (cx + 30, 276), (w - 80, 292), (w - 34, 330), (w - 20, h)],
           color, light=0.3)
    a.poly([(60, h), (72, 330), (cx - 34, 300), (cx - 20, h)], darker(color, 0.45))
    a.poly([(w - 60, h), (w - 72, 330), (cx + 34, 300), (cx + 20, h)], darker(color, 0.45))
    a.rect(74, 360, 120, 392, P.TEXT, r=4, lw=2)
    a.text(97, 376, code, 18, darker(color, 0.5))
    a.rect(cx - 22, 238, cx + 22, 292, skin)
    a.poly([(cx - 30, 276), (cx, 320), (cx + 30, 276)], lighter(color, 0.35), lw=2)

    # head
    a.ellipse(cx - 64, head_cy - 80, cx + 64, head_cy + 92, skin, light=0.15, dark=0.15)
    # hair on top
    if style == "bob":
        a.poly([(cx - 74, head_cy + 40), (cx - 76, head_cy - 30), (cx - 40, head_cy - 86), (cx + 40, head_cy - 86),
                (cx + 76, head_cy - 30), (cx + 74, head_cy + 40), (cx + 54, head_cy - 20), (cx - 54, head_cy - 20)],
               hair)
    elif style == "short":
        a.poly([(cx - 66, head_cy - 6), (cx - 60, head_cy - 60), (cx - 20, head_cy - 90), (cx + 40, head_cy - 88),
                (cx + 68, head_cy - 50), (cx + 66, head_cy - 6), (cx + 40, head_cy - 46), (cx - 30, head_cy - 40)], hair)
    else:
        a.poly([(cx - 68, head_cy + 10), (cx - 66, head_cy - 50), (cx - 30, head_cy - 88), (cx + 30, head_cy - 88),
                (cx + 66, head_cy - 50), (cx + 68, head_cy + 10), (cx + 30, head_cy - 40), (cx - 10, head_cy - 56),
                (cx - 44, head_cy - 30)], hair)
    if style == "bun":
        a.circle(cx, head_cy - 96, 30, hair)

    # face
    for side in (-1, 1):
        ex = cx + side * 26
        a.ellipse(ex - 8, head_cy + 6, ex + 8, head_cy + 24, "#23262c", ink=None, light=0.3, dark=0)
        a.circle(ex + 3, head_cy + 11, 2.5, "#ffffff", ink=None)
        a.line([(ex - 12, head_cy - 8 + (2 if side > 0 else 0)), (ex + 10, head_cy - 10)], darker(hair, 0.2), 4)
        a.flat_ellipse(ex - 14, head_cy + 34, ex + 6, head_cy + 44, with_alpha("#e5737a", 90))
    a.line([(cx - 3, head_cy + 26), (cx - 6, head_cy + 44), (cx + 2, head_cy + 46)], darker(skin, 0.3), 2.5)
    smile = r.choice([8, 12, 16])
    a.line([(cx - smile, head_cy + 58), (cx, head_cy + 64), (cx + smile, head_cy + 58)], "#9a3b3b", 4)

    # shooting glasses pushed up on the hair, and the ear defenders
    lens = with_alpha(r.choice(["#f2c53d", "#8fd3f0", "#f08a4b"]), 200)
    a.rect(cx - 56, head_cy - 62, cx - 6, head_cy - 38, lens, r=10, lw=3)
    a.rect(cx + 6, head_cy - 62, cx + 56, head_cy - 38, lens, r=10, lw=3)
    a.line([(cx - 6, head_cy - 52), (cx + 6, head_cy - 52)], P.HOLE, 4)
    s = a.ss
    a.d.arc(((cx - 84) * s, (head_cy - 104) * s, (cx + 84) * s, (head_cy + 70) * s), 190, 350,
            fill=(22, 24, 30, 255), width=int(16 * s))
    a.d.arc(((cx - 80) * s, (head_cy - 100) * s, (cx + 80) * s, (head_cy + 66) * s), 192, 348,
            fill=tuple(darker(color, 0.3)), width=int(8 * s))
    for side in (-1, 1):
        x = cx + side * 72
        a.rect(x - 20, head_cy - 10, x + 20, head_cy + 56, P.BLACK, r=16)
        a.rect(x - 12, head_cy + 2, x + 12, head_cy + 44, color, r=10, lw=2)
    return a.image()
