"""Every analytics event and every interstitial position the game sends, each
with the play-through script that triggers it, the marked script line that is
its trigger, and the events the game sends just before and just after it.

A row reads: in the run of `script`, the trace event matching `match` must
fall in the frame of the marker `at` (a marker of the script, with an offset
in frames where the event lags its input), and the trace around it must be
`before` (nearest last) and `after` (nearest first). Patterns use shell
wildcards; "@+1" gives a neighbour's frame relative to the event's ("@*" any
frame, none the same frame); "-" means nothing else in that frame on that
side, "$" the end of the trace. Scene changes take effect, and are logged, in
the frame after the call that asks for them.

The trace holds analytics, ads, vibration, the exit request, scene changes
and settings writes (see e2elib.TRACE_TYPES), so a neighbour list also fixes
which settings a handler writes and in which order.
"""

from dataclasses import dataclass, field

GUN = "GunType@@@@@@GunIndex="
PISTOL_1 = GUN + "01@@@@@@01_01"
PISTOL_2 = GUN + "01@@@@@@01_02"
REVOLVER_1 = GUN + "02@@@@@@02_01"
SNIPER_1 = GUN + "05@@@@@@05_01"

# The two tables of the bridge: every event name and every ad position.
EVENTS = ["typeSelected", "gunSelected", "changeMode", "throwOneBottle", "hitOneBottle", "hitOneBomb",
          "openSetting", "onBackBtnNum", "onBackBtnCal", "onReloadBtnNum", "onReloadBtnCal", "onNextBtnNum",
          "onNextBtnCal", "nextGunInGun", "openRevolverBullet", "changeRevolverChance", "rocketFire", "bomb"]
POSITIONS = ["1", "2", "3", "4", "5", "6", "7", "8", "10", "11", "12"]


@dataclass
class Row:
    name: str           # the event, or "ad N"; other names are checks of the same kind
    script: str
    at: str             # marker[+-offset], or None: the first match anywhere
    match: str
    before: list = field(default_factory=list)
    after: list = field(default_factory=list)
    why: str = ""       # the trigger, as a player would say it


def typeSelected(n):
    return Row("typeSelected", "journey_v10", f"choose_0{n + 1}", f"analytics typeSelected gunType={n}",
               ["-", "setting isNewPlayer=false", "ad 1"], ["scene push SelectGun 2@+1"],
               f"category button {n + 1}, after the browser push is asked for")


