#!/usr/bin/env python3
"""Writes the animation catalogue of the fixture package under assets/.

The catalogue is the table CATALOGUE below, one entry per animation id in id order: the four animation
list files, every animation name list and cell list they name, an animation project for every project
file, the cell sheets (frames and picture) of the projects whose cells have pictures, and the block
animation id lists. Run it from anywhere: make_anim_fixtures.py [--output DIR]
[--check] (DIR defaults to assets/; --check compares instead of writing and exits 1 on a difference).

Every project holds the parts "ray_01" to "ray_09" (the attachment points of the layout rows), the parts
its shape and its cell list need, and one animation per name of its name lists. Animations run at 60
frames per second; their lengths and user data come from the project's shape (SHAPES). The attachment
points sit at the animation's origin, except where ATTACHMENT_POINTS spreads a screen's several copies of
one layout over the screen (tools/layout_fixtures reads them from here to fit its layouts).
"""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "map_fixtures"))
import generator_cli  # noqa: E402
from pictures import Canvas, shade, sprite_sheet  # noqa: E402
import screen_pictures as screens  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
LAYOUT_TABLE = ROOT / "Classes" / "ui" / "tables" / "PhoneLayoutTable.cpp"
BUTTON_SCALES = screens.button_scales(LAYOUT_TABLE.read_text(encoding="utf-8"))

FPS = 60
RAY_PARTS = [f"ray_{k:02d}" for k in range(1, 10)]
LISTS = [("global", "csv/ssbpListGlobal.csv"), ("main", "csv/ssbpList.csv"),
         ("dungeon", "csv/ssbpListDungeon.csv"), ("movie", "csv/ssbpListMovie.csv")]
LIST_HEADER = ["name", "file", "cell", "type", "anime_type", "anime"]

# Kinds of animation name list.
ONE_PER_ROW, JSON_PACKS, FLOORS, FRUITS, BUTTON, PLANTS = 0, 1, 2, 3, 4, 5
FIRST_BUTTON_POSITION = 5
BUTTON_SUFFIXES = ["anime_1", "tap_hold", "tap_cancel", "tap_fin"]
FRUIT_COLUMNS = ["normal", "half", "library", "icon_list", "icon_get"]
PLANT_COLUMNS = ["wait", "shake_01", "shake_02", "harvest", "bear"]

# Cell lists.
BUTTON_CELLS = [f"button_{k:02d}" for k in range(64)]
AVATAR_PARTS = ["head", "hair", "face", "body", "arm_l", "arm_r", "leg_l", "leg_r"]
AVATAR_CHOICES = 8  # cell maps vuzo_0 .. vuzo_7, each with cells <part>_0 .. <part>_7
GUARDIAN_PARTS = ["piku_head", "piku_body", "piku_arm_l", "piku_arm_r", "piku_leg_l", "piku_leg_r"]
GUARDIAN_CHOICES = 8  # cell maps piku_0 .. piku_7, each with one cell per part, named after it
FOOTER_BUTTONS = 6
ANIMALS = 48          # project "animal": 16 animations per animal
PLANT_ROWS = 48
FRUIT_ROWS = 16
FLOOR_ROWS = 16       # row 0 and one row per stage from stage 0
FLOOR_COUNTS = [10, 3, 5, 5, 7, 7, 10, 10, 3, 4, 5, 6, 7, 8, 9, 10]
BLOCK_TYPES = 67      # chip ids 0 to 66 have lists; a larger id reads as {0}


# Attachment points away from the origin, by project: part -> (x, y) in every animation of the project.
# The 96-high close button's centre 52 over the 920-high window's lower edge: its plate clear of the window
# picture's outer border, and under the list view (the rows scrolled below the view stand no nearer).
WINDOW_CLOSE_Y = -408
# The bingo how-to's close button (its layout 96 high) along the lower edge of the full-screen window,
# under the page marker.
HOW_TO_CLOSE_Y = -667 + 12 + 48
ATTACHMENT_POINTS = {
    # The dungeon's header along the top edge (ray_01, also where the control bar's gauges hang); its
    # control row: the skill button and the four command buttons along the bottom edge, the progress bar
    # above them.
    "ingame_temp_01": {"ray_01": (0, 587), "ray_02": (-300, -560), "ray_03": (-150, -560), "ray_04": (0, -560),
                       "ray_05": (150, -560), "ray_06": (300, -560), "ray_07": (0, -440)},
    # The navigator's window above the middle of the screen, clear of the shop hub's menu rows.
    "temp_nabi_place": {"ray_01": (0, 200)},
    # The tutorial's arrow below the middle of the screen, its tap area above it clear of the footer.
    "opening": {"null_arrow": (0, -250), "null_piku": (150, -150)},
    # The header bar along the top edge (its origin stands at the screen's centre): the experience gauge
    # in the upper row between the level and the menu button, the stamina and mana gauges in the lower
    # row right of its two buttons, each gauge's figures hanging 56 under its part.
    "header_base": {"ray_03": (39, 607), "ray_04": (-161, 543), "ray_06": (79, 543),
                    # The buttons' faces (56 x 56, hung by their lower left corners) under the layout's
                    # diamond, stamina and mana buttons; the coin and diamond icons left of their figures.
                    "ray_02": (297, 607), "ray_05": (-352, 543), "ray_07": (-249, 543),
                    "ray_08": (-113, 635), "ray_09": (7, 635)},
    # The list and page windows (diamond shop, item chooser, web page, bingo rewards): the close button in
    # the window's lowest 96 points (the window, 920 high, stands centred), under its list or page.
    "temp_anime_05": {"ray_02": (0, WINDOW_CLOSE_Y)},
    # The popups' shared frame: only the bingo how-to hangs a row on ray_02, its close button.
    "temp_anime_01": {"ray_02": (0, HOW_TO_CLOSE_Y)},
    # The scene headline (its origin 112 under the screen's centre, its layout 128 high under the header):
    # the back and home buttons' faces (80 x 104, hung by their lower left corners) under the layout's
    # two buttons at the right.
    "common_scene_title": {"ray_02": (87, 535), "ray_03": (252, 535)},
    # The world map's four place buttons in a row.
    "temp_wm": {"ray_02": (-365, -367), "ray_03": (-185, -367), "ray_04": (-5, -367), "ray_05": (175, -367)},
    # The result screen, top to bottom: the title (ray_01), the stage names (ray_02), the page's strip whose
    # capsule grid hangs under it, or the defeat's figures (ray_03), the treasure page's figures under its
    # shorter grid (ray_04) with their gauge (ray_08), the defeat's gauge under its figures (ray_07), the
    # avatar and the party (ray_06) and the button along the bottom edge (ray_05). A gauge's figure hangs
    # from its left end, 232 wide: the gauge stands 116 left of the middle so that its figure is centred.
    "temp_anime_03": {"ray_01": (0, 603), "ray_02": (0, 439), "ray_03": (0, 279), "ray_04": (0, -99),
                      "ray_05": (0, -547), "ray_06": (0, -367), "ray_07": (-116, 119), "ray_08": (-116, -247)},
    # The game-over word over the avatar (vuzo) and the guardian (piku) standing side by side.
    "gameover": {"title": (0, 220), "vuzo": (-110, -60), "piku": (110, -60)},
    # The treasure popup's window: the capsule in its upper part (ray_01), the name, marks and buttons
    # under it (ray_02).
    "get_frame": {"window": (0, -40), "ray_01": (0, 200), "ray_02": (0, -170)},
}


