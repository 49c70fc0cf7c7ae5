"""The revolver's screens: one range "ccb/Gun/02/gun_02_%s.ccbi" (root "RevolverGun") for
every revolver of the catalogue, the cylinder "ccb/RevolverGunRounder.ccbi" (root
"RevolverGunRounder") included in each of them, and the loading screen
"ccb/Gun/02/LoadBullet_02_01.ccbi" (root "RevolverGunLoadBulletUI").

A revolver range is the ordinary gun screen (the pieces come from range_layouts.py)
with the cylinder bottom right, the odds label beside it and a shooting hint over the
gun. Its first timeline is the shot: a heavy kick and the revolver's shot sound.

The game code loads no sheet for these screens: each file lists the sheets whose frames
it names ("img/more/more.plist" for the cylinder and cartridges, the interface sheet
for the hint and the back button) in "spriteSheets".

Sizes and positions are design points; x positions that follow the screen's width are
percentages, so wide screens keep the layout centred."""
import importlib.util
import math
import sys
from pathlib import Path

FONT = "PortagoITC TT.ttf"
CODE = "02"
SCREEN_H = 720

MORE_SHEET = "img/more/more.plist"
UI_SHEET = "img/UI/UI.plist"
CYLINDER = "revolver_cylinder.png"
CYLINDER_OPEN = "revolver_cylinder_open.png"
CHAMBER_BULLET = "revolver_chamber_bullet.png"
CARTRIDGE = "revolver_cartridge.png"
TRAY = "cartridge_tray.png"

ROUNDER_CENTRE = (-330, 160)  # from the bottom-right corner
SPIN_SECONDS = 0.8
SHOT_SECONDS = 0.25
RECOIL = (26, 14)             # points back, degrees up

# The loading screen's two halves, side by side on screens from 960 points
# wide (4:3) to 1560 (long phones): a centre's x on the narrowest screen and on
# a 16:9 one (1280; it moves in proportion to the width), and its y. On 16:9
# the cylinder and the tray's first cartridge stay where players know them.
NARROW, USUAL = 960, 1280
OPEN_CENTRE = ((235, 460.8), 350)
TRAY_SCALE = 0.9              # cartridge_tray.png is 520 x 200
TRAY_CENTRE = ((715, 951.8), 250)
HINT_SIZE = 20
HINT_YS = (128, 98)           # the two instruction lines, between the tray and the floor's edge


def _across(xs, y, child):
    """`child` with its centre at x = xs[0] on the narrowest screen and xs[1] on
    a 16:9 one, at `y`: a node at a percentage of the width holds it at points."""
    per_point = (xs[1] - xs[0]) / (USUAL - NARROW)
    points = xs[0] - per_point * NARROW
    child.setdefault("properties", {})["position"] = [round(points, 2), 0]
    return {"class": "Node", "properties": {"position": _pct(round(per_point * 100, 4), y)}, "children": [child]}


def _range_layouts():
    """The ordinary gun screen's module (already loaded by the generator)."""
    module = sys.modules.get("gen_range_layouts")
    if module is None:
        path = Path(__file__).with_name("range_layouts.py")
        spec = importlib.util.spec_from_file_location("gen_range_layouts", path)
        module = importlib.util.module_from_spec(spec)
        sys.modules[spec.name] = module
        spec.loader.exec_module(module)
    return module


def _key(time, value, easing=None):
    key = {"time": round(time, 4), "value": value}
    if easing:
        key["easing"] = easing
    return key


def _pct(x, y):
    return {"x": x, "y": y, "unit": ["percent", "points"]}


def _label(text, size, position, colour, anchor=(0.5, 0.5), member=None):
    node = {"class": "Label",
            "properties": {"text": text, "fontFile": FONT, "fontSize": size, "position": position,
                           "anchorPoint": list(anchor), "horizontalAlignment": "center",
                           "textColor": colour}}
    if member:
        node["member"] = member
    return node


def _more(ctx, name):
    """A frame of the special weapons' sheet, which the files naming it list."""
    if ctx.frame(name).plist != MORE_SHEET:
        raise ValueError(f"{name} is not a frame of {MORE_SHEET}")
    return name


def _size(ctx, name):
    info = ctx.frame(name)
    return info.width, info.height


