"""The explosives' screens of category "08": the rocket launcher "ccb/Gun/08/gun_08_01.ccbi"
(root "Gun_07_01") with its two flashes "ccb/Gun/08/gun_08_fire_head.ccbi" and
"ccb/Gun/08/gun_08_fire_tail.ccbi" (root "GunFire") and the flying rocket
"ccb/Gun/08/gun_08_bullet.ccbi" (root "GunBullet"); the bomb "ccb/Gun/08/gun_08_02.ccbi"
(root "Gun_07_02"). Both screens include the control panel "ccb/GunPlaySetting.ccbi".

The layout format names sprite frames only, from sheets already in the cache: the two
screens load "img/more/more.plist", "img/bullet_anim/bullet_anim.plist" and
"img/fire/fire.plist" themselves before their nodes are read.

Rocket launcher. The rocket, the grip that travels with it, the load zone, the launch
point and the launcher layer "ly_gun" are children of one node, so that their positions
and bounding boxes share a space: the code moves the rocket and the grip by the finger's
delta, tests the grip against the load zone and slides the rocket onto the launch
point. The rocket is loaded from the muzzle, tail first: the grip sits on the rocket's
tail and the load zone on the muzzle. "ly_gun" is anchored at the launch point and the
code scales it with the screen's width, so a narrow screen shrinks the launcher about
the place where the rocket sits. The rocket is drawn before "ly_gun", so a loaded rocket
shows only its warhead outside the tube; the flying rocket is added behind them all and
leaves through the muzzle.

Bomb. The ring "sp_link" hangs by its pin from the fuse head, mirrored so that it lies on
the lever's side and is pulled away from the bomb to the right. The start zone
"lc_bomb_start" covers the ring at rest and a little more to the right; the bomb goes
off once the ring has been pulled clear of it. The code hides and shows the ring; the
timeline "delay" never animates it.

Sizes and positions are design points; x positions that follow the screen's width are
percentages, so wide screens keep the layout centred."""

CODE = "08"
SCREEN_H = 720
PANEL = "ccb/GunPlaySetting.ccbi"
FIRE_HEAD = f"ccb/Gun/{CODE}/gun_{CODE}_fire_head.ccbi"
FIRE_TAIL = f"ccb/Gun/{CODE}/gun_{CODE}_fire_tail.ccbi"

# --- rocket launcher: points in the node that holds rocket, zones and launcher -------
LAUNCHER_SIZE = (900, 400)     # rocket_launcher.png
ROCKET_SIZE = (300, 80)        # rocket.png, warhead to the right
LOADED_IN_PICTURE = (770, 235)  # the loaded rocket's centre on the launcher picture
DESIGN_W = 1280               # the width at which the code gives the launcher its own size
LAUNCH_POINT = (0, 440)        # where that centre lies in the launcher's node
ROCKET_HOME_X = 640            # the rocket at rest, below the launcher, on the 1280-point screen
ROCKET_HOME_Y = 140
GRIP_IN_ROCKET = 34            # the drag handle's x on the rocket, from its tail
GRIP_SIZE = (60, 80)
LOAD_ZONE_SIZE = (60, 110)
LOAD_ZONE_INSET = 14           # the zone's centre lies this far inside the muzzle
FIRE_SECONDS = 1.0
RECOIL = (16, 2)
HEAD_FLASH_SECONDS = 0.25
TAIL_FLASH_SECONDS = 0.4
FLASH_PEAK = 1.15              # the flashes' largest scale, early in their timeline

# The flying rocket's picture is 440 wide with the body on its right 300 points.
FLY_BODY_OFFSET = -70
FLIGHTS = [("straight", 0.7, (1700, 0)), ("rise", 0.8, (1700, 160))]

# --- bomb ------------------------------------------------------------------------------
BOMB_CENTRE_Y = 330
BOMB_SIZE = (420, 440)         # bomb_body.png
RING_SIZE = 110                # bomb_ring.png
# The pin's end on the mirrored ring picture, from its bottom-left corner.
RING_PIN = (10, 12)
START_ZONE_EXTRA = 50          # how far the zone reaches right of the ring at rest
FUSE_SECONDS = 1.2
BLAST_SECONDS = 0.9
REST_SECONDS = 0.3