def entry(list_name, label, file, count=4, shape="plain", kind=ONE_PER_ROW, cell="none", type=0, parts=()):
    return dict(list=list_name, label=label, file=file, count=count, shape=shape, kind=kind, cell=cell,
                type=type, parts=list(parts))


def button(list_name, file, label="temp_anime_button", names="button.csv"):
    return dict(entry(list_name, label, file, shape="button", kind=BUTTON, cell="ui_button.csv"), names=names)


GUARDIAN_ATTACH = ["tree_or_animal_1", "animal_head", "animal_neck", "animal_shoulder_back",
                   "animal_shoulder_front", "charge", "effect_magic_L", "effect_magic_R", "effect_aura",
                   "effect_ground"]
VUZO = dict(count=20, shape="vuzo", kind=JSON_PACKS, cell="vuzo.csv")
PIKU = dict(count=24, shape="piku", kind=JSON_PACKS, cell="piku.csv", parts=GUARDIAN_ATTACH)
ANIMAL = dict(count=16, kind=JSON_PACKS)

CATALOGUE = [
    # --- global list: ids 0 to 16 ---
    entry("global", "vuzo_wm", "vuzo", **VUZO),
    entry("global", "piku_wm", "piku", **PIKU),
    entry("global", "animal_wm", "animal", **ANIMAL),
    entry("global", "world_tree", "world_tree", 8),
    entry("global", "world_parts", "world_parts", 64, parts=["smoke"]),
    entry("global", "world_sky", "world_sky", 8),
    entry("global", "world_sea", "world_sea", 8),
    entry("global", "world_light", "world_light", 8),
    entry("global", "plant", "plant", kind=PLANTS),
    entry("global", "fruit", "fruit", kind=FRUITS),
    entry("global", "temp_nabi_place", "temp_nabi_place", 4, "navi"),
    entry("global", "temp_nabi_01", "navi", 16, "navi"),
    entry("global", "temp_nabi_01", "navi", 16, "navi"),
    entry("global", "temp_nabi_01", "navi", 16, "navi"),
    entry("global", "temp_nabi_01", "navi", 16, "navi"),
    entry("global", "world_bird", "world_bird", 8),
    entry("global", "card_effect", "card_effect", 8),
    # --- main list: ids 17 to 78 (position = id - 17) ---
    entry("main", "temp_00", "temp_00"),
    entry("main", "temp", "temp", 2),
    entry("main", "piku", "piku", **PIKU),
    entry("main", "effect_ui", "effect_ui", 24, "effect", type=1),
    entry("main", "animal", "animal", **ANIMAL),
    *[button("main", f"button_{n}") for n in range(22, 49)],
    entry("main", "temp_anime_05", "temp_anime_05", shape="frame"),
    entry("main", "footer_base", "footer_base", shape="bar", cell="footer_base.csv"),
    entry("main", "info_01", "info_01"),
    entry("main", "header_base", "header_base", 6, "bar"),  # 2 to 5: the icons' rest and bounce
    entry("main", "gauge_01_frame", "gauge_01_frame", 8, "gauge", cell="gauge_01_frame.csv"),
    entry("main", "vuzo", "vuzo", **VUZO),
    entry("main", "common_scene_title", "common_scene_title"),
    entry("main", "temp_anime_01", "temp_anime_01", shape="frame"),
    entry("main", "temp_anime_02", "temp_anime_02", shape="frame"),
    entry("main", "icon_arrow", "icon_arrow", shape="button"),
    entry("main", "frame_info", "frame_info"),
    entry("main", "temp_anime_03", "temp_anime_03", shape="result"),
    entry("main", "gauge_01_frame", "get_frame", shape="frame"),
    entry("main", "common_bg_01", "common_bg_01"),
    entry("main", "common_63", "common_63"),
    entry("main", "effect_piku", "effect_piku", 16),
    entry("main", "common_65", "common_65"),
    entry("main", "common_66", "common_66"),
    entry("main", "common_67", "common_67"),
    entry("main", "temp_wm", "temp_wm"),
    entry("main", "log_01", "log_01", shape="frame"),
    entry("main", "loading_01", "loading_01"),
    entry("main", "info_02", "info_02"),
    entry("main", "zukan_block", "zukan_block", 8),
    entry("main", "opening", "opening", 8, "tutorial", parts=["null_vuzo", "null_sky", "null_arrow", "null_piku"]),
    entry("main", "temp_anime_06", "temp_anime_06", shape="frame"),
    entry("main", "loading_01", "loading_01"),
    entry("main", "title_01", "title_01"),
    entry("main", "gold_effect", "gold_effect"),
    entry("main", "temp_anime_01", "temp_anime_01", shape="frame"),
    # --- dungeon list: ids 79 to 99 (position = id - 79) ---
    entry("dungeon", "effect_stamp", "effect_stamp", 32, "stamp", parts=["effect"]),
    entry("dungeon", "dungeon_80", "dungeon_80", 8),
    entry("dungeon", "temp_anime_09", "temp_anime_09", shape="frame"),
    entry("dungeon", "effect_block", "effect_block", 64, "effect", type=1),
    entry("dungeon", "block", "block", 64),
    entry("dungeon", "effect_magic", "effect_magic", 32, "magic", type=1),
    entry("dungeon", "effect_screen", "effect_screen", 8, "screen", type=1),
    entry("dungeon", "capsule", "capsule", 48, parts=["item", "txt_new", "vuzo"]),
    entry("dungeon", "gameover", "gameover", parts=["vuzo", "piku"]),
    entry("dungeon", "dungeon_88", "dungeon_88", 8),
    entry("dungeon", "dungeon_floor", "dungeon_floor", kind=FLOORS, parts=["null_2"]),
    entry("dungeon", "monster", "monster", 32, "monster"),
    entry("dungeon", "new_mark", "new_mark", 2),
    entry("dungeon", "ingame_temp_01", "ingame_temp_01", 8),
    entry("dungeon", "ingame_temp_01", "ingame_temp_01", 8),
    entry("dungeon", "ingame_heart", "ingame_heart"),
    entry("dungeon", "ingame_icon_01", "ingame_icon_01", cell="ingame_icon_01.csv"),
    button("dungeon", "ingame_button_96", "ingame_button_01", "button_dungeon.csv"),
    button("dungeon", "ingame_button_97", "ingame_button_01", "button_dungeon.csv"),
    entry("dungeon", "dungeon_98", "dungeon_98", 8),
    button("dungeon", "ingame_button_99", "ingame_button_01", "button_dungeon.csv"),
    # --- movie list: ids 100 and 101 ---
    entry("movie", "movie_opening", "movie_opening"),
    entry("movie", "logo", "logo", 2),
]