# ------------------------------------------------------------------------------- cylinder
def rounder_layout(ctx):
    w, h = _size(ctx, CYLINDER)
    return {
        "version": 1,
        "spriteSheets": [MORE_SHEET],
        "root": {
            "class": "RevolverGunRounder",
            "properties": {"contentSize": [w, h], "anchorPoint": [0.5, 0.5]},
            "children": [
                {"class": "Sprite", "id": "cylinder", "member": "sp_rounder",
                 "properties": {"spriteFrame": _more(ctx, CYLINDER), "position": [w / 2, h / 2]}},
            ],
        },
        "sequences": [
            # spins fast, slows down and locks with a click
            {"id": 0, "name": "spin", "duration": SPIN_SECONDS, "tracks": [
                {"node": "cylinder", "property": "rotation", "keyframes": [
                    _key(0, 0, "easeOut"), _key(SPIN_SECONDS, 1080)]},
            ], "sounds": [{"time": 0, "file": "revolver_spin.ogg"},
                          {"time": SPIN_SECONDS, "file": "revolver_click.ogg"}]},
        ],
    }


# ---------------------------------------------------------------------------- revolver range
def _shot_sequence(grip, sound):
    gx, gy = grip
    back, angle = RECOIL
    return {"id": 0, "name": "shot", "duration": SHOT_SECONDS, "tracks": [
        {"node": "kick", "property": "position", "keyframes": [
            _key(0, [gx, gy], "easeOut"), _key(0.04, [gx - back, gy + back * 0.3], "easeInOut"),
            _key(SHOT_SECONDS * 0.9, [gx, gy])]},
        {"node": "kick", "property": "rotation", "keyframes": [
            _key(0, 0, "easeOut"), _key(0.04, -angle, "easeInOut"), _key(SHOT_SECONDS * 0.9, 0)]},
    ], "sounds": [{"time": 0, "file": sound}]}


def _shoot_hint(ctx, ranges):
    return {"class": "Layer", "member": "layer_new_player_fire",
            "properties": {"contentSize": [0, 0], "position": _pct(50, 520)},
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": ranges._frame(ctx, "hint_bubble.png"),
                                                   "scale": 0.7}},
                _label("Tap to pull the trigger", 24, [0, 0], [40, 40, 48, 255]),
            ]}


def _odds(ctx):
    """The cylinder and, left of it, the odds that the next pull fires."""
    x, y = ROUNDER_CENTRE
    size, _ = _size(ctx, CYLINDER)
    left = x - size / 2 - 24
    return {"class": "Node", "id": "corner", "properties": {"position": _pct(100, 0)}, "children": [
        {"file": "ccb/RevolverGunRounder.ccbi", "member": "gunRounder", "properties": {"position": [x, y]}},
        _label("NEXT PULL", 22, [left, y + 30], [200, 206, 220, 255], anchor=(1, 0.5)),
        _label("0.00%", 44, [left, y - 14], [255, 214, 96, 255], anchor=(1, 0.5), member="lb_chance"),
        _label("tap the cylinder to spin", 18, [x, y - size / 2 - 28], [160, 168, 184, 255],
               anchor=(0.5, 0)),
    ]}


def gun_layout(ctx, gun):
    ranges = _range_layouts()
    size = ctx.shared["gun_picture_size"]
    points = ctx.shared["gun_points"][(CODE, gun["index"])]
    ex, ey = points["ejection"]
    w, _ = size
    port = [ranges.GUN_SHIFT_X - w / 2 + ex, ranges.GUN_BASE_Y + ey]
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "RevolverGun",
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                                   "position": _pct(50, SCREEN_H / 2), "localZOrder": -10}},
                {"class": "LayerColor", "member": "lc_fire_touch",
                 "properties": {"color": [255, 255, 255], "opacity": 0,
                                "contentSize": {"width": 100, "height": 100, "unit": "percent"}}},
                {"class": "Node", "id": "range", "properties": {"position": _pct(50, 0)}, "children": [
                    ranges._gun_layer(ctx, CODE, gun, points, size),
                    {"class": "Node", "member": "node_bullet_anim", "properties": {"position": port}},
                ]},
                {"file": "ccb/UI/LoadingLayer.ccbi", "member": "loadingbar",
                 "properties": {"position": ranges.LOADING_POS}},
                _odds(ctx),
                _shoot_hint(ctx, ranges),
                ranges._mode_buttons(ctx),
                {"file": "ccb/GunPlaySetting.ccbi", "member": "playSetting", "properties": {"position": [0, 0]}},
            ],
        },
        "sequences": [_shot_sequence(points["grip"], ctx.shared["sounds"]["shots"][CODE])],
    }


