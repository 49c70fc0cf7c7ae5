"""Layouts of the gun browser: the browser "ccb/UI/SelectGun.ccbi" (root "SelectGun"),
the unlock popup "ccb/UI/PopUps.ccbi" (root "SelectGunPopups") and one preview
"ccb/Gun/%s/gun_preview_%s_%s.ccbi" (root "SelectGunCellOneGun") for every gun of the
catalogue, the rocket launcher and the bomb included.

The browser's code adds a 1000 x 720 table view centred at the bottom of the screen,
one page per cell; a cell holds the left preview at x = 0 and the right one at x = 600.
A preview is therefore 400 points wide, drawn for the left slot with the gun facing
right, towards the middle of the page; the code mirrors the right one so that both
guns point at the category's instructor, who stands between them behind the table.

Everything that must line up with the table view is placed from the screen's centre
(x given as 50 % plus points), so wide screens keep the page and its hints together.

The page is 1000 points wide, wider than a 4:3 screen (960 points): there the page's
outer 20 points lie off the screen and the page buttons, placed from the screen's
edges, lie over the page's outer band. So a card keeps clear of the page's outer
PAGE_MARGIN points, and stops short of the instructor in the middle."""

FONT = "PortagoITC TT.ttf"
UI_SHEET = "img/UI/UI.plist"

SCREEN_H = 720
TEXT = [245, 240, 225, 255]
ACCENT = [255, 196, 64, 255]
DARK_TEXT = [30, 34, 44, 255]

PAGE_W = 1000             # one cell of the browser's table view
PREVIEW_W = 400           # a preview; the right one starts at x = 600 of the cell
NARROWEST = 960           # the narrowest screen, in points (4:3)
PAGE_BUTTON_SCALE = 0.7   # btn_page_*.png is 100 x 100
PAGE_BUTTON_X = 60        # a page button's centre, from its edge of the screen
# The page's outer band that the page buttons may cover on the narrowest screen, with a gap.
PAGE_MARGIN = (PAGE_W - NARROWEST) / 2 + PAGE_BUTTON_X + 100 * PAGE_BUTTON_SCALE / 2 + 16
CARD_SCALE = 0.62         # preview_bg.png is 420 x 300
CARD_W = 420 * CARD_SCALE
CARD_CENTRE = (round(PAGE_MARGIN + CARD_W / 2, 2), 380)  # the gun's card inside a preview
GUN_SCALE = 0.4 * CARD_SCALE / 0.9  # gun pictures are 900 x 400
GIRL_SCALE = 0.7


def _frame(ctx, name):
    """A frame of the interface sheet, which every file here lists in "spriteSheets"."""
    if ctx.frame(name).plist != UI_SHEET:
        raise ValueError(f"{name} is not a frame of {UI_SHEET}")
    return name


def _pct(x, y):
    return {"x": x, "y": y, "unit": ["percent", "points"]}


def _label(text, size, position, member=None, color=TEXT, anchor=None, align="center", dimensions=None):
    props = {"text": text, "fontFile": FONT, "fontSize": size, "position": position,
             "horizontalAlignment": align, "textColor": color}
    if anchor:
        props["anchorPoint"] = anchor
    if dimensions:
        props["dimensions"] = dimensions
    node = {"class": "Label", "properties": props}
    if member:
        node["member"] = member
    return node


def _button(ctx, selector, frame, position):
    return {"class": "ControlButton", "selector": {"name": selector},
            "properties": {"position": position, "zoomOnTouchDown": True,
                           "backgroundSpriteFrames": {"normal": _frame(ctx, frame),
                                                      "highlighted": _frame(ctx, frame)}}}


def _page_button(ctx, selector, frame, edge, x):
    """A page button `x` points in from a screen edge (a node at the edge holds it)."""
    button = _button(ctx, selector, frame, [x, 0])
    button["properties"]["scale"] = PAGE_BUTTON_SCALE
    # drawn over the table view, whose outer band a 4:3 screen puts under them
    return {"class": "Node", "properties": {"position": edge, "localZOrder": 1}, "children": [button]}