# Default-form cell lists: (part, cell map, cell) per entry.
DEFAULT_CELL_LISTS = {
    # Entries 2k and 2k + 1: footer button k + 1 normal and selected; 12 + k: button k + 1 locked.
    "footer_base.csv": [(f"footer_{k // 2 + 1:02d}", "footer", f"footer_{k // 2 + 1:02d}_{'on' if k % 2 else 'off'}")
                        for k in range(2 * FOOTER_BUTTONS)]
                       + [(f"footer_{k + 1:02d}", "footer", f"footer_{k + 1:02d}_lock") for k in range(FOOTER_BUTTONS)],
    # Gauge colours: experience, stamina, mana, the dungeon's mana.
    "gauge_01_frame.csv": [("gauge", "gauge", c) for c in ["gauge_exp", "gauge_stamina", "gauge_mana", "gauge_dungeon"]],
    # Counter icons of the dungeon header: capsules, treasure boxes, gold.
    "ingame_icon_01.csv": [("icon", "ingame_icon", c) for c in ["icon_capsule", "icon_treasure", "icon_gold"]],
}


# --- Shapes: length, user data and key tracks of animation i -------------------------------------------

def trigger(frame, slot):
    return {"frame": frame, "integer": slot, "text": "trigger"}


def loop(frame, to):
    return {"frame": frame, "integer": to, "text": "loop"}


def scale_keys(*points):
    return {"scale": [{"frame": f, "x": s, "y": s} for f, s in points]}


def shape_plain(i):
    return 30, [], {}


def shape_effect(i):
    return 20, [], {}


def shape_button(i):
    if i == 0:
        return 30, [], {}
    pressed = {1: ((0, 1.0), (7, 0.9)), 2: ((0, 0.9), (7, 1.0)), 3: ((0, 0.9), (7, 1.0))}.get(i, ((0, 1.0),))
    return 8, [], {"button_01": scale_keys(*pressed)}


def shape_frame(i):
    # Animation 0 is the idle window; every other one opens up to its trigger 0 at frame 12 (the open pose,
    # where owners hold it) and closes over frames 12 to 23.
    if i == 0:
        return 30, [], {}
    return 24, [trigger(12, 0)], {"window": scale_keys((0, 0.0), (12, 1.0), (23, 0.0))}


def shape_navi(i):
    return 30, [trigger(6, 0)], {}


def shape_result(i):
    # 1 after a victory: hold on the capsule page, switch to the item page, hold again, leave.
    # 2 after a defeat: one hold, then leave.
    if i == 1:
        return 80, [trigger(26, 0), trigger(40, 1), trigger(52, 0)], {}
    if i == 2:
        return 50, [trigger(26, 0)], {}
    return 30, [], {}


def shape_gauge(i):
    # Animation 0 is held on the frame equal to the percentage, 0 to 100.
    if i == 0:
        return 101, [], {"gauge": {"scale": [{"frame": 0, "x": 0.0, "y": 1.0}, {"frame": 100, "x": 1.0, "y": 1.0}]}}
    return 30, [], {}


def shape_bar(i):
    # Animation 0 plays an intro (frames 0 to 19) once, then its "loop" keeps it on frames 20 to 59.
    if i == 0:
        return 60, [loop(59, 20)], {}
    if i == 1:
        return 20, [], {}
    return 30, [], {}


def shape_magic(i):
    return 24, [trigger(4, 0), trigger(10, 1), trigger(16, 2)], {}


