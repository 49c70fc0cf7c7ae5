"""The colours of the game's art style."""

# metals and polymers
BLACK = "#2b2e35"
GUNMETAL = "#3d434d"
STEEL = "#7d8692"
SILVER = "#bcc3cb"
NICKEL = "#d6d2c4"
GOLD = "#d9b44a"
BRASS = "#d8a73c"
COPPER = "#b8703a"
TAN = "#b89a6a"
OLIVE = "#5d6b43"
OLIVE_DARK = "#46522f"
POLYMER = "#4f545c"
SLATE = "#5d6772"
WOOD = "#8c5a31"
WOOD_DARK = "#5d3a1e"
WOOD_LIGHT = "#b07a45"
IVORY = "#e6dcc0"
RED = "#c8382e"
ORANGE = "#e8842a"
YELLOW = "#f2c53d"
BLUE = "#3f7fd0"
CYAN = "#47b6e6"
HOLE = "#15171b"

# the range and the interface
NIGHT = "#12161d"
PANEL = "#1f2631"
PANEL_LIGHT = "#2d3746"
ACCENT = "#f2a93b"
TEXT = "#f3f1ea"
TEXT_DIM = "#9aa5b4"
GOOD = "#5cc25f"
BAD = "#d9483b"

# one colour per category, used on its buttons, banners and character art
CATEGORY = {
    "01": "#3f7fd0",  # pistols: blue
    "02": "#c98a2e",  # revolvers: desert gold
    "03": "#c8432e",  # shotguns: red
    "04": "#5f9a3a",  # rifles: green
    "05": "#5aa3a8",  # sniper rifles: teal
    "06": "#8b5bc4",  # machine guns: purple
    "07": "#d1663a",  # SMGs: orange
    "08": "#b33a3a",  # explosives: crimson
}
