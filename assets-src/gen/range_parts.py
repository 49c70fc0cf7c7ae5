"""The firing range's small layouts: the muzzle flashes "ccb/Gun/%s/gun_%s_fire.ccbi"
(root "GunFire"), the ejected shells "ccb/Gun/%s/gun_%s_bullet.ccbi" (root "GunBullet")
and the unlock display "ccb/UI/LoadingLayer.ccbi" (root "Loading").

Sizes and positions are design points; the gun layouts place these roots (the flash at
the muzzle, the shell node at the ejection port, the unlock display where it fits)."""

FONT = "PortagoITC TT.ttf"

# Categories whose flash sits in a gun layout of the ordinary kind (and the revolver).
FLASH_CODES = ["01", "02", "03", "04", "05", "06", "07"]
# Categories of the ordinary gun screen: each throws out shells.
SHELL_CODES = ["01", "03", "04", "05", "06", "07"]

# A shell's flights: (name, seconds, initial velocity (x, y) in points per second,
# turns of spin). Gravity pulls them down and off the bottom of the screen; each
# fades out over its last third, so a shell that lands on screen still goes.
GRAVITY = 2600.0
FLIGHTS = {
    "01": [("eject_high", 0.7, (260, 820), 2.0), ("eject_low", 0.55, (380, 520), 1.5),
           ("eject_back", 0.85, (-150, 900), -2.5)],
    "03": [("eject_hull", 0.8, (300, 700), 1.0), ("eject_hull_far", 0.95, (450, 860), 1.5)],
    "04": [("eject_high", 0.65, (320, 860), 3.0), ("eject_low", 0.5, (460, 560), 2.0),
           ("eject_spin", 0.8, (220, 980), 4.0)],
    "05": [("eject_slow", 0.9, (240, 760), 1.5), ("eject_roll", 0.75, (340, 620), 1.0),
           ("eject_high", 1.0, (180, 960), 2.0)],
    "06": [("eject_high", 0.6, (280, 900), 3.5), ("eject_low", 0.45, (420, 600), 2.5),
           ("eject_wide", 0.7, (520, 760), 3.0)],
    "07": [("eject_high", 0.55, (300, 780), 3.0), ("eject_low", 0.45, (400, 520), 2.0),
           ("eject_back", 0.65, (-120, 860), -3.0)],
}
SAMPLE = 0.05  # seconds between the position keyframes of a flight

FLASH_SECONDS = 0.12

LOADING_SIZE = (300, 240)


def _keyframe(time, value, easing=None):
    key = {"time": round(time, 4), "value": value}
    if easing:
        key["easing"] = easing
    return key


# --------------------------------------------------------------------------- flashes
def flash_layout(code):
    frame_1, frame_2 = f"fire_{code}_1.png", f"fire_{code}_2.png"
    end = FLASH_SECONDS
    return {
        "version": 1,
        "spriteSheets": ["img/fire/fire.plist"],
        "root": {
            "class": "GunFire", "id": "fire",
            "children": [
                {"class": "Sprite", "id": "flash", "member": "sp_fire",
                 "properties": {"spriteFrame": frame_1, "anchorPoint": [0, 0.5], "position": [0, 0]}},
            ],
        },
        "sequences": [
            {"id": 0, "name": "fire", "duration": end, "tracks": [
                {"node": "flash", "property": "spriteFrame", "keyframes": [
                    _keyframe(0, frame_1), _keyframe(end * 0.4, frame_2)]},
                {"node": "flash", "property": "scale", "keyframes": [
                    _keyframe(0, 0.8), _keyframe(end * 0.4, 1.1), _keyframe(end, 0.9)]},
                {"node": "flash", "property": "visible", "keyframes": [
                    _keyframe(0, True), _keyframe(end, False)]},
            ]},
        ],
    }


# ---------------------------------------------------------------------------- shells
def _flight_sequence(seq_id, name, seconds, velocity, turns):
    vx, vy = velocity
    steps = max(2, int(round(seconds / SAMPLE)))
    positions = []
    for k in range(steps + 1):
        t = seconds * k / steps
        positions.append(_keyframe(t, [round(vx * t, 2), round(vy * t - GRAVITY * t * t / 2, 2)]))
    return {
        "id": seq_id, "name": name, "duration": seconds,
        "tracks": [
            {"node": "shell", "property": "position", "keyframes": positions},
            {"node": "shell", "property": "rotation", "keyframes": [
                _keyframe(0, 0), _keyframe(seconds, round(360 * turns, 2))]},
            {"node": "shell", "property": "opacity", "keyframes": [
                _keyframe(0, 255), _keyframe(seconds * 2 / 3, 255), _keyframe(seconds, 0)]},
        ],
    }


