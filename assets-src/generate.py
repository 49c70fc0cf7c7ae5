#!/usr/bin/python3
"""Builds every asset of the game into OUT_DIR.

Usage: /usr/bin/python3 generate.py OUT_DIR

Each module gen/*.py provides generate(ctx). Modules run in the order
(PHASE, file name): art modules declare PHASE = 0 so that layout modules,
which default to phase 1, can look up the frames and pictures already made
(ctx.frame, ctx.picture). The tree is built beside OUT_DIR and swapped in
at the end, so a failed run never leaves half an asset tree behind.
"""
import importlib.util
import os
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # keep the source tree free of caches

from assetlib.context import Context  # noqa: E402


def load_modules():
    modules = []
    for path in sorted((HERE / "gen").glob("*.py")):
        if path.name.startswith("_"):
            continue
        spec = importlib.util.spec_from_file_location("gen_" + path.stem, path)
        module = importlib.util.module_from_spec(spec)
        # Registered so that worker processes can find the module's functions by name.
        sys.modules[spec.name] = module
        spec.loader.exec_module(module)
        if not hasattr(module, "generate"):
            raise SystemExit(f"generate.py: {path.name} has no generate(ctx)")
        modules.append((getattr(module, "PHASE", 1), path.name, module))
    modules.sort(key=lambda m: (m[0], m[1]))
    return modules


def safe_to_replace(out_dir: Path) -> bool:
    # Only ever delete a tree this generator made (or an empty folder): a
    # mistyped OUT_DIR must not wipe someone's files.
    if not out_dir.exists():
        return True
    if not out_dir.is_dir():
        return False
    return not any(out_dir.iterdir()) or (out_dir / "data" / "config.plist").is_file()


def main(argv):
    if len(argv) != 2:
        print("usage: generate.py OUT_DIR", file=sys.stderr)
        return 2
    out_dir = Path(argv[1]).resolve()
    if not safe_to_replace(out_dir):
        print(f"generate.py: {out_dir} exists and is not a generated asset tree; not touching it",
              file=sys.stderr)
        return 2
    work = out_dir.with_name(out_dir.name + ".partial")
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)

    verbose = os.environ.get("ASSETS_VERBOSE") == "1"
    ctx = Context(work, HERE)
    started = time.monotonic()
    for phase, name, module in load_modules():
        t0 = time.monotonic()
        module.generate(ctx)
        if verbose:
            print(f"  {name:28s} phase {phase}  {time.monotonic() - t0:6.2f} s")
    ctx.finish()

    if out_dir.exists():
        shutil.rmtree(out_dir)
    work.rename(out_dir)
    print(f"assets: {ctx.file_count()} files in {out_dir} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
