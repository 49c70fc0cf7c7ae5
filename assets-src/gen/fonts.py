"""The labels' font. The game names "PortagoITC TT.ttf"; we ship a free bold sans from
Debian's font packages under that name."""
PHASE = 0

FONT_NAME = "PortagoITC TT.ttf"
CANDIDATES = [
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",      # fonts-freefont-ttf
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",     # fonts-dejavu-core
]


def generate(ctx):
    ctx.shared["font_source"] = ctx.copy_font(FONT_NAME, CANDIDATES)
