"""The demo gun catalogue, written out as data/config.plist by gen/catalogue_plist.py.

Shoot modes: 1 automatic (fires every 60 / shootSpeed s while the finger is down),
2 single shot that must finish its timeline, 0 plain single shot.
bulletNum is the listed magazine; the game caps it at 15, so some entries list more.
unlockBulletNum is the progress needed to unlock the gun; the first gun of a
category and both special weapons are always open, so theirs is 0.
"""

SINGLE, AUTO, MUST_FINISH = 0, 1, 2


def _gun(index, name, mode, speed, bullets, unlock, throw):
    return {
        "index": f"{index:02d}",
        "name": name,
        "shootMode": mode,
        "shootSpeed": speed,
        "bulletNum": bullets,
        "unlockBulletNum": unlock,
        "throwSpeed": float(throw),
    }


def _category(code, name, guns):
    return {"type": code, "name": name, "guns": [_gun(i + 1, *g) for i, g in enumerate(guns)]}


CATALOGUE = [
    _category("01", "Pistols", [
        ("Sparrow 9", SINGLE, 300, 8, 0, 1.0),
        ("Kestrel 45", SINGLE, 300, 7, 30, 1.2),
        ("Ridgeback C", SINGLE, 300, 12, 60, 1.5),
        ("Marlin Target", SINGLE, 300, 10, 100, 1.8),
        ("Halcyon Auto", AUTO, 900, 18, 150, 2.2),
        ("Obsidian XL", SINGLE, 300, 20, 220, 2.6),
    ]),
    _category("02", "Revolvers", [
        ("Drifter Six", SINGLE, 240, 6, 0, 1.0),
        ("Prairie Snub", SINGLE, 240, 6, 40, 1.4),
        ("Longhorn 44", SINGLE, 240, 6, 90, 1.9),
        ("Goldrush Magnum", SINGLE, 240, 6, 160, 2.5),
    ]),
    _category("03", "Shotguns", [
        ("Homestead Pump", MUST_FINISH, 70, 5, 0, 1.0),
        ("Breaker 12", MUST_FINISH, 70, 7, 50, 1.5),
        ("Bulldog Riot", MUST_FINISH, 80, 8, 110, 2.0),
        ("Tempest Drum", AUTO, 300, 20, 200, 2.8),
    ]),
    _category("04", "Rifles", [
        ("Ranger R1", AUTO, 600, 30, 0, 1.0),
        ("Talon Carbine", AUTO, 700, 30, 60, 1.5),
        ("Vanguard BR", SINGLE, 400, 20, 120, 2.0),
        ("Bastion AR", AUTO, 750, 30, 200, 2.6),
        ("Aurora Mk II", AUTO, 800, 40, 300, 3.2),
    ]),
    _category("05", "Sniper Rifles", [
        ("Needle 308", MUST_FINISH, 40, 5, 0, 1.5),
        ("Longwatch", MUST_FINISH, 40, 10, 120, 2.5),
        ("Glacier 50", MUST_FINISH, 30, 8, 280, 4.0),
    ]),
    _category("06", "Machine Guns", [
        ("Rattler LMG", AUTO, 650, 100, 0, 1.2),
        ("Anvil 7", AUTO, 550, 75, 100, 1.8),
        ("Grinder HX", AUTO, 900, 200, 180, 2.6),
        ("Bulwark HMG", AUTO, 450, 100, 300, 3.5),
    ]),
    _category("07", "SMGs", [
        ("Wasp 9", AUTO, 750, 25, 0, 1.0),
        ("Hornet PDW", AUTO, 850, 30, 50, 1.5),
        ("Buzzsaw", AUTO, 900, 32, 100, 2.0),
        ("Mamba Silent", AUTO, 700, 30, 160, 2.5),
        ("Cyclone Vx", AUTO, 900, 50, 240, 3.0),
    ]),
    _category("08", "Explosives", [
        ("Thunderbolt RL", SINGLE, 30, 1, 0, 1.0),
        ("Pineapple Charge", SINGLE, 30, 1, 0, 1.0),
    ]),
]
