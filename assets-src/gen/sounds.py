"""Every sound of the game, synthesised with sox: the names the game plays itself, and
the shot, reload and weapon sounds that the layouts' timelines play by name."""
from assetlib.sound import Layer as L
from assetlib.sound import Sound

PHASE = 0


def _boom(length, low, high=30, delay=0.0, volume=1.0):
    return L(f"{length} sine {low}:{high}", f"fade l 0.002 {length} {length * 0.95:.3f}", delay, volume)


def _noise(length, kind="whitenoise", filters="", delay=0.0, volume=1.0, shape="l"):
    return L(f"{length} {kind}", f"{filters} fade {shape} 0.001 {length} {length * 0.97:.3f}", delay, volume)


def _click(delay=0.0, freq=1800, volume=1.0):
    return L(f"0.015 square {freq}", "fade l 0.0005 0.015 0.014", delay, volume)


SHOTS = {
    # one shot sound per category; the gun layouts' shot timelines name these
    "shot_01.ogg": Sound([_noise(0.35, filters="highpass 400 lowpass 5000"), _boom(0.15, 160, 45, volume=1.2)],
                         "overdrive 8 reverb 20 50 30 trim 0 0.45"),
    "shot_02.ogg": Sound([_noise(0.45, filters="highpass 250 lowpass 3500"), _boom(0.22, 120, 40, volume=1.4)],
                         "overdrive 10 reverb 35 50 40 trim 0 0.6"),
    "shot_03.ogg": Sound([_noise(0.7, "brownnoise", "lowpass 2000"), _noise(0.3, "pinknoise", "highpass 300"),
                          _boom(0.3, 80, 30, volume=1.5)], "overdrive 15 reverb 40 50 50 trim 0 0.85"),
    "shot_04.ogg": Sound([_noise(0.3, filters="highpass 300 lowpass 6000"), _boom(0.12, 110, 50)],
                         "overdrive 10 reverb 20 50 30 trim 0 0.4"),
    "shot_05.ogg": Sound([_noise(0.9, filters="lowpass 4000"), _boom(0.3, 90, 30, volume=1.3),
                          _noise(0.05, filters="highpass 3000", volume=0.8)],
                         "echo 0.8 0.7 120 0.3 reverb 60 50 60 trim 0 1.1"),
    "shot_06.ogg": Sound([_noise(0.22, "brownnoise"), _noise(0.12, filters="highpass 1000"), _boom(0.1, 100, 40)],
                         "overdrive 12 trim 0 0.28"),
    "shot_07.ogg": Sound([_noise(0.14, filters="highpass 800"), _boom(0.06, 200, 80)], "overdrive 6 trim 0 0.18"),
    "rocket_fire.ogg": Sound([_boom(0.25, 90, 40, volume=1.3),
                              L("1.0 pinknoise", "bandpass 900 1.5q fade q 0.05 1.0 0.8", 0.02),
                              _noise(0.8, "brownnoise", "lowpass 500", delay=0.75, volume=1.4),
                              _boom(0.5, 60, 25, delay=0.75, volume=1.3)],
                             "overdrive 10 reverb 50 50 60 trim 0 1.7"),
    "explosion_big.ogg": Sound([_noise(1.4, "brownnoise", "lowpass 700"), _boom(0.8, 50, 25, volume=1.5),
                                _noise(0.3, filters="highpass 2000", volume=0.6)],
                               "overdrive 20 reverb 60 50 70 trim 0 1.8"),
}

GAME = {
    # played by the game's code
    "bullet_empty.mp3": Sound([_click(), _noise(0.03, filters="highpass 2000", volume=0.7),
                               _click(0.06, 1400, 0.5)], "trim 0 0.15", peak_db=-3),
    "equip-unlock.ogg": Sound([L("0.18 sine 523", "fade l 0.005 0.18 0.17"),
                               L("0.18 sine 659", "fade l 0.005 0.18 0.17", 0.1),
                               L("0.18 sine 784", "fade l 0.005 0.18 0.17", 0.2),
                               L("0.4 sine 1047", "fade l 0.005 0.4 0.38", 0.3),
                               L("0.4 triangle 1047", "fade l 0.005 0.4 0.38", 0.3, 0.4)], "reverb 40 50 40",
                              peak_db=-2),
    "throw_bottle.ogg": Sound([L("0.4 pinknoise", "bandpass 700 2q fade h 0.15 0.4 0.25"),
                               L("0.3 sine 300:700", "fade h 0.1 0.3 0.2", 0.05, 0.3)], peak_db=-4),
    "Bomb-Fuse.ogg": Sound([L("3.0 whitenoise", "highpass 2500 tremolo 23 70 fade 0.05 3.0 0.2"),
                            L("3.0 pinknoise", "highpass 5000 tremolo 7 90 fade 0.05 3.0 0.2", 0, 0.6)], peak_db=-6),
    "Bomb-explode.ogg": Sound([_noise(0.9, "brownnoise", "lowpass 900"), _noise(0.2, filters="highpass 1500"),
                               _boom(0.5, 70, 25, volume=1.4)], "overdrive 18 reverb 50 50 50 trim 0 1.2"),
    "hitted_1.mp3": Sound([_noise(0.25, filters="highpass 3000"),
                           L("0.4 sine 3200", "fade l 0.001 0.4 0.39"),
                           L("0.35 sine 4700", "fade l 0.001 0.35 0.34", 0.01),
                           L("0.3 sine 6100", "fade l 0.001 0.3 0.29", 0.03),
                           L("0.25 sine 2600", "fade l 0.001 0.25 0.24", 0.05)], "reverb 30 50 30 trim 0 0.5",
                          peak_db=-2),
}

MECHANICS = {
    # played by timelines: the panel's "RELOAD", the cylinder's spin, loading, the bomb's pin
    "reload.ogg": Sound([_click(0.0, 900), _noise(0.04, filters="highpass 1200"),
                         _noise(0.05, filters="highpass 800", delay=0.25), _boom(0.05, 300, 150, delay=0.25),
                         _noise(0.12, filters="bandpass 2500 1q", delay=0.45, shape="t"), _click(0.57, 1500)],
                        "reverb 15 50 20 trim 0 0.7", peak_db=-2),
    "revolver_spin.ogg": Sound([L("0.05 square 2400", "fade l 0.0005 0.05 0.045 lowpass 6000 repeat 11")],
                               "reverb 10 50 20", peak_db=-4),
    "revolver_click.ogg": Sound([_click(0.0, 1200), _noise(0.05, filters="bandpass 3000 2q", volume=0.6)],
                                "trim 0 0.1", peak_db=-3),
    "rocket_load.ogg": Sound([_boom(0.2, 180, 90), _noise(0.06, filters="highpass 1500", volume=0.7)],
                             "reverb 20 50 20 trim 0 0.35", peak_db=-2),
    "pin_pull.ogg": Sound([L("0.3 sine 2200", "fade l 0.001 0.3 0.29"), _noise(0.05, filters="highpass 2500")],
                          "trim 0 0.35", peak_db=-3),
    "ui_click.ogg": Sound([L("0.05 sine 1200", "fade l 0.001 0.05 0.049")], peak_db=-6),
}


def generate(ctx):
    specs = []
    for table in (SHOTS, GAME, MECHANICS):
        specs += sorted(table.items())
    ctx.render_sounds(specs)
    ctx.shared["sounds"] = {"shots": {f"{k:02d}": f"shot_{k:02d}.ogg" for k in range(1, 8)},
                            "rocket": "rocket_fire.ogg", "bomb": "explosion_big.ogg"}
