"""Layouts of the first two screens: the preload screen "ccb/Preload.ccbi" and the
category menu "ccb/UI/ChooseGunType.ccbi".

The preload screen draws no pictures of its own: it is on screen while the
pictures are loading, and a picture read by the layout would be loaded before
the screen asks for it.
"""

FONT = "PortagoITC TT.ttf"
UI_SHEET = "img/UI/UI.plist"

SCREEN_H = 720
TEXT = [245, 240, 225, 255]
ACCENT = [255, 196, 64, 255]

# Category cards: four columns in two rows. The screen is 960 (4:3) to 1560
# (long phones) points wide; the columns spread with the width, from 240
# points apart at 960 to 320 at 1560, so the cards never touch and the grid
# never looks lost on a wide screen. A column is a percentage of the width
# plus points (a node at the percentage holds its card at the points).
CARD_SCALE = 0.8          # btn_type_*.png is 270 x 190: 216 x 152 on screen
CARD_ROWS = [445, 235]
NARROW, WIDE = 960, 1560
SPACING = (240, 320)      # between column centres at NARROW and at WIDE


def card_column(i):
    """Column i (0..3) as (percent, points): x = percent of the width + points."""
    m = 2 * i - 3                                    # -3, -1, 1, 3 half-spacings from the centre
    per_point = (SPACING[1] - SPACING[0]) / (WIDE - NARROW) / 2
    return 50 + 100 * m * per_point, m * (SPACING[0] / 2 - NARROW * per_point)


def column_x(i, width):
    percent, points = card_column(i)
    return width * percent / 100 + points


def _pct(x, y):
    return {"x": x, "y": y, "unit": ["percent", "points"]}


def _ui_frame(ctx, name):
    """A frame of the interface sheet, which the layout names for the reader to load."""
    ctx.frame(name)
    return name


def _label(text, size, position, member=None, color=TEXT, node_id=None):
    node = {"class": "Label",
            "properties": {"text": text, "fontFile": FONT, "fontSize": size, "position": position,
                           "horizontalAlignment": "center", "textColor": color}}
    if member:
        node["member"] = member
    if node_id:
        node["id"] = node_id
    return node


# ------------------------------------------------------------------ preload screen
def preload_layout():
    return {
        "version": 1,
        "root": {
            "class": "Preload",
            "children": [
                {"class": "LayerGradient",
                 "properties": {"startColor": [46, 52, 64, 255], "endColor": [12, 14, 20, 255]}},
                _label("GUN SIMULATOR", 84, _pct(50, 440), color=ACCENT, node_id="title"),
                _label("Eight weapon categories. Pick one and open fire.", 26, _pct(50, 360)),
                {"class": "LayerColor",
                 "properties": {"color": [255, 196, 64], "opacity": 200, "contentSize": [420, 4],
                                "anchorPoint": [0.5, 0.5],
                                "position": _pct(50, 250)}},
                _label("Loading...00%", 34, _pct(50, 200), member="lb_percent"),
            ],
        },
        "sequences": [
            {"id": 0, "name": "pulse", "duration": 1.6, "next": 0, "tracks": [
                {"node": "title", "property": "scale", "keyframes": [
                    {"time": 0, "value": 1.0, "easing": "easeInOut"},
                    {"time": 0.8, "value": 1.04, "easing": "easeInOut"},
                    {"time": 1.6, "value": 1.0}]}]},
        ],
        "autoPlaySequenceId": 0,
    }