def shape_screen(i):
    # Animation 3 counts down three times (trigger 0) and starts the run (trigger 1).
    if i == 3:
        return 120, [trigger(0, 0), trigger(30, 0), trigger(60, 0), trigger(90, 1)], {}
    return 60, [], {}


def shape_tutorial(i):
    # 0 before the first dungeon: a hold (trigger 0), then the guides' pause (trigger 1). 1 after it: two
    # sounds (triggers 1 and 2), then the hold where the guides start (trigger 0).
    if i == 0:
        return 40, [trigger(10, 0), trigger(20, 1)], {}
    if i == 1:
        return 40, [trigger(4, 1), trigger(8, 2), trigger(16, 0)], {}
    return 30, [], {}


def shape_stamp(i):
    return 30, [trigger(10, 0)], {}


# The blow monster's attack (animation 15) ends one frame after its strike, which lands 1 s after the
# attack starts: the monster goes when the animation ends, so it strikes once (a longer attack would be
# started again by the strike and never end, a shorter one ends the monster before it strikes).
MONSTER_BLOW = 15
MONSTER_BLOW_FRAMES = 61


def shape_monster(i):
    return MONSTER_BLOW_FRAMES if i == MONSTER_BLOW else 30, [trigger(6, 0), trigger(12, 1), trigger(18, 2)], {}


def shape_vuzo(i):
    # Walking (2 and 3) raises a footstep, trigger 0, at each step.
    if i in (2, 3):
        return 30, [trigger(8, 0), trigger(23, 0)], {}
    return 30, [], {}


PIKU_TRIGGERS = {
    0: [trigger(30, 2), trigger(50, 5)],  # voice, breath
    2: [trigger(8, 1), trigger(23, 1)],   # footsteps
    3: [trigger(8, 1), trigger(23, 1)],
    5: [trigger(10, 1)],
    16: [trigger(10, 3)],                 # picking up, putting down
    17: [trigger(10, 4)],
    21: [trigger(10, 8)],                 # big jump away and back
    22: [trigger(10, 9)],
}


def shape_piku(i):
    return 60 if i == 0 else 30, PIKU_TRIGGERS.get(i, []), {}


SHAPES = {name[len("shape_"):]: fn for name, fn in globals().items() if name.startswith("shape_")}
SHAPE_PARTS = {"button": ["button_01"], "frame": ["window"], "gauge": ["gauge"]}
# Parts that stand behind the attachment points (and so behind the layouts hung on them): a button's face
# under its caption, a backdrop under its screen.
BACK_PARTS = {"button": ["button_01"], "gauge": [screens.GAUGE_TROUGH, "gauge"]}


# --- Name lists ----------------------------------------------------------------------------------------

def name_list_file(row):
    if "names" in row:
        return row["names"]
    kind = row["kind"]
    if kind == JSON_PACKS:
        return f"{row['file']}.json"
    return {FLOORS: "dungeon_floor.csv", FRUITS: "fruit.csv", PLANTS: "plant.csv"}.get(kind, f"{row['file']}.csv")


def csv_text(header, rows):
    lines = [",".join(header)] + [",".join(str(v) for v in r) for r in rows]
    return "\n".join(lines) + "\n"


def animation_names(row, position, button_rows):
    """The names the catalogue builds for the row, in index order."""
    kind, file, count = row["kind"], row["file"], row["count"]
    if kind == ONE_PER_ROW:
        return [f"{file}/anime_{k:02d}" for k in range(count)]
    if kind == JSON_PACKS:
        return [f"{pack}/{name}" for pack, names in json_packs(row) for name in names]
    if kind == BUTTON:
        pack = button_rows[position - FIRST_BUTTON_POSITION]
        return [f"{pack}/{suffix}" for suffix in BUTTON_SUFFIXES]
    if kind == FRUITS:
        return [f"fruit/fruit_{r:02d}_{c}" for r in range(FRUIT_ROWS) for c in FRUIT_COLUMNS]
    if kind == PLANTS:
        return [f"plant/plant_{r:02d}_{c}" for r in range(PLANT_ROWS) for c in PLANT_COLUMNS]
    if kind == FLOORS:
        names = []
        for r, pack, floors in floor_rows():
            names += [f"goal/floor_{k:02d}" if k == floors else f"{pack}/floor_{k:02d}" for k in range(1, 11)]
            names += [f"goal/floor_{k:02d}_clear" if k == floors else f"dungeon_2/floor_{k:02d}_clear"
                      for k in range(1, 11)]
        return names
    raise ValueError(kind)


def json_packs(row):
    if row["file"] == "animal":
        return [(f"animal_{a:02d}", [f"anime_{k:02d}" for k in range(16)]) for a in range(ANIMALS)]
    return [(row["file"], [f"anime_{k:02d}" for k in range(row["count"])])]


def floor_rows():
    return [(r, f"dungeon_{r:02d}", FLOOR_COUNTS[r]) for r in range(FLOOR_ROWS)]


def name_list_text(row, position, button_rows):
    kind = row["kind"]
    if kind == ONE_PER_ROW:
        return csv_text(["anime_name"], [[n] for n in animation_names(row, position, button_rows)])
    if kind == JSON_PACKS:
        return json.dumps([{"ssae": pack, "anime_name": names} for pack, names in json_packs(row)],
                          ensure_ascii=False, indent=1) + "\n"
    if kind == FRUITS:
        return csv_text(FRUIT_COLUMNS, [[f"fruit/fruit_{r:02d}_{c}" for c in FRUIT_COLUMNS] for r in range(FRUIT_ROWS)])
    if kind == PLANTS:
        return csv_text(PLANT_COLUMNS, [[f"plant/plant_{r:02d}_{c}" for c in PLANT_COLUMNS] for r in range(PLANT_ROWS)])
    if kind == FLOORS:
        header = ["dungeon_ssae", "num"] + [f"floor{k:02d}" for k in range(1, 11)] + \
                 [f"floor{k:02d}_clear" for k in range(1, 11)]
        return csv_text(header, [[pack, floors] + [f"floor_{k:02d}" for k in range(1, 11)]
                                 + [f"floor_{k:02d}_clear" for k in range(1, 11)] for _, pack, floors in floor_rows()])
    raise ValueError(kind)


