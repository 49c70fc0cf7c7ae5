"""The special weapons' sheet "img/more/more.plist": the revolver's cylinder (front view
for the spin, open view for loading), chamber cartridges and spare cartridges; the
rocket, its launcher and drag grip; the bomb and its ring.

Shares ctx.shared["more"]: the open cylinder's chamber geometry and the launcher's points.
"""
from art import special

PHASE = 0


def generate(ctx):
    launcher, launcher_points = special.launcher()
    bomb, bomb_points = special.bomb_body()
    frames = {
        "revolver_cylinder.png": special.cylinder_front(),
        "revolver_cylinder_open.png": special.cylinder_open(),
        "revolver_chamber_bullet.png": special.chamber_cartridge(),
        "revolver_cartridge.png": special.spare_cartridge(),
        "cartridge_tray.png": special.cartridge_tray(),
        "rocket.png": special.rocket(),
        "rocket_launcher.png": launcher,
        "rocket_grip.png": special.grip(),
        "bomb_body.png": bomb,
        "bomb_ring.png": special.bomb_ring(),
    }
    ctx.write_sheet("img/more/more.plist", frames)
    h = special.guns.H
    ctx.shared["more"] = {
        # chamber k (0 = top, clockwise) of the 460 x 460 open cylinder, from its centre
        "chamber_radius": special.CHAMBER_RADIUS,
        "launcher_points": {k: (x, h - y) for k, (x, y) in launcher_points.items()},
        "bomb_ring_anchor": (bomb_points["ring_anchor"][0], bomb.height - bomb_points["ring_anchor"][1]),
    }
