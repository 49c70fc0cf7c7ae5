"""The range's effect sheet "img/fire/fire.plist" (the gun screen loads it): muzzle
flashes "fire_%s_1.png" / "fire_%s_2.png" per category, rocket flames, the thrown
bottles "bottle_%d.png" (0, the bomb, to 10) with their shards "broken_%s_%d.png",
and the explosion frames "explosion_%d.png"."""
from art import effects

PHASE = 0
BOTTLE_IDS = range(0, 11)


def _bottle_job(bottle_id):
    image = effects.bottle(bottle_id)
    pieces = effects.shards(bottle_id, image) if bottle_id != 0 else {}
    return bottle_id, image, pieces


def generate(ctx):
    frames = effects.muzzle_flashes()
    for bottle_id, image, pieces in ctx.map(_bottle_job, BOTTLE_IDS):
        frames[f"bottle_{bottle_id}.png"] = image
        for number, piece in pieces.items():
            frames[f"broken_{bottle_id}_{number}.png"] = piece
    for step in range(1, 7):
        frames[f"explosion_{step}.png"] = effects.explosion(step - 1)
    ctx.write_sheet("img/fire/fire.plist", frames)
