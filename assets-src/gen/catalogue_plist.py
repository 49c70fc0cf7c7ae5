"""data/config.plist: the gun catalogue the game reads at start-up."""
PHASE = 0


def generate(ctx):
    ctx.write_plist("data/config.plist", ctx.catalogue)
