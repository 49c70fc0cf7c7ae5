"""A full disk, damaged game data and hard limits: nothing the player or the
packer had is lost, and every failure says what went wrong.

Run one case:  GUNSIM=... GUNSIM_ASSETS=... BIGFILE=... python3 resilience.py JoinUnderFileSizeLimit
"""

import hashlib
import os
import subprocess
import unittest

import e2elib

BIGFILE = os.environ.get("BIGFILE", "")
PACKAGE = "com.pelko.kitra"


def sha256(path):
    """The file's digest, or None when there is no such file."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class JoinUnderFileSizeLimit(unittest.TestCase):
    """`bigfile join` under `ulimit -f`: the write that passes the limit fails
    like any other failed write; the tool exits 2 with the reason, and archive
    and index are byte for byte as they were, with nothing left beside them."""

    @classmethod
    def setUpClass(cls):
        if not BIGFILE:
            raise SystemExit("set BIGFILE (ctest does; see tests/e2e/CMakeLists.txt)")
        cls.work = e2elib.work_dir("e2e_JoinUnderFileSizeLimit")
        cls.sources = os.path.join(cls.work, "src")
        os.makedirs(cls.sources)
        with open(os.path.join(cls.sources, "small.png"), "wb") as f:
            f.write(b"small picture bytes" * 4)
        with open(os.path.join(cls.sources, "big.ccbi"), "wb") as f:
            f.write(os.urandom(64 * 1024))

    def join(self, folder, source, limit_blocks=None):
        command = [BIGFILE, "join", "--package", PACKAGE, os.path.join(self.sources, source),
                   os.path.join(folder, "bigfilefloors.lua"), "b", source, folder]
        if limit_blocks is not None:
            # ulimit -f counts 1024-byte blocks; exec so the limit and its signal meet the tool itself.
            command = ["bash", "-c", f'ulimit -f {limit_blocks} && exec "$@"', "bash"] + command
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)

    def test_a_join_past_the_limit_changes_nothing(self):
        cases = [
            # label, joins of small.png before, the file joined under the limit, limit in blocks, what fails
            ("into a new archive", 0, "big.ccbi", 16, "archive"),
            ("into a grown archive", 5, "big.ccbi", 16, "archive"),
            ("the index passes the limit", 60, "small.png", 8, "index"),
        ]
        for label, earlier, source, blocks, failing in cases:
            with self.subTest(label):
                folder = e2elib.work_dir(f"e2e_JoinUnderFileSizeLimit/{earlier}-{source}")
                for _ in range(earlier):
                    done = self.join(folder, "small.png")
                    self.assertEqual(done.returncode, 0, done.stderr)
                archive = os.path.join(folder, "bigfilefloors.lua")
                index = os.path.join(folder, "floorsconf.json")
                before = {"archive": sha256(archive), "index": sha256(index)}
                if failing == "index":
                    self.assertGreater(os.path.getsize(index), blocks * 1024, "the case needs an index past the limit")
                    self.assertLess(os.path.getsize(archive), blocks * 1024)
                listing_before = sorted(os.listdir(folder))

                run = self.join(folder, source, limit_blocks=blocks)

                self.assertEqual(run.returncode, 2, f"killed by signal {-run.returncode}" if run.returncode < 0
                                 else run.stderr)
                self.assertEqual(run.stdout, "")
                reason = [line for line in run.stderr.splitlines() if line.startswith("bigfile: ")]
                self.assertEqual(len(reason), 1, run.stderr)
                self.assertRegex(reason[0], f"^bigfile: {failing} .* cannot be written: File too large$")
                self.assertEqual({"archive": sha256(archive), "index": sha256(index)}, before)
                self.assertEqual(sorted(os.listdir(folder)), listing_before, "no temporary file left behind")

                # The limit was the only reason: the same join works without it.
                again = self.join(folder, source)
                self.assertEqual(again.returncode, 0, again.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