def _key(time, value, easing=None):
    key = {"time": round(time, 4), "value": value}
    if easing:
        key["easing"] = easing
    return key


# ------------------------------------------------------------------------------ browser
def _left_card_x():
    """The left card's centre, from the screen's centre."""
    return -PAGE_W / 2 + CARD_CENTRE[0]


def _new_player_cover(ctx):
    card_x = _left_card_x()
    arrow_y = CARD_CENTRE[1] + 300 * CARD_SCALE / 2 + 60
    bubble = ctx.frame("hint_bubble.png")
    return {"class": "Layer", "member": "layer_new_player",
            "children": [
                {"class": "Node", "properties": {"position": _pct(50, 0)}, "children": [
                    {"class": "Sprite", "id": "hint_arrow",
                     "properties": {"spriteFrame": _frame(ctx, "hint_arrow.png"), "position": [card_x, arrow_y]}},
                    # upside down, so that its tail points up at the gun's name
                    {"class": "Sprite",
                     "properties": {"spriteFrame": _frame(ctx, "hint_bubble.png"), "flipY": True,
                                    "position": [card_x - 15, 96]},
                     "children": [
                         _label("Tap a gun to open its range!", 24, [bubble.width / 2, (bubble.height - 26) / 2],
                                color=DARK_TEXT)]},
                ]},
            ]}


def _header(ctx):
    return [
        {"class": "LayerColor",
         "properties": {"color": [10, 12, 18], "opacity": 150, "position": [0, SCREEN_H - 124],
                        "contentSize": {"width": 100, "height": 124, "unit": ["percent", "points"]}}},
        {"class": "Sprite", "member": "sp_title",
         "properties": {"spriteFrame": _frame(ctx, "button_gun_type_01.png"), "position": _pct(50, 656)}},
        _button(ctx, "onBackBtn", "btn_back_round.png", [66, 656]),
    ]


def _instructor(ctx):
    girl = ctx.frame("girl_01.png")
    feet = 330 - girl.height * GIRL_SCALE / 2
    return [
        {"class": "Sprite", "id": "spiral",
         "properties": {"spriteFrame": {"file": "img/UI/bg_spiral.png"}, "opacity": 24,
                        "color": [255, 196, 64], "scale": 1.2, "position": _pct(50, 350)}},
        {"class": "Sprite", "member": "sp_girl",
         "properties": {"spriteFrame": _frame(ctx, "girl_01.png"), "scale": GIRL_SCALE,
                        "position": _pct(50, 330)}},
        {"class": "Sprite",
         "properties": {"spriteFrame": _frame(ctx, "label_back.png"), "position": _pct(50, feet - 14)}},
        _label("Pistols", 28, _pct(50, feet - 12), member="lb_title", color=ACCENT),
    ]


def select_gun_layout(ctx):
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "SelectGun",
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                                   "position": _pct(50, SCREEN_H / 2), "localZOrder": -10}},
                *_instructor(ctx),
                *_header(ctx),
                _page_button(ctx, "onPrePageBtn", "btn_page_prev.png", _pct(0, CARD_CENTRE[1]), PAGE_BUTTON_X),
                _page_button(ctx, "onNextPageBtn", "btn_page_next.png", _pct(100, CARD_CENTRE[1]), -PAGE_BUTTON_X),
                # where the page indicator goes; the code puts it there and drops this sprite
                {"class": "Sprite", "member": "sp_pageController",
                 "properties": {"spriteFrame": {"file": "img/UI/point_s.png"}, "position": _pct(50, 48)}},
                _new_player_cover(ctx),
            ],
        },
        # The sunburst turns by one ray (24 rays, 15 degrees) so the loop is seamless; the
        # guide's arrow bobs towards the first gun.
        "sequences": [
            {"id": 0, "name": "idle", "duration": 8.0, "next": 0, "tracks": [
                {"node": "spiral", "property": "rotation", "keyframes": [_key(0, 0), _key(8.0, 15)]},
                {"node": "hint_arrow", "property": "position", "keyframes": _bob(8.0, 0.5)}]},
        ],
        "autoPlaySequenceId": 0,
    }