ROWS = [
    # --- category menu and browser -----------------------------------------------------------------
    *[typeSelected(n) for n in range(8)],
    Row("ad 1", "journey_v10", "choose_01", "ad 1",
        ["-", "setting isNewPlayer=false"], ["analytics typeSelected gunType=0", "scene push SelectGun 2@+1"],
        "a category is chosen"),
    Row("ad 2", "journey_v10", "browser_01_back", "ad 2", ["-"], ["scene pop ChooseGunType 1@+1"],
        "the browser's back key"),
    Row("ad 2", "journey_v10", "browser_back_button", "ad 2", ["-"], ["scene pop ChooseGunType 1@+1"],
        "the browser's back button"),
    Row("ad 11", "journey_v10", "next_page", "ad 11", ["-"], ["-"], "the next-page button"),
    Row("ad 11", "journey_v10", "next_page_at_end", "ad 11", ["-"], ["-"],
        "the next-page button on the last page, which does not move"),
    Row("ad 11", "journey_v10", "prev_page", "ad 11", ["-"], ["-"], "the previous-page button"),
    Row("locked gun", "journey_v10", "tap_locked", "setting newPlayerGuide_chooseGun=true", ["-"], ["-"],
        "a tap on a locked gun ends the browser's hint and opens nothing"),
    Row("gunSelected", "journey_v10", "open_gun", "analytics gunSelected " + PISTOL_1,
        ["-", "setting newPlayerGuide_chooseGun=true"],
        ["setting unlockScore_01=0", "setting lastGameMode=1", "ad 3", "scene push Gun 3@+1"],
        "a gun preview is tapped: the range is built"),
    Row("ad 3", "journey_v10", "open_gun", "ad 3",
        ["analytics gunSelected " + PISTOL_1, "setting unlockScore_01=0", "setting lastGameMode=1"],
        ["scene push Gun 3@+1"], "a gun is opened from the browser, after its range is built"),
    Row("ad 4", "journey_v10", "range_back_key", "ad 4", ["-"], ["setting 01=0", "scene pop SelectGun 2@+1"],
        "the range's back key: pop, ad, then the fired-bullet count"),
    Row("exit", "journey_v10", "menu_back", "exit", ["-"], ["$"], "the menu's back key asks the Java side to leave"),
    Row("gunSelected", "journey_v7", "open_second", "analytics gunSelected " + PISTOL_2,
        ["-", "setting newPlayerGuide_chooseGun=true"],
        ["setting unlockScore_01=0", "setting lastGameMode=1", "ad 3", "scene push Gun 3@+1"],
        "with app version 7 the second pistol opens"),

    # --- the range and its control panel ----------------------------------------------------------
    Row("ad 7", "range", "open_settings", "ad 7", ["-"], ["analytics openSetting", "-"],
        "the settings menu is opened"),
    Row("openSetting", "range", "open_settings", "analytics openSetting", ["-", "ad 7"], ["-"],
        "the settings menu is opened"),
    Row("ad 8", "range", "close_settings", "ad 8", ["-"], ["-"], "the settings menu is closed from its item"),
    Row("vibrate", "range", "shot_1-1", "vibrate 100", ["-", "setting unlockScore_01=1"], ["-"],
        "a shot: one unlock point, then the vibration"),
    Row("ad 12", "range", "shot_8-1", "ad 12", ["-"], ["setting unlockScore_01=8", "vibrate 100", "-"],
        "the shot that empties the magazine, before its unlock point"),
    Row("ad 10", "range", "shot_8+89", "ad 10",
        ["ad 12@-90", "setting unlockScore_01=8@-90", "vibrate 100@-90"], ["-"],
        "the reload layer, 1.5 s after the magazine emptied"),
    Row("ad 6", "range", "reload", "ad 6",
        ["-"], ["analytics onReloadBtnNum " + PISTOL_1, "analytics onReloadBtnCal " + PISTOL_1,
                "setting newPlayerGuide_reload=true", "ad 6@+30"],
        "the reload button fills the panel's magazine at once"),
    Row("ad 6", "range", "reload+30", "ad 6", ["setting newPlayerGuide_reload=true@-30"], ["-"],
        "and the gun's magazine 0.5 s later"),
    Row("onReloadBtnNum", "range", "reload", "analytics onReloadBtnNum " + PISTOL_1,
        ["-", "ad 6"], ["analytics onReloadBtnCal " + PISTOL_1, "setting newPlayerGuide_reload=true", "-"],
        "the reload button"),
    Row("onReloadBtnCal", "range", "reload", "analytics onReloadBtnCal " + PISTOL_1,
        ["ad 6", "analytics onReloadBtnNum " + PISTOL_1], ["setting newPlayerGuide_reload=true", "-"],
        "the reload button, right after the Num event"),
    Row("throwOneBottle", "range", "to_bottle", "analytics throwOneBottle bottleId=*",
        ["-", "setting lastGameMode=2"], ["analytics changeMode mode=bottle", "-"],
        "the switch to bottle mode throws at once, before its own event"),
    Row("changeMode", "range", "to_bottle", "analytics changeMode mode=bottle",
        ["-", "setting lastGameMode=2", "analytics throwOneBottle bottleId=*"], ["-"],
        "the bottle-mode button"),
    Row("changeMode", "range", "to_normal", "analytics changeMode mode=normal",
        ["-", "setting lastGameMode=1"], ["-"], "the normal-mode button"),
    Row("onBackBtnNum", "range", "panel_back", "analytics onBackBtnNum " + PISTOL_1,
        ["-", "setting 01=0", "ad 4"], ["analytics onBackBtnCal " + PISTOL_1, "scene pop SelectGun 2@+1"],
        "the reload layer's back button"),
    Row("onBackBtnCal", "range", "panel_back", "analytics onBackBtnCal " + PISTOL_1,
        ["ad 4", "analytics onBackBtnNum " + PISTOL_1], ["scene pop SelectGun 2@+1"],
        "the reload layer's back button, right after the Num event"),
    Row("ad 4", "range", "panel_back", "ad 4",
        ["-", "setting 01=0"], ["analytics onBackBtnNum " + PISTOL_1, "analytics onBackBtnCal " + PISTOL_1,
                                "scene pop SelectGun 2@+1"],
        "the reload layer's back button: the count, pop, ad, events"),
    Row("ad 4", "range", "settings_back", "ad 4", ["-"], ["scene pop SelectGun 2@+1"],
        "the settings menu's back item: no count, no event"),
    Row("ad 4", "range", "back_key", "ad 4", ["-"], ["setting 01=0", "scene pop SelectGun 2@+1"],
        "the range's back key"),
    Row("sound switch", "range", "sound_off", "setting isSoundOn=false", ["-"], ["-"],
        "the sound toggle"),
    Row("vibration switch", "range", "vibration_off", "setting isVibrationOn=false", ["-"], ["-"],
        "the vibration toggle"),
    Row("quiet shot", "range", "quiet_shot-1", "setting unlockScore_01=*", ["-"], ["-"],
        "with vibration off a shot makes no vibrate call"),
    Row("vibrate", "range", "loud_shot-1", "vibrate 100", ["-", "setting unlockScore_01=*"], ["-"],
        "vibration switched back on"),

    # --- bottle mode -------------------------------------------------------------------------------
    Row("throwOneBottle", "bottles", "bottles_on+180", "analytics throwOneBottle bottleId=*", ["-"], ["-"],
        "the thrower's next tick, 3 s later"),
    Row("hitOneBomb", "bottles", "hit_bomb-1", "analytics hitOneBomb",
        ["-"], ["setting unlockScore_01=-50", "setting unlockScore_01=-49", "vibrate 100", "-"],
        "a shot hits the bomb: -50 points, then the shot's own point"),
    Row("hitOneBottle", "bottles", "hit_rising-1", "analytics hitOneBottle point=8",
        ["-"], ["setting unlockScore_01=-48", "vibrate 100", "-"],
        "a shot level with a rising bottle (10 to 20 points off: level 8)"),
    Row("hitOneBottle", "bottles", "hit_falling-1", "analytics hitOneBottle point=10",
        ["-"], ["setting unlockScore_01=-39", "vibrate 100", "-"],
        "a shot level with a falling bottle (under 5 points off: level 10)"),
    Row("gunSelected", "bottles", "open_in_bottle_mode", "analytics gunSelected " + SNIPER_1,
        ["-", "setting newPlayerGuide_chooseGun=true"],
        ["setting unlockScore_05=0", "setting lastGameMode=2", "analytics throwOneBottle bottleId=*", "ad 3",
         "scene push Gun 3@+1"],
        "a range opened in the remembered bottle mode throws while it is built"),
    Row("hitOneBottle", "bottles", "hit_scaled-1", "analytics hitOneBottle point=9x3",
        ["-"], ["setting unlockScore_05=1", "vibrate 100", "-"],
        "throw speed 1.5: a level-9 hit shows 9x3"),

    # --- revolver ----------------------------------------------------------------------------------
    Row("ad 3", "revolver", "open", "ad 3",
        ["-", "setting newPlayerGuide_chooseGun=true", "setting unlockScore_02=0", "setting lastGameMode=1"],
        ["scene push RevolverGun 3@+1"], "a revolver opens without a gunSelected event"),
    Row("revolver shot", "revolver", "first_pull-1", "setting newPlayerGuide_shoot=true",
        ["-"], ["setting unlockScore_02=1", "-"], "a pull that fires: the guide flag, a point, no vibration"),
    Row("changeRevolverChance", "revolver", "spin-1", "analytics changeRevolverChance", ["-"], ["-"],
        "a touch on the cylinder spins it, as the touch begins, and fires nothing"),
    Row("openRevolverBullet", "revolver", "open_loading-1", "analytics openRevolverBullet",
        ["-"], ["scene push RevolverGunLoadBulletUI 4@+1"],
        "a touch on the magazine pushes the loading screen"),
    Row("ad 12", "revolver", None, "ad 12", ["-"], ["setting newPlayerGuide_shoot=true", "setting unlockScore_02=*", "-"],
        "the last loaded chamber fires"),
    Row("onReloadBtnNum", "revolver", "reload", "analytics onReloadBtnNum " + REVOLVER_1,
        ["-", "ad 6"], ["analytics onReloadBtnCal " + REVOLVER_1, "setting newPlayerGuide_reload=true", "-"],
        "the revolver's reload button: the panel's magazine asks for an ad, the cylinder does not"),
    Row("ad 4", "revolver", "back_key", "ad 4", ["-"], ["setting 02=0", "scene pop SelectGun 2@+1"],
        "the revolver's back key"),

    # --- rocket launcher and bomb ------------------------------------------------------------------
    Row("explosives open", "specials", "open_rocket", "setting newPlayerGuide_chooseGun=true",
        ["-"], ["scene push Gun_07_01 3@+1"], "the rocket opens with no interstitial and no gunSelected"),
    # The grip meets the load zone on the 27th of the drag's 30 moves; the
    # 0.2 s slide then ends on its 13th frame (an action's first step counts no
    # time): 27 + 13 - 30 = 10 frames after the drag's last move.
    Row("ad 6", "specials", "load_drag+10", "ad 6", ["-"], ["-"],
        "the rocket dragged onto the launcher ends its loading movement"),
    Row("ad 5", "specials", "fire-1", "ad 5", ["-"], ["analytics rocketFire", "-"], "a loaded launcher is touched"),
    Row("rocketFire", "specials", "fire-1", "analytics rocketFire", ["-", "ad 5"], ["-"],
        "a loaded launcher is touched"),
    Row("ad 4", "specials", "rocket_back_key", "ad 4", ["-"], ["scene pop SelectGun 2@+1"],
        "the rocket's back key: no fired-bullet count for category 08"),
    # The ring moves 15 points a move and leaves the start zone, 160 points
    # wide at rest, on the 11th of the drag's 20 moves.
    Row("ad 5", "specials", "pull_ring-9", "ad 5", ["-"], ["analytics bomb", "-"],
        "the bomb's ring leaves its start zone"),
    Row("bomb", "specials", "pull_ring-9", "analytics bomb", ["-", "ad 5"], ["-"],
        "the bomb's ring leaves its start zone"),
    Row("ad 4", "specials", "bomb_back_key", "ad 4", ["-"], ["scene pop SelectGun 2@+1"], "the bomb's back key"),
    Row("ad 4", "specials", "settings_back", "ad 4", ["-"], ["scene pop SelectGun 2@+1"],
        "the settings menu's back item on the rocket screen"),

    # --- unlocking -------------------------------------------------------------------------------
    Row("nextGunInGun", "unlock", "go_to_gun", "analytics nextGunInGun " + PISTOL_2,
        ["-", "setting unlockScore_01=0", "setting isGunUnlcoked_01_02=true", "analytics gunSelected " + PISTOL_2,
         "setting unlockScore_01=0", "setting lastGameMode=1"],
        ["scene replace Gun 3@+1"],
        "the go-to-gun button: score reset, unlock, the new range built, then the event"),
    Row("onNextBtnNum", "unlock", "next_gun", "analytics onNextBtnNum " + PISTOL_1,
        ["-", "setting 01=0", "analytics gunSelected " + PISTOL_2, "setting unlockScore_01=8",
         "setting lastGameMode=1"],
        ["analytics onNextBtnCal " + PISTOL_1, "setting newPlayerGuide_next=true", "scene replace Gun 3@+1"],
        "the next-gun button, with the tag of the gun being left"),
    Row("onNextBtnCal", "unlock", "next_gun", "analytics onNextBtnCal " + PISTOL_1,
        ["analytics onNextBtnNum " + PISTOL_1], ["setting newPlayerGuide_next=true", "scene replace Gun 3@+1"],
        "the next-gun button, right after the Num event"),
]


def rows_for(script):
    return [row for row in ROWS if row.script == script]


def covered_names():
    return {row.name for row in ROWS}