# --- Cell lists ----------------------------------------------------------------------------------------

def cell_list_text(name):
    if name == "ui_button.csv":
        return csv_text(["name"], [[c] for c in BUTTON_CELLS])
    if name == "vuzo.csv":
        header = ["parts", "ssceNum"] + [f"ssce{k}" for k in range(1, AVATAR_CHOICES + 1)] + \
                 ["cellNum"] + [f"cell{k}" for k in range(1, AVATAR_CHOICES + 1)]
        return csv_text(header, [[p, AVATAR_CHOICES] + [f"vuzo_{m}" for m in range(AVATAR_CHOICES)]
                                 + [AVATAR_CHOICES] + [f"{p}_{c}" for c in range(AVATAR_CHOICES)] for p in AVATAR_PARTS])
    if name == "piku.csv":
        header = ["parts", "cell", "ssceNum"] + [f"ssce{k}" for k in range(1, GUARDIAN_CHOICES + 1)]
        return csv_text(header, [[p, p, GUARDIAN_CHOICES] + [f"piku_{m}" for m in range(GUARDIAN_CHOICES)]
                                 for p in GUARDIAN_PARTS])
    return csv_text(["parts", "ssce", "cell"], DEFAULT_CELL_LISTS[name])


def cell_maps_and_parts(cell):
    """Cell maps, dressed parts and their default cells that a project needs for its cell list."""
    if cell == "none":
        return {}, {}
    if cell == "ui_button.csv":
        return {"ui_button": BUTTON_CELLS}, {"button_01": ("ui_button", BUTTON_CELLS[0])}
    if cell == "vuzo.csv":
        cells = [f"{p}_{c}" for p in AVATAR_PARTS for c in range(AVATAR_CHOICES)]
        return ({f"vuzo_{m}": cells for m in range(AVATAR_CHOICES)},
                {p: ("vuzo_0", f"{p}_0") for p in AVATAR_PARTS})
    if cell == "piku.csv":
        return ({f"piku_{m}": list(GUARDIAN_PARTS) for m in range(GUARDIAN_CHOICES)},
                {p: ("piku_0", p) for p in GUARDIAN_PARTS})
    maps, parts = {}, {}
    for part, cell_map, name in DEFAULT_CELL_LISTS[cell]:
        maps.setdefault(cell_map, [])
        if name not in maps[cell_map]:
            maps[cell_map].append(name)
        parts.setdefault(part, (cell_map, name))
    return maps, parts


# --- Cell pictures -------------------------------------------------------------------------------------
# A project whose cells all have pictures names a cell sheet beside it, res/ssbp/FILE_cells.plist (frames
# "MAP/CELL"), that registering the project loads. The avatar's and the guardian's parts all stand at the
# animation's origin, so each part's picture lies in one shared box where that part belongs in the figure.
# The screens outside the dungeon take theirs from screen_pictures.py (SCENE_PARTS, MAP_PICTURES).

# Effects that show a picture: a dressed part (part, cell map, cell) added to the project.
EFFECT_PARTS = {"effect_block": ("effect_01", "effect", "dust"),
                "effect_magic": ("effect_01", "effect", "magic_circle")}
# Other projects that show a picture on a dressed part (part, cell map, cell): the capsule's shell, the
# game-over word and the treasure popup's window. A part in UNDER_PARTS comes first in its project, so
# that it is drawn under the rows hung on the attachment points.
PICTURE_PARTS = {"capsule": ("shell", "capsule", "capsule"),
                 "gameover": ("title", "gameover", "word"),
                 "get_frame": ("window", "window", "popup")}
UNDER_PARTS = {"window"}
WINDOW_SIZE = (700, 800)

COSTUMES = [(200, 60, 60), (60, 120, 210), (70, 160, 80), (220, 170, 50), (150, 80, 190), (230, 120, 40),
            (60, 170, 170), (110, 110, 120)]
SKINS = [(250, 220, 190), (240, 200, 160), (222, 180, 140), (200, 150, 110), (170, 120, 80), (250, 210, 200),
         (235, 190, 150), (190, 140, 100)]
HAIRS = [(70, 45, 20), (25, 25, 25), (200, 150, 60), (150, 60, 30), (230, 220, 200), (120, 80, 40),
         (80, 60, 120), (180, 60, 60)]
CREATURES = [(120, 200, 120), (240, 160, 200), (130, 170, 240), (250, 210, 90), (200, 140, 240), (250, 140, 90),
             (120, 220, 220), (220, 220, 220)]
INK = (30, 20, 14, 255)
WHITE = (255, 255, 255, 255)
AVATAR_BOX = (96, 128)
GUARDIAN_BOX = (96, 112)


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def avatar_piece(part, m, c):
    """(canvas, x, y) of one avatar part: the head, hair and face by the cell, the clothes by the map."""
    cloth, skin, hair = rgba(COSTUMES[m]), rgba(SKINS[c]), rgba(HAIRS[c])
    if part == "head":
        canvas = Canvas(50, 50)
        canvas.ellipse(25, 25, 24, 24, skin)
        return canvas, 23, 11
    if part == "hair":
        canvas = Canvas(54, 18)
        canvas.ellipse(27, 18, 27, 16, hair)
        return canvas, 21, 8
    if part == "face":
        canvas = Canvas(30, 16)
        canvas.ellipse(7, 5, 3, 4, INK)
        canvas.ellipse(23, 5, 3, 4, INK)
        canvas.rect(10, 12, 10, 2, (170, 60, 60, 255))
        return canvas, 33, 34
    if part == "body":
        canvas = Canvas(40, 40, cloth)
        canvas.rect(0, 28, 40, 5, shade(cloth, 0.55))
        canvas.rect(16, 4, 8, 8, shade(cloth, 1.3))
        return canvas, 28, 58
    if part in ("arm_l", "arm_r"):
        canvas = Canvas(12, 34, shade(cloth, 0.85))
        canvas.rect(0, 26, 12, 8, (240, 205, 170, 255))
        return canvas, 16 if part == "arm_l" else 68, 60
    canvas = Canvas(14, 28, shade(cloth, 0.45))
    canvas.rect(0, 22, 14, 6, INK)
    return canvas, 32 if part == "leg_l" else 50, 98