def bullet_layout(code):
    return {
        "version": 1,
        "spriteSheets": ["img/bullet/bullet.plist"],
        "root": {
            "class": "GunBullet", "id": "bullet",
            "children": [
                {"class": "Sprite", "id": "shell",
                 "properties": {"spriteFrame": f"shell_{code}.png", "position": [0, 0], "rotation": 0}},
            ],
        },
        "sequences": [_flight_sequence(i, *flight) for i, flight in enumerate(FLIGHTS[code])],
    }


# -------------------------------------------------------------------- unlock display
def loading_layout(ctx):
    w, h = LOADING_SIZE
    mask = ctx.frame("level_zhezhao.png")
    cx = w / 2
    # The frame is the mask's size plus a band on each side, its "NEXT UNLOCK"
    # in the bottom band: frame, gun and mask share one centre.
    gun_y = 164
    return {
        "version": 1,
        "spriteSheets": ["img/UI/UI.plist"],
        "root": {
            "class": "Loading", "id": "loading",
            "properties": {"contentSize": [w, h], "anchorPoint": [0, 0]},
            "children": [
                {"class": "Sprite", "id": "effect", "member": "sp_effect",
                 "properties": {"spriteFrame": "unlock_effect.png", "position": [cx, gun_y], "visible": False}},
                {"class": "Sprite", "properties": {"spriteFrame": "unlock_frame.png", "position": [cx, gun_y]}},
                # The gun picture is 900 x 400; a quarter of it fills the mask.
                {"class": "Sprite", "member": "sp_gun", "properties": {"position": [cx, gun_y], "scale": 0.25}},
                {"class": "Layer", "member": "layer_zhezhao",
                 "properties": {"contentSize": [mask.width, mask.height],
                                "position": [cx - mask.width / 2, gun_y - mask.height / 2]},
                 "children": [
                     {"class": "Sprite", "member": "sp_loading_bar",
                      "properties": {"spriteFrame": "level_zhezhao.png",
                                     "position": [mask.width / 2, mask.height / 2]}},
                 ]},
                {"class": "Label", "id": "percent", "member": "lb_jindu",
                 "properties": {"text": "0.00%", "fontFile": FONT, "fontSize": 22, "position": [cx, 74],
                                "horizontalAlignment": "center", "textColor": [255, 236, 170, 255]}},
                {"class": "ControlButton", "member": "bt_go_to_gun", "selector": {"name": "onGoToGun"},
                 "properties": {"position": [cx, 28], "enabled": False,
                                "backgroundSpriteFrames": {"normal": "btn_go_to_gun.png",
                                                           "disabled": "btn_go_to_gun_off.png"}}},
            ],
        },
        "sequences": [
            {"id": 0, "name": "open unlock", "duration": 0.8, "tracks": [
                {"node": "effect", "property": "scale", "keyframes": [
                    _keyframe(0, 0.4, "easeOut"), _keyframe(0.3, 1.15), _keyframe(0.8, 1.0)]},
                {"node": "effect", "property": "rotation", "keyframes": [
                    _keyframe(0, 0), _keyframe(0.8, 45)]},
                {"node": "effect", "property": "opacity", "keyframes": [
                    _keyframe(0, 0), _keyframe(0.3, 255)]},
                {"node": "percent", "property": "scale", "keyframes": [
                    _keyframe(0, 1.0), _keyframe(0.2, 1.35), _keyframe(0.5, 1.0)]},
            ]},
        ],
    }


def generate(ctx):
    for code in FLASH_CODES:
        ctx.frame(f"fire_{code}_1.png")
        ctx.frame(f"fire_{code}_2.png")
        ctx.write_layout(f"ccb/Gun/{code}/gun_{code}_fire.ccbi", flash_layout(code))
    for code in SHELL_CODES:
        ctx.frame(f"shell_{code}.png")
        ctx.write_layout(f"ccb/Gun/{code}/gun_{code}_bullet.ccbi", bullet_layout(code))
    for name in ("unlock_effect.png", "unlock_frame.png", "btn_go_to_gun.png", "btn_go_to_gun_off.png"):
        ctx.frame(name)
    ctx.write_layout("ccb/UI/LoadingLayer.ccbi", loading_layout(ctx))