def _key(time, value, easing=None):
    key = {"time": round(time, 4), "value": value}
    if easing:
        key["easing"] = easing
    return key


def _pct(x, y):
    return {"x": x, "y": y, "unit": ["percent", "points"]}


def _background():
    return {"class": "Sprite", "properties": {"spriteFrame": {"file": "img/UI/bg.png"},
                                              "position": _pct(50, SCREEN_H / 2), "localZOrder": -10}}


def _panel():
    return {"file": PANEL, "member": "playSetting", "properties": {"position": [0, 0]}}


def _centred_area(member, centre, size):
    """A hidden touch area (a colour layer) centred on a point."""
    return {"class": "LayerColor", "member": member,
            "properties": {"color": [255, 0, 0], "opacity": 90, "contentSize": list(size),
                           "anchorPoint": [0.5, 0.5], "position": list(centre)}}


# ------------------------------------------------------------------------- flashes
def flash_layout(frame, anchor, seconds):
    """A rocket flash: shown at the start of its only timeline, hidden at its end."""
    return {
        "version": 1,
        "root": {"class": "GunFire", "children": [
            {"class": "Sprite", "id": "flash", "member": "sp_fire",
             "properties": {"spriteFrame": frame, "anchorPoint": anchor, "position": [0, 0]}},
        ]},
        "sequences": [
            {"id": 0, "name": "fire", "duration": seconds, "tracks": [
                {"node": "flash", "property": "scale", "keyframes": [
                    _key(0, 0.6, "easeOut"), _key(seconds * 0.3, FLASH_PEAK), _key(seconds, 0.9)]},
                {"node": "flash", "property": "opacity", "keyframes": [
                    _key(0, 255), _key(seconds * 0.5, 255), _key(seconds, 0)]},
                {"node": "flash", "property": "visible", "keyframes": [
                    _key(0, True), _key(seconds, False)]},
            ]},
        ],
    }


# -------------------------------------------------------------------- flying rocket
def _flight(seq_id, name, seconds, travel):
    tx, ty = travel
    smoke_tracks = []
    for k, at in enumerate((0.15, 0.35), start=1):
        node = f"smoke_{k}"
        x = round(FLY_BODY_OFFSET + tx * at * at, 2)
        y = round(ty * at * at, 2)
        start = seconds * at
        smoke_tracks += [
            {"node": node, "property": "position", "keyframes": [_key(0, [x, y])]},
            {"node": node, "property": "visible", "keyframes": [_key(0, False), _key(start, True)]},
            {"node": node, "property": "scale", "keyframes": [_key(start, 0.5, "easeOut"), _key(seconds, 1.8)]},
            {"node": node, "property": "opacity", "keyframes": [_key(start, 220), _key(seconds, 0)]},
        ]
    return {
        "id": seq_id, "name": name, "duration": seconds,
        "tracks": [
            {"node": "rocket", "property": "position", "keyframes": [
                _key(0, [FLY_BODY_OFFSET, 0], "easeIn"), _key(seconds, [FLY_BODY_OFFSET + tx, ty])]},
        ] + smoke_tracks,
    }


def bullet_layout():
    smoke = [{"class": "Sprite", "id": f"smoke_{k}",
              "properties": {"spriteFrame": f"smoke_{k}.png", "visible": False}} for k in (1, 2)]
    return {
        "version": 1,
        "root": {"class": "GunBullet", "children": smoke + [
            {"class": "Sprite", "id": "rocket",
             "properties": {"spriteFrame": "rocket_fly.png", "position": [FLY_BODY_OFFSET, 0]}},
        ]},
        "sequences": [_flight(i, *flight) for i, flight in enumerate(FLIGHTS)],
    }


# ----------------------------------------------------------------- rocket launcher
def _launcher_layer(points):
    w, h = LAUNCHER_SIZE
    lx, ly = LOADED_IN_PICTURE
    mx, my = points["muzzle"]
    tx, ty = points["tail"]
    return {
        "class": "Layer", "member": "ly_gun",
        "properties": {"contentSize": [w, h], "anchorPoint": [round(lx / w, 5), round(ly / h, 5)],
                       "position": list(LAUNCH_POINT)},
        "children": [
            {"class": "Node", "id": "kick", "children": [
                {"class": "Sprite", "properties": {"spriteFrame": "rocket_launcher.png",
                                                   "anchorPoint": [0, 0], "position": [0, 0]}},
                {"file": FIRE_HEAD, "member": "fire_head", "properties": {"position": [mx, my]}},
                {"file": FIRE_TAIL, "member": "fire_tail", "properties": {"position": [tx, ty]}},
            ]},
        ],
    }