# ---------------------------------------------------------------------------- loading screen
def chamber_offsets(ctx):
    """Chamber k of the open cylinder from its centre, in design points (y up): the
    first at the top, then clockwise, as the picture draws them."""
    radius = ctx.shared["more"]["chamber_radius"]
    out = []
    for k in range(6):
        angle = math.radians(90 - 60 * k)
        out.append([round(radius * math.cos(angle), 2), round(radius * math.sin(angle), 2)])
    return out


def _cylinder_open(ctx):
    children = [{"class": "Sprite", "properties": {"spriteFrame": _more(ctx, CYLINDER_OPEN)}}]
    for k, offset in enumerate(chamber_offsets(ctx)):
        # the tag is the chamber the sprite stands for
        children.append({"class": "Sprite", "member": f"sp_loaded_bullet_{k + 1}",
                         "properties": {"spriteFrame": _more(ctx, CHAMBER_BULLET), "position": offset, "tag": k}})
    return _across(*OPEN_CENTRE, {"class": "Node", "id": "cylinder", "children": children})


def _tray(ctx):
    tw, th = _size(ctx, TRAY)
    children = [{"class": "Sprite", "properties": {"spriteFrame": _more(ctx, TRAY)}}]
    for k in range(6):
        # standing in the tray's six slots, which the picture spaces evenly
        x = -tw / 2 + 48 + k * (tw - 96) / 5
        children.append({"class": "Sprite", "member": f"sp_bullet_{k + 1}",
                         "properties": {"spriteFrame": _more(ctx, CARTRIDGE), "anchorPoint": [0.5, 0],
                                        "position": [round(x, 2), -th / 2 + 40]}})
    return _across(*TRAY_CENTRE, {"class": "Node", "id": "tray", "properties": {"scale": TRAY_SCALE},
                                  "children": children})


def load_bullet_layout(ctx):
    ranges = _range_layouts()
    full = {"width": 100, "height": 100, "unit": "percent"}
    return {
        "version": 1,
        "spriteSheets": [MORE_SHEET, UI_SHEET],
        "root": {
            "class": "RevolverGunLoadBulletUI",
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                                   "position": _pct(50, SCREEN_H / 2)}},
                {"class": "LayerColor", "properties": {"color": [8, 10, 16], "opacity": 120, "contentSize": full}},
                _label("LOAD THE CYLINDER", 46, _pct(50, 660), [255, 236, 170, 255]),
                _cylinder_open(ctx),
                _tray(ctx),
                # under the tray, on the plain floor: above it the target boards of
                # the background would show through the letters
                _across(TRAY_CENTRE[0], HINT_YS[0], _label("Tap a chamber to load or unload it", HINT_SIZE,
                                                           [0, 0], [220, 226, 236, 255])),
                _across(TRAY_CENTRE[0], HINT_YS[1], _label("Tap the cartridges to fill or empty all six",
                                                           HINT_SIZE, [0, 0], [220, 226, 236, 255])),
                {"class": "Menu", "children": [
                    {"class": "MenuItemImage", "selector": {"name": "onBackMenu"},
                     "properties": {"normal": ranges._frame(ctx, "btn_back_round.png"), "position": [70, 650]}},
                ]},
            ],
        },
    }


def generate(ctx):
    ctx.write_layout("ccb/RevolverGunRounder.ccbi", rounder_layout(ctx))
    ctx.write_layout("ccb/Gun/02/LoadBullet_02_01.ccbi", load_bullet_layout(ctx))
    for cat, gun in ctx.guns():
        if cat["type"] == CODE:
            ctx.write_layout(f"ccb/Gun/{CODE}/gun_{CODE}_{gun['index']}.ccbi", gun_layout(ctx, gun))
