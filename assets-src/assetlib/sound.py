"""Sound synthesis with sox and deterministic encoding (oggenc with a fixed stream
serial, lame), so every run writes the same bytes."""
import shlex
import subprocess
import tempfile
import zlib
from dataclasses import dataclass
from pathlib import Path

RATE = 44100


@dataclass
class Layer:
    """One sox `synth` voice: `synth` is what follows the word synth (length first),
    `effects` the sox effects applied to it, `delay` seconds of silence before it."""
    synth: str
    effects: str = ""
    delay: float = 0.0
    volume: float = 1.0


@dataclass
class Sound:
    layers: list
    effects: str = ""          # applied to the mix
    peak_db: float = -1.0      # the mix is normalised to this peak
    tail: float = 0.3          # silence added after the voices, for echoes and reverb to ring out


def _sox(args):
    # -R: sox's noise generators and its own dither use a fixed seed.
    subprocess.run(["sox", "-R", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def _render_wav(sound: Sound, work: Path, out_wav: Path):
    parts = []
    for i, layer in enumerate(sound.layers):
        part = work / f"layer{i}.wav"
        args = ["-n", "-r", str(RATE), "-b", "16", "-c", "1", str(part),
                "synth", *shlex.split(layer.synth), *shlex.split(layer.effects)]
        if layer.delay > 0:
            args += ["pad", f"{layer.delay:g}"]
        args += ["vol", "0.5"]  # headroom before mixing
        _sox(args)
        parts.append((part, layer.volume))
    inputs = []
    if len(parts) > 1:
        inputs.append("-m")
    for part, volume in parts:
        inputs += ["-v", f"{volume:g}", str(part)]
    _sox([*inputs, "-b", "16", str(out_wav), "pad", "0", f"{sound.tail:g}", *shlex.split(sound.effects),
          "norm", f"{sound.peak_db:g}", "reverse", "silence", "1", "0.005", "-75d", "reverse"])


def render(sound: Sound, target: Path):
    target = Path(target)
    with tempfile.TemporaryDirectory(prefix="assets-sound-") as tmp:
        work = Path(tmp)
        wav = work / "mix.wav"
        _render_wav(sound, work, wav)
        suffix = target.suffix.lower()
        if suffix == ".ogg":
            serial = zlib.crc32(target.name.encode()) & 0x7FFFFFFF
            subprocess.run(["oggenc", "-Q", "-s", str(serial), "-q", "4", "-o", str(target), str(wav)],
                           check=True)
        elif suffix == ".mp3":
            subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "128", str(wav), str(target)],
                           check=True)
        elif suffix == ".wav":
            target.write_bytes(wav.read_bytes())
        else:
            raise ValueError(f"unknown sound format: {target.name}")
