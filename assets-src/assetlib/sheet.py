"""Sprite-sheet packing and the sheet property list (format 2)."""
from PIL import Image

WIDTHS = (128, 256, 512, 1024, 2048, 4096)


def _shelves(sizes, width, padding):
    """Places (name, w, h) rows left to right, tallest first; returns placements and height."""
    x = y = padding
    shelf_h = 0
    placed = {}
    for name, w, h in sizes:
        if x + w + padding > width:
            x = padding
            y += shelf_h + padding
            shelf_h = 0
        placed[name] = (x, y, w, h)
        x += w + padding
        shelf_h = max(shelf_h, h)
    return placed, y + shelf_h + padding


def pack(frames: dict, padding: int = 2):
    if not frames:
        raise ValueError("a sheet needs at least one frame")
    sizes = sorted(((n, im.size[0], im.size[1]) for n, im in frames.items()),
                   key=lambda s: (-s[2], -s[1], s[0]))
    widest = max(w for _, w, _ in sizes) + 2 * padding
    best = None
    for width in WIDTHS:
        if width < widest:
            continue
        placed, height = _shelves(sizes, width, padding)
        # Prefer the smallest area, then the squarer sheet.
        key = (width * height, abs(width - height))
        if best is None or key < best[0]:
            best = (key, width, height, placed)
    if best is None:
        raise ValueError(f"a frame is wider than {WIDTHS[-1]} pixels")
    _, width, height, placed = best
    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (x, y, w, h) in placed.items():
        atlas.paste(frames[name].convert("RGBA"), (x, y))
    return atlas, placed


def plist_document(placements: dict, texture_name: str, size):
    frames = {}
    for name, (x, y, w, h) in placements.items():
        frames[name] = {
            "frame": f"{{{{{x},{y}}},{{{w},{h}}}}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": f"{{{{0,0}},{{{w},{h}}}}}",
            "sourceSize": f"{{{w},{h}}}",
        }
    return {
        "frames": frames,
        "metadata": {
            "format": 2,
            "textureFileName": texture_name,
            "size": f"{{{size[0]},{size[1]}}}",
        },
    }
