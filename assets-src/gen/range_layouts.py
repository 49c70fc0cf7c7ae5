"""The firing range's screens: the control panel "ccb/GunPlaySetting.ccbi" (root
"GunPlaySetting") and one gun screen "ccb/Gun/%s/gun_%s_%s.ccbi" (root "Gun") for every
gun of the ordinary categories.

A gun screen holds the gun picture in "ly_gun" with its flash at the muzzle, the shell
node "node_bullet_anim" at the ejection port, the unlock display, the mode buttons and
the included panel. Its first timeline is the shot: a recoil kick and the category's
shot sound. The kick moves a node inside "ly_gun", never "ly_gun" itself, whose scale
belongs to the game mode.

"ly_gun" is anchored at the ejection port and sits exactly where "node_bullet_anim" is,
so when the mode shrinks the gun the port stays put and the shells, which take the
gun's scale, still leave from it.

Sizes and positions are design points; x positions that follow the screen's width are
percentages, so wide screens keep the layout centred."""

FONT = "PortagoITC TT.ttf"
UI_SHEET = "img/UI/UI.plist"

# The ordinary gun screen's categories (the revolvers and the explosives have their own).
GUN_CODES = ["01", "03", "04", "05", "06", "07"]
AUTO, MUST_FINISH = 1, 2

SCREEN_H = 720
GUN_BASE_Y = 140          # bottom of the gun picture canvas; the magazine row is 100..180
GUN_SHIFT_X = 80          # the picture sits a little right of the centre, away from the bar
LOADING_SIZE = (300, 240)  # the unlock display's content size (range_parts.py)
LOADING_POS = [16, SCREEN_H - LOADING_SIZE[1] - 16]

# Recoil per category: how far the gun kicks back (points) and up (degrees).
RECOIL = {"01": (18, 9), "03": (30, 11), "04": (14, 3), "05": (34, 7), "06": (10, 2), "07": (10, 3)}
SINGLE_SHOT_SECONDS = 0.2
MAX_CYCLE_SECONDS = 1.2


def _key(time, value, easing=None):
    key = {"time": round(time, 4), "value": value}
    if easing:
        key["easing"] = easing
    return key


def _frame(ctx, name):
    """A frame of the interface sheet, which every file here lists in "spriteSheets"."""
    if ctx.frame(name).plist != UI_SHEET:
        raise ValueError(f"{name} is not a frame of {UI_SHEET}")
    return name


def _pct(x, y):
    return {"x": x, "y": y, "unit": ["percent", "points"]}


def shot_seconds(gun):
    """Automatic guns finish the kick before the next round; a gun that must finish its
    shot cycles its action for as long as the catalogue's rate allows; every other gun
    kicks for 0.2 s."""
    rate = 60.0 / gun["shootSpeed"]
    if gun["shootMode"] == AUTO:
        return round(min(SINGLE_SHOT_SECONDS, 0.8 * rate), 3)
    if gun["shootMode"] == MUST_FINISH:
        return round(min(rate, MAX_CYCLE_SECONDS), 3)
    return SINGLE_SHOT_SECONDS


# ------------------------------------------------------------------------------ gun screen
def _shot_sequence(code, gun, grip, sound):
    seconds = shot_seconds(gun)
    back, angle = RECOIL[code]
    gx, gy = grip
    peak = round(min(0.04, seconds * 0.3), 4)
    rest = round(seconds * 0.8, 4)
    tracks = [
        {"node": "kick", "property": "position", "keyframes": [
            _key(0, [gx, gy], "easeOut"), _key(peak, [gx - back, gy + back * 0.2], "easeInOut"),
            _key(rest, [gx, gy])]},
        {"node": "kick", "property": "rotation", "keyframes": [
            _key(0, 0, "easeOut"), _key(peak, -angle, "easeInOut"), _key(rest, 0)]},
    ]
    if gun["shootMode"] == MUST_FINISH:
        # the pump or bolt: the gun dips and comes back before it may fire again
        tracks[1]["keyframes"][-1] = _key(seconds * 0.45, 0, "easeInOut")
        tracks[1]["keyframes"] += [_key(seconds * 0.65, 4, "easeInOut"), _key(seconds * 0.9, 0)]
    return {"id": 0, "name": "shot", "duration": seconds, "tracks": tracks,
            "sounds": [{"time": 0, "file": sound}]}


