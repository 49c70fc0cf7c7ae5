"""The magazine's sheet "img/bullet/bullet.plist": per category code a slot background
"bullet_bg_%s_01.png" and a cartridge "bullet_%s_01.png" (same size), and the ejected
shell "shell_%s.png"; and "img/bullet_anim/bullet_anim.plist" with the flying rocket
and smoke puffs for the bullet layouts."""
from art import effects, special

PHASE = 0


def generate(ctx):
    codes = sorted({cat["type"] for cat in ctx.categories()} | set(effects.CARTRIDGES))
    frames = {}
    background = effects.slot_background()
    for code in codes:
        frames[f"bullet_bg_{code}_01.png"] = background.copy()
        frames[f"bullet_{code}_01.png"] = effects.cartridge(code if code in effects.CARTRIDGES else "04")
        if code in effects.SHELLS:
            frames[f"shell_{code}.png"] = effects.shell(code)
    ctx.write_sheet("img/bullet/bullet.plist", frames)

    anim = {"rocket_fly.png": special.rocket_in_flight(), "spark.png": effects.spark()}
    for k in range(1, 5):
        anim[f"smoke_{k}.png"] = effects.smoke(k)
    ctx.write_sheet("img/bullet_anim/bullet_anim.plist", anim)