def _launcher_x(ctx, points):
    """Where the launch point lies on the 1280-point screen: the launcher with both
    flames at their largest centred, moved right by half the kick, so that neither
    flame leaves the screen even as the launcher recoils. The code scales the
    launcher with the width about the launch point, so a node placed at the same
    share of any width keeps the whole of it on that screen too."""
    lx = LOADED_IN_PICTURE[0]
    behind = lx - points["tail"][0] + ctx.frame("rocket_flame_back.png").width * FLASH_PEAK
    ahead = points["muzzle"][0] - lx + ctx.frame("rocket_flame_front.png").width * FLASH_PEAK
    # whole points, so that the moves of a drag add up to the load zone exactly
    return round((DESIGN_W - ahead + behind) / 2 + RECOIL[0] / 2)


def _rocket_home(ctx, points):
    return (ROCKET_HOME_X - _launcher_x(ctx, points), ROCKET_HOME_Y)


def _launcher_geometry(ctx, points):
    """The rocket's grip at rest and the load zone, in the launcher node's space."""
    rw, _ = ROCKET_SIZE
    hx, hy = _rocket_home(ctx, points)
    grip = (hx - rw / 2 + GRIP_IN_ROCKET, hy)
    lx, ly = LOADED_IN_PICTURE
    muzzle = (LAUNCH_POINT[0] + points["muzzle"][0] - lx, LAUNCH_POINT[1] + points["muzzle"][1] - ly)
    zone = (muzzle[0] - LOAD_ZONE_INSET, muzzle[1])
    return grip, zone


def rocket_layout(ctx):
    points = ctx.shared["more"]["launcher_points"]
    grip, zone = _launcher_geometry(ctx, points)
    percent = round(100 * _launcher_x(ctx, points) / DESIGN_W, 4)
    ctx.frame("rocket.png")
    ctx.frame("rocket_grip.png")
    _, rh = ROCKET_SIZE
    return {
        "version": 1,
        "root": {
            "class": "Gun_07_01",
            "children": [
                _background(),
                # the flying rocket is added here behind everything, at the launch point
                {"class": "Node", "id": "launcher", "properties": {"position": _pct(percent, 0)}, "children": [
                    {"class": "Sprite", "member": "sp_bullet",
                     "properties": {"spriteFrame": "rocket.png", "position": list(_rocket_home(ctx, points))},
                     "children": [
                         {"class": "Sprite", "properties": {
                             "spriteFrame": "rocket_grip.png", "scale": 0.6,
                             "position": [GRIP_IN_ROCKET, rh / 2]}},
                     ]},
                    _centred_area("lc_touch_point_bullet", grip, GRIP_SIZE),
                    _centred_area("lc_touch_point_base", zone, LOAD_ZONE_SIZE),
                    {"class": "Node", "member": "node_bullet_anim", "properties": {"position": list(LAUNCH_POINT)}},
                    _launcher_layer(points),
                ]},
                _panel(),
            ],
        },
        "sequences": [
            {"id": 0, "name": "fire", "duration": FIRE_SECONDS,
             "tracks": [
                 {"node": "kick", "property": "position", "keyframes": [
                     _key(0, [0, 0], "easeOut"), _key(0.05, [-RECOIL[0], RECOIL[1]], "easeInOut"),
                     _key(0.4, [0, 0])]},
             ],
             "callbacks": [{"time": FIRE_SECONDS, "selector": "onFireFinished"}],
             "sounds": [{"time": 0, "file": ctx.shared["sounds"]["rocket"]}]},
        ],
    }


# ---------------------------------------------------------------------------- bomb
def _ring_geometry(ctx):
    """The ring's position (its pin end) and the start zone's rectangle (x, y, w, h),
    both from the bomb's centre."""
    ax, ay = ctx.shared["more"]["bomb_ring_anchor"]
    bw, bh = BOMB_SIZE
    pin = (ax - bw / 2, ay - bh / 2)
    left, bottom = pin[0] - RING_PIN[0], pin[1] - RING_PIN[1]
    zone = (left, bottom, RING_SIZE + START_ZONE_EXTRA, RING_SIZE)
    return pin, zone