def _gun_layer(ctx, code, gun, points, size):
    w, h = size
    ex, ey = points["ejection"]
    mx, my = points["muzzle"]
    gx, gy = points["grip"]
    picture = f"img/gun/{code}/gun_{code}_{gun['index']}.png"
    return {
        "class": "Layer", "member": "ly_gun", "id": "gun",
        "properties": {"contentSize": [w, h], "anchorPoint": [round(ex / w, 5), round(ey / h, 5)],
                       "position": [GUN_SHIFT_X - w / 2 + ex, GUN_BASE_Y + ey]},
        "children": [
            {"class": "Node", "id": "kick", "properties": {"position": [gx, gy]}, "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": picture},
                                                   "anchorPoint": [0, 0], "position": [-gx, -gy]}},
                {"file": f"ccb/Gun/{code}/gun_{code}_fire.ccbi", "member": "fire",
                 "properties": {"position": [mx - gx, my - gy]}},
            ]},
        ],
    }


def _mode_buttons(ctx):
    def button(member, selector, frame):
        return {"class": "ControlButton", "member": member, "selector": {"name": selector},
                "properties": {"position": [70, 70], "backgroundSpriteFrames": {"normal": _frame(ctx, frame)}}}
    return {
        "class": "Layer", "member": "ly_mode_manager",
        "properties": {"contentSize": [140, 140], "anchorPoint": [1, 0], "position": _pct(100, 200)},
        "children": [
            button("btn_mode_bottle", "onChangeToBottleMode", "btn_mode_bottle.png"),
            button("btn_mode_nomal", "onChangeToNormalMode", "btn_mode_normal.png"),
        ],
    }


def gun_layout(ctx, code, gun):
    size = ctx.shared["gun_picture_size"]
    points = ctx.shared["gun_points"][(code, gun["index"])]
    ex, ey = points["ejection"]
    w, _ = size
    port = [GUN_SHIFT_X - w / 2 + ex, GUN_BASE_Y + ey]
    sound = ctx.shared["sounds"]["shots"][code]
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {
            "class": "Gun",
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                                   "position": _pct(50, SCREEN_H / 2), "localZOrder": -10}},
                {"class": "LayerColor", "member": "lc_fire_touch",
                 "properties": {"color": [255, 255, 255], "opacity": 0,
                                "contentSize": {"width": 100, "height": 100, "unit": "percent"}}},
                # the shells are added beside "node_bullet_anim", behind the gun
                {"class": "Node", "id": "range", "properties": {"position": _pct(50, 0)}, "children": [
                    _gun_layer(ctx, code, gun, points, size),
                    {"class": "Node", "member": "node_bullet_anim", "properties": {"position": port}},
                ]},
                {"file": "ccb/UI/LoadingLayer.ccbi", "member": "loadingbar", "properties": {"position": LOADING_POS}},
                _mode_buttons(ctx),
                {"file": "ccb/GunPlaySetting.ccbi", "member": "playSetting", "properties": {"position": [0, 0]}},
            ],
        },
        "sequences": [_shot_sequence(code, gun, points["grip"], sound)],
    }


# ---------------------------------------------------------------------------- control panel
SETTINGS_SIZE = (320, 340)
RELOAD_SIZE = (780, 420)
RELOAD_SOUND = "reload.ogg"


def _label(member, text, position, visible=True):
    return {"class": "Label", "member": member,
            "properties": {"text": text, "fontFile": FONT, "fontSize": 26, "position": position,
                           "horizontalAlignment": "left", "anchorPoint": [0, 0.5], "visible": visible,
                           "textColor": [235, 240, 250, 255]}}


def _settings(ctx):
    w, h = SETTINGS_SIZE
    return {
        "class": "Node", "id": "corner", "properties": {"position": _pct(100, SCREEN_H)},
        "children": [
            {"class": "Layer", "id": "settings",
             "properties": {"contentSize": [w, h], "anchorPoint": [1, 1], "position": [-24, -118],
                            "visible": False},
             "children": [
                 {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "setting_panel.png"),
                                                    "position": [w / 2, h / 2]}},
                 _label("lb_setting_sound", "Sound", [36, 226]),
                 _label("lb_setting_vibrate", "Vibration", [36, 160]),
                 # there is no auto-reload switch on this panel
                 _label("lb_setting_auto_reload", "Auto reload", [36, 94], visible=False),
                 {"class": "Sprite", "member": "sp_setting_sound",
                  "properties": {"spriteFrame": _frame(ctx, "checkbox.png"), "position": [250, 226]}},
                 {"class": "Sprite", "member": "sp_setting_vibrate",
                  "properties": {"spriteFrame": _frame(ctx, "checkbox.png"), "position": [250, 160]}},
                 {"class": "Sprite", "member": "sp_setting_back",
                  "properties": {"spriteFrame": _frame(ctx, "back_basemap.png"), "position": [w / 2, 62]}},
                 {"class": "Menu", "member": "menu_configs"},
             ]},
            {"class": "Menu", "children": [
                {"class": "MenuItemImage", "id": "gear", "selector": {"name": "onOpenCloseMenu"},
                 "properties": {"normal": _frame(ctx, "btn_settings.png"),
                                "selected": _frame(ctx, "btn_settings_down.png"), "position": [-64, -64]}},
            ]},
        ],
    }