def guardian_piece(part, m):
    body = rgba(CREATURES[m])
    if part == "piku_head":
        canvas = Canvas(64, 56)
        canvas.ellipse(10, 10, 9, 9, shade(body, 0.8))
        canvas.ellipse(54, 10, 9, 9, shade(body, 0.8))
        canvas.ellipse(32, 30, 30, 25, body)
        for ex in (22, 42):
            canvas.ellipse(ex, 28, 5, 6, INK)
            canvas.ellipse(ex - 1, 26, 2, 2, WHITE)
        canvas.ellipse(32, 40, 4, 3, (220, 90, 90, 255))
        return canvas, 16, 8
    if part == "piku_body":
        canvas = Canvas(46, 42)
        canvas.ellipse(23, 21, 22, 20, shade(body, 1.15))
        return canvas, 25, 56
    if part in ("piku_arm_l", "piku_arm_r"):
        canvas = Canvas(14, 20)
        canvas.ellipse(7, 10, 7, 10, shade(body, 0.85))
        return canvas, 14 if part == "piku_arm_l" else 68, 64
    canvas = Canvas(16, 14)
    canvas.ellipse(8, 7, 8, 7, shade(body, 0.7))
    return canvas, 30 if part == "piku_leg_l" else 50, 94


def effect_picture(cell):
    if cell == "dust":
        canvas = Canvas(96, 96)
        for cx, cy, r in ((30, 34, 16), (64, 30, 14), (70, 64, 18), (34, 66, 14), (48, 48, 12)):
            canvas.ellipse(cx, cy, r, r, (200, 180, 150, 170))
        return canvas
    canvas = Canvas(128, 128)
    canvas.ellipse(64, 64, 62, 62, (170, 110, 250, 150))
    canvas.ellipse(64, 64, 50, 50, (0, 0, 0, 0))
    canvas.ellipse(64, 64, 20, 20, (230, 200, 255, 150))
    return canvas


def capsule_picture():
    """A capsule: a pill lying across, its left half coloured, its right half white, a shine on top."""
    canvas = Canvas(112, 64)
    canvas.ellipse(32, 32, 30, 30, INK)
    canvas.ellipse(80, 32, 30, 30, INK)
    canvas.rect(32, 2, 48, 60, INK)
    canvas.ellipse(32, 32, 26, 26, (90, 170, 230, 255))
    canvas.rect(32, 6, 24, 52, (90, 170, 230, 255))
    canvas.ellipse(80, 32, 26, 26, (250, 250, 245, 255))
    canvas.rect(56, 6, 24, 52, (250, 250, 245, 255))
    canvas.rect(55, 6, 2, 52, INK)
    canvas.rect(26, 14, 40, 6, (200, 230, 250, 255))
    return canvas


