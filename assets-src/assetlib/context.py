"""The object every gen/ module receives: where to write, what exists, how to write it."""
import io
import json
import multiprocessing
import os
import plistlib
import random
import shutil
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path, PurePosixPath

from . import sheet as sheetlib
from . import sound as soundlib


@dataclass(frozen=True)
class FrameInfo:
    """Where a sprite frame lives: its sheet's plist and picture, and its size in pixels."""
    name: str
    plist: str
    texture: str
    width: int
    height: int


def rng(label: str) -> random.Random:
    """A random source that depends only on `label`, so every run draws the same numbers."""
    return random.Random(zlib.crc32(label.encode("utf-8")))


def _workers() -> int:
    return max(1, min(8, os.cpu_count() or 1))


class Context:
    def __init__(self, out_dir: Path, src_dir: Path):
        self.out_dir = Path(out_dir)
        self.src_dir = Path(src_dir)
        if str(self.src_dir) not in sys.path:
            sys.path.insert(0, str(self.src_dir))
        import catalogue as catalogue_module
        self.catalogue = catalogue_module.CATALOGUE
        self.frames = {}      # frame name -> FrameInfo
        self.pictures = {}    # asset path -> (width, height), every PNG written
        self.shared = {}      # free-form data one module hands to later ones
        self._written = set()
        self._pool = None

    # ----- catalogue ---------------------------------------------------------------
    def categories(self):
        return list(self.catalogue)

    def guns(self):
        """(category, gun) pairs in catalogue order."""
        return [(cat, gun) for cat in self.catalogue for gun in cat["guns"]]

    # ----- paths and plain files -----------------------------------------------------
    def path(self, rel: str) -> Path:
        p = PurePosixPath(rel)
        if p.is_absolute() or ".." in p.parts or not p.parts:
            raise ValueError(f"asset path must be relative and inside the tree: {rel!r}")
        if rel in self._written:
            raise ValueError(f"asset written twice: {rel}")
        self._written.add(rel)
        full = self.out_dir / p
        full.parent.mkdir(parents=True, exist_ok=True)
        return full

    def write_bytes(self, rel: str, data: bytes):
        self.path(rel).write_bytes(data)

    def write_text(self, rel: str, text: str):
        self.write_bytes(rel, text.encode("utf-8"))

    def copy_file(self, rel: str, source):
        shutil.copyfile(source, self.path(rel))

    def write_plist(self, rel: str, value):
        self.write_bytes(rel, plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=True))

    def write_layout(self, rel: str, document):
        """A layout file in our JSON layout format (docs/layout-format.md)."""
        self.write_text(rel, json.dumps(document, sort_keys=True, indent=1, ensure_ascii=False) + "\n")

    # ----- pictures and sheets -----------------------------------------------------------
    def save_picture(self, rel: str, image):
        buf = io.BytesIO()
        image.save(buf, "PNG")
        self.write_bytes(rel, buf.getvalue())
        self.pictures[rel] = image.size

    def write_sheet(self, plist_rel: str, frames: dict, padding: int = 2):
        """Packs named frames (PIL images) into one PNG beside the plist and writes the
        sprite-sheet property list (format 2). The texture name in the plist is relative
        to the plist's folder, as sprite-frame caches resolve it."""
        if not plist_rel.endswith(".plist"):
            raise ValueError(plist_rel)
        texture_rel = plist_rel[:-len(".plist")] + ".png"
        for name in frames:
            if name in self.frames:
                raise ValueError(f"frame {name} is already in {self.frames[name].plist}")
        atlas, placements = sheetlib.pack(frames, padding)
        self.save_picture(texture_rel, atlas)
        document = sheetlib.plist_document(placements, PurePosixPath(texture_rel).name, atlas.size)
        self.write_plist(plist_rel, document)
        for name, (x, y, w, h) in placements.items():
            self.frames[name] = FrameInfo(name, plist_rel, texture_rel, w, h)
        return placements

    def frame(self, name: str) -> FrameInfo:
        try:
            return self.frames[name]
        except KeyError:
            raise KeyError(f"no sprite frame {name!r} (made by a phase-0 module?)") from None

    def picture(self, rel: str):
        return self.pictures[rel]

    # ----- parallel work -------------------------------------------------------------
    def map(self, function, items):
        """Runs a picklable top-level function over items in worker processes; results in
        item order, so output stays deterministic."""
        items = list(items)
        if len(items) < 2 or _workers() == 1:
            return [function(i) for i in items]
        if self._pool is None:
            self._pool = ProcessPoolExecutor(_workers(), mp_context=multiprocessing.get_context("fork"))
        return list(self._pool.map(function, items))

    # ----- sounds and fonts ------------------------------------------------------------
    def render_sounds(self, specs):
        """specs: list of (asset path, sound.Sound). Synthesised with sox, encoded by the
        extension (.ogg: oggenc, .mp3: lame, .wav kept)."""
        targets = [(self.path(rel), spec) for rel, spec in specs]
        with ThreadPoolExecutor(_workers()) as pool:
            for _ in pool.map(lambda t: soundlib.render(t[1], t[0]), targets):
                pass

    def copy_font(self, rel: str, candidates):
        for c in candidates:
            if Path(c).is_file():
                self.copy_file(rel, c)
                return c
        raise FileNotFoundError(f"none of the fonts {candidates} is installed (scripts/install-deps.sh)")

    # ----- end ---------------------------------------------------------------------------
    def file_count(self) -> int:
        return len(self._written)

    def finish(self):
        if self._pool is not None:
            self._pool.shutdown()
            self._pool = None