def _bob(duration, period):
    x = _left_card_x()
    low = CARD_CENTRE[1] + 300 * CARD_SCALE / 2 + 60
    keys = []
    for i in range(int(duration / period) + 1):
        y = low if i % 2 == 0 else low + 18
        keys.append(_key(i * period, [x, y], "easeInOut"))
    return keys


# ------------------------------------------------------------------------------ previews
def preview_layout(ctx, cat, gun):
    code, index = cat["type"], gun["index"]
    cx, cy = CARD_CENTRE
    card_w, card_h = 420 * CARD_SCALE, 300 * CARD_SCALE
    card_left, card_bottom = cx - card_w / 2, cy - card_h / 2
    # A slight tilt on every part, so the mirrored right-hand preview reads as a mirror.
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "SelectGunCellOneGun",
            "properties": {"contentSize": [PREVIEW_W, SCREEN_H]},
            "children": [
                {"class": "LayerColor", "member": "lc_bg",
                 "properties": {"color": [60, 70, 90], "opacity": 80, "contentSize": [PREVIEW_W, SCREEN_H]}},
                {"class": "Sprite", "member": "sp_gun_bg",
                 "properties": {"spriteFrame": _frame(ctx, "preview_bg.png"), "scale": CARD_SCALE,
                                "rotation": -2, "position": [cx, cy]}},
                {"class": "Sprite", "member": "sp_gun",
                 "properties": {"spriteFrame": {"file": f"img/gun/{code}/gun_{code}_{index}.png"},
                                "scale": GUN_SCALE, "anchorPoint": [0.45, 0.5], "rotation": -8,
                                "position": [cx - 6, cy + 6]}},
                {"class": "Sprite", "member": "sp_gun_locak",
                 "properties": {"spriteFrame": _frame(ctx, "lock.png"), "scale": 0.8, "rotation": 12,
                                "position": [card_left + card_w - 34, card_bottom + card_h - 22]}},
                _label(gun["name"], 28, [card_left + 18, card_bottom - 30], member="lb_title",
                       anchor=[0, 0.5], align="left"),
                {"class": "LayerColor", "member": "lc_touch",
                 "properties": {"color": [255, 255, 255], "opacity": 60, "contentSize": [card_w, card_h],
                                "position": [card_left, card_bottom]}},
            ],
        },
    }


# ------------------------------------------------------------------------------ popup
def popups_layout(ctx):
    panel = ctx.frame("popup_bg.png")
    w, h = panel.width, panel.height
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "SelectGunPopups",
            "children": [
                # the code puts the touch shield's menu in here
                {"class": "LayerColor", "member": "layer_touch_shield",
                 "properties": {"color": [0, 0, 0], "opacity": 160,
                                "contentSize": {"width": 100, "height": 100, "unit": "percent"}}},
                {"class": "Node", "id": "panel", "properties": {"position": _pct(50, SCREEN_H / 2)}, "children": [
                    {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "popup_bg.png")}},
                    {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "lock.png"),
                                                       "position": [-w / 2 + 100, 20]}},
                    _label("Unlock this gun", 30, [50, 28], member="lb_desc", dimensions=[400, 0]),
                    _button(ctx, "onGoToFire", "btn_go_fire.png", [0, -h / 2 + 70]),
                    _button(ctx, "onCloseClick", "btn_close.png", [w / 2 - 24, h / 2 - 24]),
                ]},
            ],
        },
        "sequences": [
            {"id": 0, "name": "show", "duration": 0.25, "tracks": [
                {"node": "panel", "property": "scale", "keyframes": [
                    _key(0, 0.6, "easeOut"), _key(0.18, 1.05, "easeInOut"), _key(0.25, 1.0)]}]},
        ],
        "autoPlaySequenceId": 0,
    }


def generate(ctx):
    ctx.write_layout("ccb/UI/SelectGun.ccbi", select_gun_layout(ctx))
    ctx.write_layout("ccb/UI/PopUps.ccbi", popups_layout(ctx))
    for cat, gun in ctx.guns():
        code, index = cat["type"], gun["index"]
        ctx.write_layout(f"ccb/Gun/{code}/gun_preview_{code}_{index}.ccbi", preview_layout(ctx, cat, gun))