def gameover_picture(word="GAME OVER", square=9):
    """The game-over word in the block letters, light on a dark edge a third of a cell down and right."""
    step = 6 * square
    canvas = Canvas(step * len(word) + square, 7 * square + square)
    for shadow, colour in ((square // 3, (60, 20, 20, 255)), (0, (240, 220, 200, 255))):
        for k, letter in enumerate(word):
            for row, line in enumerate(screens.GLYPHS[letter]):
                for column, mark in enumerate(line):
                    if mark == "#":
                        canvas.rect(k * step + column * square + shadow, row * square + shadow, square, square,
                                    colour)
    return canvas


def window_picture():
    """The dungeon popups' window: a dark panel inside a light border."""
    width, height = WINDOW_SIZE
    canvas = Canvas(width, height, (70, 52, 40, 255))
    canvas.frame(0, 0, width, height, 6, (235, 210, 160, 255))
    canvas.frame(10, 10, width - 20, height - 20, 2, (150, 120, 90, 255))
    return canvas


def arrow_picture():
    """The arrow between a figure before and after it (the confirmation's figure pairs): pointing right."""
    canvas = Canvas(48, 40)
    canvas.rect(0, 13, 26, 14, (235, 210, 160, 255))
    canvas.polygon([(24, 0), (48, 20), (24, 40)], (235, 210, 160, 255))
    return canvas


PLAIN_PICTURES = {"capsule": capsule_picture, "gameover": gameover_picture, "window": window_picture}
# Pictures of a sheet's cell map that no part shows: layouts name them (the confirmation's figure arrow).
SHEET_CELLS = {("get_frame", "window"): {"arrow": arrow_picture}}

# Screens' pictures outside the dungeon (screen_pictures.py): a dressed part (part, cell map, {cell: picture})
# added to the project behind its attachment points, and the cell animation i shows (None: the part hides).
TOWNS = 14
WORLD_PARTS = {0: "ground", 1: "arrow", 8: "hole", 27: "signboard", 28: "signboard"}


def world_part_cell(i):
    if i in WORLD_PARTS:
        return WORLD_PARTS[i]
    if 45 <= i < 45 + TOWNS:
        return f"tower_{i - 45:02d}"
    return f"building_{i - 59}" if 59 <= i < 64 else None


SCENE_PARTS = {
    # Animations 0 and 1 are the bar; the bar's icon rows play 2 and 3 (coins) and 4 and 5 (diamonds).
    "header_base": ("base", "header", {"header_bar": screens.header_bar, "icon_coin": screens.coin_icon,
                                       "icon_diamond": screens.diamond_icon},
                    lambda i: "header_bar" if i < 2 else "icon_coin" if i < 4 else "icon_diamond" if i < 6 else None),
    # The tutorial's guides stand on the road to the tower.
    "opening": ("sky", "sky", {"sky": lambda: screens.opening_picture(1)}, lambda i: "sky"),
    "footer_base": ("base", "footer_frame", {"footer_bar": screens.footer_bar}, lambda i: "footer_bar"),
    "gauge_01_frame": (screens.GAUGE_TROUGH, screens.GAUGE_TROUGH, {"trough": screens.gauge_trough},
                       lambda i: None if i else "trough"),
    "title_01": ("title", "title", {"title": screens.title_picture}, lambda i: "title"),
    "common_scene_title": ("base", "scene_title", {"band": screens.headline_band}, lambda i: "band"),
    "logo": ("picture", "opening", {f"opening_{k}": (lambda k=k: screens.opening_picture(k)) for k in range(2)},
             lambda i: f"opening_{i % 2}"),
    "loading_01": ("cover", "loading", {"loading": screens.loading_picture}, lambda i: "loading"),
    # Animation 0 is a ground block, 1 the arrow over a town's hole, 8 the hole, 27 and 28 the signboard
    # of a town whose tower is not built (standing, shaken); 45 to 58 stand the towns' towers, 59 to 63
    # the towers being built.
    "world_parts": ("picture", "world",
                    {"ground": screens.ground_block, "arrow": screens.hole_arrow, "hole": screens.hole,
                     "signboard": screens.signboard,
                     **{f"tower_{k:02d}": (lambda k=k: screens.tower_picture(k, False)) for k in range(TOWNS)},
                     **{f"building_{k}": (lambda k=k: screens.tower_picture(k, True)) for k in range(5)}},
                    world_part_cell),
}
# Cell maps whose every cell has a picture wherever they are named: map -> cell -> sheet entry tail.
MAP_PICTURES = {
    "ui_button": lambda cell: screens.centred(screens.button_plate(int(cell[len("button_"):]))),
    "gauge": screens.gauge_bar,
    "footer": screens.footer_button,
}
SHARED_SHEETS = {"ui_button"}  # one sheet for the many projects that share the map


def cell_pictures(file, maps):
    """Sheet entries (frame names, canvas, source w, h, x, y) for a project's cell maps; None when some
    cell has no picture."""
    entries = {}

    def add(key, name, make):
        if key not in entries:
            entries[key] = [[], *make()]
        entries[key][0].append(name)

    for cell_map, cells in maps.items():
        for cell in cells:
            name = f"{cell_map}/{cell}"
            if cell_map.startswith("vuzo_"):
                m = int(cell_map[len("vuzo_"):])
                part, c = cell.rsplit("_", 1)
                c = int(c)
                key = (part, c) if part in ("head", "hair", "face") else (part, m)
                add(key, name, lambda: (lambda p: (p[0], *AVATAR_BOX, p[1], p[2]))(avatar_piece(part, m, c)))
            elif cell_map.startswith("piku_"):
                m = int(cell_map[len("piku_"):])
                add((cell, m), name, lambda: (lambda p: (p[0], *GUARDIAN_BOX, p[1], p[2]))(guardian_piece(cell, m)))
            elif cell_map == "effect":
                add(cell, name, lambda: (lambda c: (c, c.width, c.height, 0, 0))(effect_picture(cell)))
            elif cell in SHEET_CELLS.get((file, cell_map), {}):
                add(cell, name, lambda: (lambda c: (c, c.width, c.height, 0, 0))(SHEET_CELLS[(file, cell_map)][cell]()))
            elif cell_map in PLAIN_PICTURES:
                add(cell, name, lambda: (lambda c: (c, c.width, c.height, 0, 0))(PLAIN_PICTURES[cell_map]()))
            elif cell_map in MAP_PICTURES:
                add(name, name, lambda: MAP_PICTURES[cell_map](cell))
            elif file in SCENE_PARTS and cell_map == SCENE_PARTS[file][1]:
                add(name, name, SCENE_PARTS[file][2][cell])
            else:
                return None
    return [tuple(e) for e in entries.values()]


def cell_sheet_name(file, maps=()):
    shared = [m for m in maps if m in SHARED_SHEETS]
    return f"res/ssbp/{shared[0] if len(maps) == 1 and shared else file}_cells.plist"


# --- Projects ------------------------------------------------------------------------------------------

def project_text(rows_of_file, names_by_row):
    shape = rows_of_file[0]["shape"]
    attachments = ATTACHMENT_POINTS.get(rows_of_file[0]["file"], {})
    maps, dressed = {}, {}
    extra = []
    for row in rows_of_file:
        m, d = cell_maps_and_parts(row["cell"])
        maps.update(m)
        dressed.update(d)
        extra += row["parts"]
    file = rows_of_file[0]["file"]
    for pictured in (EFFECT_PARTS, PICTURE_PARTS):
        if file in pictured:
            part, cell_map, cell = pictured[file]
            maps.setdefault(cell_map, []).append(cell)
            dressed[part] = (cell_map, cell)
            maps[cell_map] += [extra for extra in SHEET_CELLS.get((file, cell_map), ()) if extra not in maps[cell_map]]
    back = list(BACK_PARTS.get(shape, []))
    scene = SCENE_PARTS.get(file)
    if scene:
        part, cell_map, cells, _ = scene
        maps[cell_map] = list(cells)
        dressed[part] = (cell_map, next(iter(cells)))
        back.append(part)
    # A button's face fills the box its layout rows give it (one size per button animation id).
    ids = [next(k for k, r in enumerate(CATALOGUE) if r is row) for row in rows_of_file]
    face = BUTTON_SCALES.get(ids[0], (1.0, 1.0)) if shape == "button" else None
    part_names = []
    under = [name for name in dressed if name in UNDER_PARTS]
    for name in under + back + RAY_PARTS + SHAPE_PARTS.get(shape, []) + extra + list(dressed):
        if name not in part_names:
            part_names.append(name)
    parts = []
    for name in part_names:
        part = {"name": name, "parent": -1}
        if name in dressed:
            part["cell"] = {"map": dressed[name][0], "cell": dressed[name][1]}
        parts.append(part)

    animations, seen = [], set()
    for names in names_by_row:
        for index, name in enumerate(names):
            if name in seen:
                continue
            seen.add(name)
            frames, user_data, keys = SHAPES[shape](index)
            if file in EFFECT_PARTS:
                # The effect's picture shows from its second frame and fades out over the animation: an
                # effect held on its first frame or ended leaves nothing.
                fade = [{"frame": 0, "value": 0}, {"frame": 1, "value": 255}, {"frame": frames - 1, "value": 0}]
                keys = dict(keys, **{EFFECT_PARTS[file][0]: {"opacity": fade}})
            for part, (x, y) in attachments.items():
                keys = dict(keys, **{part: dict(keys.get(part, {}), position=[{"frame": 0, "x": x, "y": y}])})
            if face:
                # Centred on the button's box, which its layout hangs by the lower left corner.
                presses = keys.get("button_01", {}).get("scale", [{"frame": 0, "x": 1, "y": 1}])
                w, h = face[0] * screens.PLATE[0], face[1] * screens.PLATE[1]
                keys = dict(keys, button_01={"position": [{"frame": 0, "x": round(w / 2, 2), "y": round(h / 2, 2)}],
                                             "scale": [{"frame": k["frame"], "x": round(k["x"] * face[0], 4),
                                                        "y": round(k["y"] * face[1], 4)} for k in presses]})
            if shape == "gauge":
                # The bar grows rightwards from the box's left end. The other animations are the overlays
                # hung over a gauge, which show no bar of their own.
                keys = dict(keys, gauge=dict(keys.get("gauge", {}),
                                             position=[{"frame": 0, "x": -screens.GAUGE[0] // 2, "y": 0}]))
                if index:
                    keys["gauge"]["visible"] = [{"frame": 0, "value": False}]
            if scene:
                shown = scene[3](index)
                keys = dict(keys, **{scene[0]: {"cell": [{"frame": 0, "map": scene[1], "cell": shown}]} if shown
                                     else {"visible": [{"frame": 0, "value": False}]}})
            animation = {"name": name, "frameCount": frames, "fps": FPS}
            if keys:
                animation["keys"] = keys
            if user_data:
                animation["userData"] = user_data
            animations.append(animation)

    sheet = [f'"cellSheet": "{cell_sheet_name(file, maps)}",'] if maps and cell_pictures(file, maps) else []
    out = ['{', '"version": 1,', *sheet, f'"cellMaps": {json.dumps(maps)},', f'"parts": {json.dumps(parts)},',
           '"animations": [']
    out.append(",\n".join(json.dumps(a) for a in animations))
    out.append(']}')
    return "\n".join(out) + "\n", maps


def block_anime_ids():
    """Block animation ids by chip id: multi-hit blocks cycle through several, boxes add their rarity."""
    lists = [[0] for _ in range(BLOCK_TYPES)]
    for chip in range(35, 51):
        lists[chip] = [chip - 34]
    lists[36] = [20, 21, 22]
    lists[37] = [23, 24, 25]
    lists[11], lists[12], lists[13] = [40], [44], [48]
    return [{"anime_id": ids} for ids in lists]


# --- Output --------------------------------------------------------------------------------------------

def build():
    files = {}
    positions, list_rows = [], {name: [] for name, _ in LISTS}
    for row in CATALOGUE:
        positions.append(len(list_rows[row["list"]]))
        list_rows[row["list"]].append(row)

    # Row q of a button name list belongs to position q + 5 of its list file.
    button_lists = {}
    for row in CATALOGUE:
        if row["kind"] == BUTTON:
            rows = list_rows[row["list"]]
            button_lists[row["names"]] = [r["file"] for r in rows[FIRST_BUTTON_POSITION:]]

    for name, path in LISTS:
        files[path] = csv_text(LIST_HEADER, [[r["label"], r["file"], r["cell"], r["type"], r["kind"], name_list_file(r)]
                                             for r in list_rows[name]])

    names_by_file = {}
    for row, position in zip(CATALOGUE, positions):
        names_file = name_list_file(row)
        folder = "res/json/ssbpAnime" if row["kind"] == JSON_PACKS else "res/csv/ssbpAnime"
        if row["kind"] == BUTTON:
            files[f"{folder}/{names_file}"] = csv_text(["name"], [[f] for f in button_lists[names_file]])
        else:
            files[f"{folder}/{names_file}"] = name_list_text(row, position, None)
        if row["cell"] != "none":
            files[f"res/csv/ssbpCellList/{row['cell']}"] = cell_list_text(row["cell"])
        names = animation_names(row, position, button_lists.get(row.get("names")))
        names_by_file.setdefault(row["file"], []).append((row, names))

    for file, entries in names_by_file.items():
        text, maps = project_text([r for r, _ in entries], [n for _, n in entries])
        files[f"res/ssbp/{file}.ssbp"] = text
        pictures = cell_pictures(file, maps) if maps else None
        if pictures:
            sheet = cell_sheet_name(file, maps)
            picture = pathlib.PurePosixPath(sheet).stem + ".png"
            files[sheet], files["res/ssbp/" + picture] = sprite_sheet(picture, pictures)

    canvas = screens.logo_picture()
    files["texture/otherScene/logo/logo.png"] = canvas.png()

    files["json/blockAnimeId.json"] = json.dumps(block_anime_ids()) + "\n"
    return files


def main():
    return generator_cli.run(__doc__, ASSETS, build, owned=["res/ssbp/*_cells.plist", "res/ssbp/*_cells.png"])


if __name__ == "__main__":
    sys.exit(main())