def bomb_layout(ctx):
    pin, (zx, zy, zw, zh) = _ring_geometry(ctx)
    for name in ["bomb_body.png", "bomb_ring.png"] + [f"explosion_{k}.png" for k in range(1, 7)]:
        ctx.frame(name)
    blast_frames = [f"explosion_{k}.png" for k in range(1, 7)]
    step = BLAST_SECONDS / len(blast_frames)
    end = FUSE_SECONDS + BLAST_SECONDS + REST_SECONDS
    shake = [_key(0, 0)]
    for k in range(1, 9):
        shake.append(_key(FUSE_SECONDS * (0.4 + 0.075 * k), 4 if k % 2 else -4))
    shake.append(_key(FUSE_SECONDS, 0))
    return {
        "version": 1,
        "root": {
            "class": "Gun_07_02",
            "children": [
                _background(),
                {"class": "Node", "id": "bomb", "properties": {"position": _pct(50, BOMB_CENTRE_Y)}, "children": [
                    {"class": "Sprite", "id": "body", "properties": {"spriteFrame": "bomb_body.png"}},
                    {"class": "LayerColor", "member": "lc_bomb_start",
                     "properties": {"color": [0, 255, 0], "opacity": 90, "contentSize": [zw, zh],
                                    "anchorPoint": [0, 0], "position": [round(zx, 2), round(zy, 2)]}},
                    {"class": "Sprite", "member": "sp_link",
                     "properties": {"spriteFrame": "bomb_ring.png", "flipX": True,
                                    "anchorPoint": [round(RING_PIN[0] / RING_SIZE, 5),
                                                    round(RING_PIN[1] / RING_SIZE, 5)],
                                    "position": [round(pin[0], 2), round(pin[1], 2)]}},
                    {"class": "Sprite", "id": "blast",
                     "properties": {"spriteFrame": blast_frames[0], "scale": 1.8, "visible": False}},
                ]},
                _panel(),
            ],
        },
        "sequences": [
            {"id": 0, "name": "delay", "duration": round(end, 4),
             "tracks": [
                 {"node": "body", "property": "rotation", "keyframes": shake},
                 {"node": "body", "property": "visible", "keyframes": [
                     _key(0, True), _key(FUSE_SECONDS + step, False), _key(end, True)]},
                 {"node": "blast", "property": "visible", "keyframes": [
                     _key(0, False), _key(FUSE_SECONDS, True), _key(FUSE_SECONDS + BLAST_SECONDS, False)]},
                 {"node": "blast", "property": "spriteFrame", "keyframes": [
                     _key(FUSE_SECONDS + k * step, frame) for k, frame in enumerate(blast_frames)]},
                 {"node": "blast", "property": "opacity", "keyframes": [
                     _key(FUSE_SECONDS, 255), _key(FUSE_SECONDS + BLAST_SECONDS * 0.6, 255),
                     _key(FUSE_SECONDS + BLAST_SECONDS, 0)]},
             ],
             "callbacks": [{"time": round(end, 4), "selector": "onBombFinished"}],
             "sounds": [{"time": 0, "file": "pin_pull.ogg"},
                        {"time": FUSE_SECONDS, "file": ctx.shared["sounds"]["bomb"]}]},
        ],
    }


def generate(ctx):
    for name in ("rocket_flame_front.png", "rocket_flame_back.png", "rocket_fly.png", "smoke_1.png", "smoke_2.png"):
        ctx.frame(name)
    ctx.write_layout(FIRE_HEAD, flash_layout("rocket_flame_front.png", [0, 0.5], HEAD_FLASH_SECONDS))
    ctx.write_layout(FIRE_TAIL, flash_layout("rocket_flame_back.png", [1, 0.5], TAIL_FLASH_SECONDS))
    ctx.write_layout(f"ccb/Gun/{CODE}/gun_{CODE}_bullet.ccbi", bullet_layout())
    ctx.write_layout(f"ccb/Gun/{CODE}/gun_{CODE}_01.ccbi", rocket_layout(ctx))
    ctx.write_layout(f"ccb/Gun/{CODE}/gun_{CODE}_02.ccbi", bomb_layout(ctx))