def _hint(ctx, member, position):
    return {"class": "Layer", "member": member, "properties": {"contentSize": [0, 0], "position": position},
            "children": [
                {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "hint_bubble.png"),
                                                   "position": [0, 150], "scale": 0.6}},
                {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "hint_arrow.png"),
                                                   "position": [0, 70], "rotation": 90}},
            ]}


def _reload_layer(ctx):
    w, h = RELOAD_SIZE
    full = {"width": 100, "height": 100, "unit": "percent"}

    def button(member, selector, normal, disabled, x):
        return {"class": "ControlButton", "member": member, "selector": {"name": selector},
                "properties": {"position": [x, -118], "enabled": False,
                               "backgroundSpriteFrames": {"normal": _frame(ctx, normal),
                                                          "disabled": _frame(ctx, disabled)}}}
    return {
        "class": "Layer", "member": "layer_reload",
        "children": [
            {"class": "LayerColor", "id": "dim", "properties": {"color": [8, 10, 16], "opacity": 160,
                                                                "contentSize": full}},
            # the shield's menu goes here, under the buttons
            {"class": "Layer", "member": "layer_touch_shield"},
            {"class": "Node", "id": "box", "properties": {"position": _pct(50, SCREEN_H / 2)}, "children": [
                {"class": "Sprite", "properties": {"spriteFrame": _frame(ctx, "reload_panel.png")}},
                {"class": "Layer", "member": "layer_bullet",
                 "properties": {"contentSize": [700, 200], "position": [-350, -60]}},
                {"class": "Layer", "member": "layer_loading", "properties": {"contentSize": [0, 0]}},
                button("bt_back", "onBackBtn", "btn_back.png", "btn_back_off.png", -250),
                button("bt_reload", "onReloadBtn", "btn_reload.png", "btn_reload_off.png", 0),
                button("bt_next_gun", "onNextGun", "btn_next_1.png", "btn_reload_dongjie.png", 250),
                _hint(ctx, "layer_new_player_reload", [0, -80]),
                _hint(ctx, "layer_new_player_next", [250, -80]),
            ]},
        ],
    }


def panel_layout(ctx):
    return {
        "version": 1,
        "spriteSheets": [UI_SHEET],
        "root": {"class": "GunPlaySetting", "children": [_reload_layer(ctx), _settings(ctx)]},
        "sequences": [
            {"id": 0, "name": "openSetting", "duration": 0.22, "tracks": [
                {"node": "settings", "property": "visible", "keyframes": [_key(0, True)]},
                {"node": "settings", "property": "scale", "keyframes": [
                    _key(0, 0.2, "easeOut"), _key(0.16, 1.06, "easeInOut"), _key(0.22, 1.0)]},
                {"node": "gear", "property": "rotation", "keyframes": [_key(0, 0, "easeOut"), _key(0.22, 90)]},
            ]},
            {"id": 1, "name": "closeSetting", "duration": 0.16, "tracks": [
                {"node": "settings", "property": "scale", "keyframes": [_key(0, 1.0, "easeIn"), _key(0.16, 0.2)]},
                {"node": "settings", "property": "visible", "keyframes": [_key(0, True), _key(0.16, False)]},
                {"node": "gear", "property": "rotation", "keyframes": [_key(0, 90, "easeOut"), _key(0.16, 0)]},
            ]},
            {"id": 2, "name": "RELOAD", "duration": 0.3, "tracks": [
                {"node": "box", "property": "scale", "keyframes": [
                    _key(0, 0.5, "easeOut"), _key(0.18, 1.08, "easeInOut"), _key(0.3, 1.0)]},
                {"node": "dim", "property": "opacity", "keyframes": [_key(0, 0, "easeOut"), _key(0.2, 160)]},
            ],
             # the layer comes up with the sound of the magazine going out
             "sounds": [{"time": 0, "file": RELOAD_SOUND}]},
        ],
    }


def generate(ctx):
    ctx.write_layout("ccb/GunPlaySetting.ccbi", panel_layout(ctx))
    for cat, gun in ctx.guns():
        if cat["type"] in GUN_CODES:
            code = cat["type"]
            ctx.write_layout(f"ccb/Gun/{code}/gun_{code}_{gun['index']}.ccbi", gun_layout(ctx, code, gun))