# ------------------------------------------------------------------ category menu
def _type_button(ctx, position):
    code = f"{position + 1:02d}"
    percent, points = card_column(position % 4)
    row = CARD_ROWS[position // 4]
    return {"class": "Node", "properties": {"position": _pct(round(percent, 4), row)}, "children": [
        {"class": "ControlButton", "member": f"btn_type_{code}",
         "selector": {"name": f"onType{code}Btn"},
         "properties": {"position": [round(points, 4), 0], "zoomOnTouchDown": True, "scale": CARD_SCALE,
                        "backgroundSpriteFrames": {
                            "normal": _ui_frame(ctx, f"btn_type_{code}.png"),
                            "highlighted": _ui_frame(ctx, f"btn_type_{code}_down.png")}}}]}


# The new-player hint points down at the first category, the one the menu's
# first button opens, with the bubble to the arrow's right, between the top row
# and the title (the title leaves that corner free at every width).
HINT_ARROW_GAP = 6       # between the card's top and the arrow's tip, at the arrow's lowest
HINT_BOB = 14            # how far the arrow rises and falls
HINT_ARROW_H = 120       # hint_arrow.png
BUBBLE_TAIL = 22         # hint_bubble_side.png's tail, left of its body (ui.side_bubble)


def _card_top(row):
    return CARD_ROWS[row] + 190 * CARD_SCALE / 2


def _new_player_layer(ctx):
    bubble = ctx.frame("hint_bubble_side.png")
    arrow = ctx.frame("hint_arrow.png")
    first, _ = card_column(0)
    arrow_x, arrow_y = _arrow_at(0)
    bubble_x = arrow_x + arrow.width / 2 + bubble.width / 2
    return {"class": "Layer", "member": "layer_new_player",
            "properties": {"localZOrder": 10},
            "children": [
                {"class": "Node", "properties": {"position": _pct(round(first, 4), 0)}, "children": [
                    {"class": "Sprite", "id": "hint_arrow",
                     "properties": {"spriteFrame": _ui_frame(ctx, "hint_arrow.png"),
                                    "position": [arrow_x, arrow_y]}},
                    {"class": "Sprite",
                     "properties": {"spriteFrame": _ui_frame(ctx, "hint_bubble_side.png"),
                                    "position": [round(bubble_x, 4), round(_card_top(0) + 4 + bubble.height / 2, 4)]},
                     "children": [
                         {"class": "Label",
                          "properties": {"text": "Pick a category to start!", "fontFile": FONT,
                                         "fontSize": 20, "textColor": [30, 34, 44, 255],
                                         "position": [(BUBBLE_TAIL + bubble.width - 4) / 2, bubble.height / 2]}},
                     ]},
                ]},
            ]}


def _arrow_at(rise):
    """The arrow over the first column's top card, in its column node, `rise`
    points above its lowest place."""
    return [round(card_column(0)[1], 4), round(_card_top(0) + HINT_ARROW_GAP + HINT_ARROW_H / 2 + rise, 4)]


def _bob_keyframes(duration, period):
    low, high = _arrow_at(0), _arrow_at(HINT_BOB)
    keys = []
    for i in range(int(duration / period) + 1):
        keys.append({"time": round(i * period, 3), "value": low if i % 2 == 0 else high, "easing": "easeInOut"})
    return keys


def choose_gun_type_layout(ctx):
    cards = [_type_button(ctx, position) for position in range(8)]
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "ChooseGunType",
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                                   "position": _pct(50, SCREEN_H / 2)}},
                {"class": "Sprite", "id": "spiral",
                 "properties": {"spriteFrame": {"file": "img/UI/bg_spiral.png"}, "opacity": 28,
                                "color": [255, 196, 64], "scale": 1.6, "position": _pct(50, 340)}},
                {"class": "Sprite", "properties": {"spriteFrame": _ui_frame(ctx, "menu_title.png"),
                                                   "scale": 0.8, "position": _pct(50, 645)}},
                *cards,
                _new_player_layer(ctx),
            ],
        },
        # One looping timeline: the sunburst turns by one ray (24 rays, 15 degrees) so the
        # loop is seamless, and the hint arrow bobs towards the cards.
        "sequences": [
            {"id": 0, "name": "idle", "duration": 8.0, "next": 0, "tracks": [
                {"node": "spiral", "property": "rotation", "keyframes": [
                    {"time": 0, "value": 0}, {"time": 8.0, "value": 15}]},
                {"node": "hint_arrow", "property": "position", "keyframes": _bob_keyframes(8.0, 0.5)}]},
        ],
        "autoPlaySequenceId": 0,
    }


def generate(ctx):
    ctx.write_layout("ccb/Preload.ccbi", preload_layout())
    ctx.write_layout("ccb/UI/ChooseGunType.ccbi", choose_gun_type_layout(ctx))
