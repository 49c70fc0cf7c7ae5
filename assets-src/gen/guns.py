"""Every gun's picture "img/gun/%s/gun_%s_%s.png", made from the catalogue.

Shares with later modules: ctx.shared["gun_points"][(type, index)] = {"muzzle": (x, y),
"ejection": (x, y), "grip": (x, y), ...} in picture pixels, origin bottom-left, so gun
layouts can put the flash at the muzzle and shells at the ejection port; and
ctx.shared["gun_images"][(type, index)], the picture itself.
"""
from art import guns

PHASE = 0


def gun_picture_path(code, index):
    return f"img/gun/{code}/gun_{code}_{index}.png"


def generate(ctx):
    jobs = [(cat["type"], gun) for cat, gun in ctx.guns()]
    results = ctx.map(guns.render_job, jobs)
    points, images = {}, {}
    for (code, gun), (image, pts) in zip(jobs, results):
        key = (code, gun["index"])
        ctx.save_picture(gun_picture_path(*key), image)
        points[key] = pts
        images[key] = image
    ctx.shared["gun_points"] = points
    ctx.shared["gun_images"] = images
    ctx.shared["gun_picture_size"] = (guns.W, guns.H)
