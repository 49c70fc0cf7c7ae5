"""Interface pictures: "img/UI/bg.png", "img/UI/bg_spiral.png", the page dots
"img/UI/point.png" and "img/UI/point_s.png", and the sheet "img/UI/UI.plist" with
every interface frame (menu cards, browser art, control panel, unlock bar, popup)."""
from PIL import Image

from art import palette as P
from art import ui

PHASE = 0

UNLOCK_MASK_SIZE = (225, 100)   # the gun picture at a quarter of its size


def _panel_frames():
    f = {}
    f["checkbox.png"] = ui.checkbox(False)
    f["checkbox_click.png"] = ui.checkbox(True)
    f["back_basemap.png"] = ui.button(200, 64, "BACK", P.SLATE, icon=ui.icon_back)
    f["btn_next_1.png"] = ui.button(220, 80, "NEXT GUN", P.GOOD, icon=ui.icon_arrow("right"))
    f["btn_reload_dongjie.png"] = ui.button(220, 80, "NEXT GUN", P.SLATE, icon=ui.icon_lock, disabled=True)
    f["btn_reload.png"] = ui.button(220, 80, "RELOAD", P.ACCENT, icon=ui.icon_reload)
    f["btn_reload_off.png"] = ui.button(220, 80, "RELOAD", P.ACCENT, icon=ui.icon_reload, disabled=True)
    f["btn_back.png"] = ui.button(220, 80, "BACK", P.BLUE, icon=ui.icon_back)
    f["btn_back_off.png"] = ui.button(220, 80, "BACK", P.BLUE, icon=ui.icon_back, disabled=True)
    f["btn_settings.png"] = ui.round_button(84, P.SLATE, ui.icon_gear)
    f["btn_settings_down.png"] = ui.round_button(84, P.ACCENT, ui.icon_gear)
    f["setting_panel.png"] = ui.panel(320, 340, "SETTINGS")
    f["reload_panel.png"] = ui.panel(780, 420, "OUT OF AMMO", accent=P.BAD)
    f["btn_mode_bottle.png"] = ui.round_button(110, P.BLUE, ui.icon_bottle)
    f["btn_mode_normal.png"] = ui.round_button(110, P.GOOD, ui.icon_target)
    f["label_back.png"] = ui.label_back(240, 56)
    return f


# Low enough that the unlock display, at the top centre in bottle mode, ends
# above the tallest gun (a rifle's carry handle) shrunk there.
UNLOCK_BUTTON_SIZE = (190, 56)


def _unlock_frames():
    w, h = UNLOCK_MASK_SIZE
    return {
        "level_zhezhao.png": ui.unlock_mask(w, h),
        "unlock_frame.png": ui.unlock_frame(w + 30, h + 48),
        "unlock_effect.png": ui.unlock_effect(w + 120, h + 120),
        "btn_go_to_gun.png": ui.button(*UNLOCK_BUTTON_SIZE, "UNLOCK!", P.GOOD),
        "btn_go_to_gun_off.png": ui.button(*UNLOCK_BUTTON_SIZE, "UNLOCK", P.GOOD, disabled=True),
    }


def _menu_frames(ctx):
    images = ctx.shared.get("gun_images")
    if images is None:
        raise RuntimeError("gen/ui.py needs the gun pictures of gen/guns.py")
    f = {}
    for cat in ctx.categories():
        code, name = cat["type"], cat["name"]
        first = images[(code, cat["guns"][0]["index"])]
        f[f"btn_type_{code}.png"] = ui.category_card(code, name, first)
        f[f"btn_type_{code}_down.png"] = ui.category_card(code, name, first, pressed=True)
        f[f"button_gun_type_{code}.png"] = ui.category_banner(code, name)
    f["menu_title.png"] = ui.title_logo("GUN SIMULATOR")
    f["hint_arrow.png"] = ui.hint_arrow()
    f["hint_bubble.png"] = ui.bubble(380, 110)
    f["hint_bubble_side.png"] = ui.side_bubble(330, 64)
    return f


def _browser_frames():
    return {
        "btn_page_prev.png": ui.round_button(100, P.ACCENT, ui.icon_arrow("left")),
        "btn_page_next.png": ui.round_button(100, P.ACCENT, ui.icon_arrow("right")),
        "btn_back_round.png": ui.round_button(96, P.SLATE, ui.icon_back),
        "preview_bg.png": ui.preview_back(),
        "lock.png": ui.lock_sign(),
    }


def _popup_frames():
    return {
        "popup_bg.png": ui.panel(640, 380, "LOCKED"),
        "btn_close.png": ui.round_button(72, P.BAD, ui.icon_close),
        "btn_go_fire.png": ui.button(230, 80, "GO FIRE", P.GOOD, icon=ui.icon_target),
        "btn_blank.png": ui.button(220, 80, "", P.SLATE),
        "btn_blank_down.png": ui.button(220, 80, "", P.SLATE, pressed=True),
    }


def generate(ctx):
    from art import people
    ctx.save_picture("img/UI/bg.png", ui.range_background())
    ctx.save_picture("img/UI/bg_spiral.png", ui.spiral())
    ctx.save_picture("img/UI/point.png", ui.page_dot(False))
    ctx.save_picture("img/UI/point_s.png", ui.page_dot(True))
    frames = {}
    frames.update(_panel_frames())
    frames.update(_unlock_frames())
    frames.update(_menu_frames(ctx))
    frames.update(_browser_frames())
    frames.update(_popup_frames())
    for cat in ctx.categories():
        # drawn at 300 x 440 and shown at 270 x 396, which keeps the sheet within 2048 x 2048
        girl = people.instructor(cat["type"])
        frames[f"girl_{cat['type']}.png"] = girl.resize((270, 396), Image.LANCZOS)
    ctx.write_sheet("img/UI/UI.plist", frames)
