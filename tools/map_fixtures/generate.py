#!/usr/bin/env python3
"""Writes the dungeon floor files of the fixture package under assets/: in mapData/ the chip tileset with
its chip records (chip_00.tsx and its picture), the sprite-frame sheets the floors name (their pictures
drawn: each chip kind its own look), one floor per stage floor of "stage_detail" (stageSS_FF.tmx) and the
pattern maps the stage tables name (patternNN_T_K.tmx); in texture/dungeonScene/background/ the floor
backgrounds, the shadow and the two floor objects' pictures.

The tile ids here are the ones tools/master_fixture/generate.py writes into the stage tables; run that
one first (this one reads assets/master/stage_detail.json and the "stageN_pattern" tables).

Usage: python3 tools/map_fixtures/generate.py [--output DIR] [--check]    (DIR: assets/)
With --check nothing is written; the exit status is 1 when a committed file differs from the output.
"""
import json
import math
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import generator_cli  # noqa: E402
from pictures import Canvas, shade  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets"
MAP_FOLDER = "mapData/"
MASTER = ROOT / "assets" / "master"
COLUMNS = 7
TILE = 128
SHEET_COLUMNS = 8  # tiles per row of chip_00.png

# Every key a chip record carries, with the value a tile has unless it says otherwise.
RECORD_DEFAULTS = {
    "id": 0, "isDestroy": 0, "isMagicDestroy": 0, "tileType": 0, "isPass": 0, "life": 0, "attribute": 0,
    "condition": 0, "sendtime": 0.0, "anti": 0, "mytime": 0.0, "state": 0, "tranceId": 0, "feverType": 0,
    "manaType": 0, "goldType": 0, "secretType": 0, "fileName": "", "isAttack": 0, "power": 0,
    "physicsBody": 0, "isDynamic": 0,
}


def road(**kw):
    return dict({"tileType": 0, "isPass": 1, "fileName": "chip_00_path"}, **kw)


def block(chip, life, name, **kw):
    return dict({"id": chip, "tileType": 2, "isDestroy": 1, "life": life, "physicsBody": 1, "fileName": name}, **kw)


def item(chip, name, **kw):
    return dict({"id": chip, "tileType": 1, "isDestroy": 1, "life": 1, "physicsBody": 1, "fileName": name}, **kw)


def monster(chip, life, power, mytime, **kw):
    return dict({"id": chip, "tileType": 3, "isDestroy": 1, "life": life, "power": power, "mytime": mytime,
                 "physicsBody": 1, "fileName": "chip_monster_%d" % chip}, **kw)


# Tile id (gid) -> chip record. Keep in step with the tile lists of tools/master_fixture/generate.py.
TILES = {
    1: road(),
    2: block(1, 1, "chip_block_01"),
    3: block(2, 2, "chip_block_02"),
    4: block(4, 3, "chip_block_04"),
    5: block(5, 2, "chip_block_05", goldType=1),
    6: block(6, 2, "chip_block_06", manaType=1),
    7: block(7, 2, "chip_block_07", secretType=1),
    8: block(8, 5, "chip_block_08"),
    9: block(9, 3, "chip_block_09", isMagicDestroy=1),
    10: block(10, 1, "chip_block_10", secretType=2),
    11: block(32, 3, "chip_block_32"),
    12: block(33, 3, "chip_block_33"),
    13: block(36, 3, "chip_block_36"),
    14: block(37, 3, "chip_block_37"),
    15: block(49, 2, "chip_block_49"),
    16: block(38, 1, "chip_block_38"),
    17: block(47, 1, "chip_block_47"),
    18: block(41, 1, "chip_block_41"),
    19: block(44, 1, "chip_block_44"),
    20: dict(item(3, "chip_fountain"), isDestroy=0, isPass=1, life=0, physicsBody=0, mytime=3.0),
    21: road(condition=1),
    22: item(11, "chip_treasurebox_0"),
    23: item(12, "chip_plantcapsule_0"),
    24: item(13, "chip_animalcapsule_0"),
    25: item(14, "chip_item_14", sendtime=5.0, feverType=1),
    26: item(15, "chip_item_15"),
    27: item(16, "chip_item_16", manaType=2),
    28: block(31, 2, "chip_block_31"),
    29: block(34, 2, "chip_block_34"),
    30: block(52, 99, "chip_goal_52"),
    31: block(53, 99, "chip_goal_53"),
    32: block(54, 99, "chip_goal_54"),
    33: block(55, 99, "chip_goal_55"),
    34: block(101, 1, "chip_block_101", isDestroy=0),
    35: block(39, 1, "chip_block_39", isDynamic=1),
    36: block(1, 2, "chip_block_fire", attribute=1),
    37: block(1, 5, "chip_block_ice", attribute=2),
    38: block(1, 2, "chip_block_thunder", attribute=3),
    39: block(1, 1, "chip_block_fever", feverType=1, sendtime=5.0),
    40: monster(61, 1, 1, 3.0),
    41: monster(62, 1, 1, 3.0, isDynamic=1),
    42: monster(63, 1, 1, 1.5, isPass=1),
    43: monster(64, 1, 1, 2.0),
    44: monster(65, 1, 1, 2.0),
    45: monster(66, 2, 1, 4.0),
}
TILE_COUNT = 64
ROAD, BLOCK, HARD, ROCK, GOAL_FIRST, OBSTACLE = 1, 2, 8, 9, 30, 34


# --- Pictures and sheets -------------------------------------------------------------------------------

# Flat looks a player can tell apart at a glance: soil is brown, stone grey, the kinds that give something
# carry their colour (gold, mana blue, secret violet), the goal is a golden gate, fog edges fade to black.
SOIL = (152, 102, 58, 255)
ROAD_FLOOR = (58, 42, 30, 255)
STONE = (128, 128, 136, 255)
BLOCK_LOOKS = {
    # fileName: (base colour, mark)
    "chip_block_01": (SOIL, "soil"),
    "chip_block_02": (shade(SOIL, 0.8), "soil"),
    "chip_block_04": (STONE, "bricks"),
    "chip_block_05": (SOIL, "gold"),
    "chip_block_06": (SOIL, "mana"),
    "chip_block_07": (SOIL, "secret"),
    "chip_block_08": (shade(STONE, 0.6), "bricks"),
    "chip_block_09": (SOIL, "boulder"),
    "chip_block_10": ((120, 150, 80, 255), "secret"),
    "chip_block_31": ((170, 120, 70, 255), "stripes"),
    "chip_block_32": ((110, 120, 150, 255), "bricks"),
    "chip_block_33": ((150, 110, 150, 255), "bricks"),
    "chip_block_34": ((90, 140, 120, 255), "stripes"),
    "chip_block_36": ((160, 140, 90, 255), "bricks"),
    "chip_block_37": ((100, 100, 170, 255), "bricks"),
    "chip_block_38": ((220, 150, 170, 255), "soil"),
    "chip_block_39": ((176, 124, 70, 255), "crate"),
    "chip_block_41": ((230, 140, 60, 255), "soil"),
    "chip_block_44": ((160, 200, 80, 255), "soil"),
    "chip_block_47": ((70, 170, 170, 255), "soil"),
    "chip_block_49": ((120, 90, 60, 255), "bricks"),
    "chip_block_101": ((34, 36, 48, 255), "hatch"),
    "chip_block_fire": ((200, 60, 40, 255), "flame"),
    "chip_block_ice": ((150, 210, 240, 255), "shards"),
    "chip_block_thunder": ((230, 200, 60, 255), "bolt"),
    "chip_block_fever": ((220, 80, 180, 255), "star"),
}
MONSTER_COLOURS = {61: (90, 180, 90), 62: (200, 90, 60), 63: (150, 150, 230), 64: (220, 200, 70),
                   65: (170, 90, 200), 66: (80, 80, 80)}
RARITY_COLOURS = [(150, 100, 50), (190, 190, 200), (230, 190, 50), (80, 150, 230), (220, 90, 200)]
GOAL = (236, 196, 64, 255)
WHITE, BLACK, INK = (255, 255, 255, 255), (0, 0, 0, 255), (30, 20, 14, 255)


def star(c, cx, cy, r, colour):
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(points, colour)


def block_picture(name, size=TILE):
    base, mark = BLOCK_LOOKS[name]
    rng = random.Random(name)
    c = Canvas(size, size, base)
    c.rect(0, 0, size, 10, shade(base, 1.25))
    c.rect(0, size - 12, size, 12, shade(base, 0.7))
    if mark == "soil":
        c.speckle(6, 14, size - 12, size - 30, rng, 22, 6, shade(base, 0.75))
        c.speckle(6, 14, size - 12, size - 30, rng, 10, 4, shade(base, 1.2))
    elif mark == "bricks":
        for row, y in enumerate(range(10, size - 12, 27)):
            c.rect(0, y, size, 3, shade(base, 0.6))
            for x in range(-32 + 32 * (row % 2), size, 64):
                c.rect(x, y, 3, 27, shade(base, 0.6))
    elif mark == "stripes":
        for y in range(18, size - 12, 22):
            c.rect(0, y, size, 6, shade(base, 0.75))
    elif mark == "gold":
        c.speckle(6, 14, size - 12, size - 30, rng, 14, 5, shade(base, 0.75))
        for _ in range(5):
            c.ellipse(20 + rng.randrange(size - 40), 28 + rng.randrange(size - 60), 9, 7, (250, 210, 40, 255))
    elif mark == "mana":
        c.speckle(6, 14, size - 12, size - 30, rng, 14, 5, shade(base, 0.75))
        for cx, cy in ((40, 50), (84, 74), (58, 96)):
            c.polygon([(cx, cy - 20), (cx + 11, cy), (cx, cy + 20), (cx - 11, cy)], (70, 150, 255, 255))
            c.polygon([(cx, cy - 20), (cx + 5, cy), (cx, cy + 6)], (190, 230, 255, 255))
    elif mark == "secret":
        c.speckle(6, 14, size - 12, size - 30, rng, 14, 5, shade(base, 0.75))
        c.ellipse(size / 2, size / 2, 30, 30, (150, 90, 210, 255))
        c.ellipse(size / 2, size / 2, 18, 18, shade(base, 1.0))
    elif mark == "boulder":
        c.ellipse(size / 2, size / 2 + 6, 48, 40, (110, 110, 118, 255))
        c.ellipse(size / 2 - 12, size / 2 - 6, 18, 12, (160, 160, 168, 255))
    elif mark == "crate":
        for x in (0, size - 12):
            c.rect(x, 0, 12, size, shade(base, 0.65))
        c.line(12, 12, size - 12, size - 12, 10, shade(base, 0.65))
    elif mark == "hatch":
        for k in range(-size, size, 24):
            c.line(k, size, k + size, 0, 5, (60, 64, 80, 255))
    elif mark == "flame":
        c.polygon([(64, 18), (96, 70), (84, 108), (44, 108), (32, 70)], (255, 160, 40, 255))
        c.polygon([(64, 50), (80, 84), (70, 104), (58, 104), (48, 84)], (255, 230, 120, 255))
    elif mark == "shards":
        for cx, cy in ((40, 56), (82, 48), (64, 92)):
            c.polygon([(cx, cy - 24), (cx + 9, cy), (cx, cy + 24), (cx - 9, cy)], (240, 250, 255, 255))
    elif mark == "bolt":
        c.polygon([(74, 14), (38, 70), (62, 70), (50, 114), (92, 54), (68, 54)], (90, 60, 10, 255))
    elif mark == "star":
        star(c, 64, 66, 40, (255, 240, 120, 255))
    c.frame(0, 0, size, size, 3, shade(base, 0.5))
    return c


def road_picture(size=TILE):
    c = Canvas(size, size, ROAD_FLOOR)
    c.speckle(0, 0, size, size, random.Random("road"), 26, 5, shade(ROAD_FLOOR, 1.35))
    return c


def goal_picture(chip):
    """The four goal cells side by side make one golden gate with a star over its middle."""
    k = chip - 52
    wide = Canvas(4 * TILE, TILE, (0, 0, 0, 0))
    wide.rect(0, 0, 4 * TILE, TILE, shade(GOAL, 0.75))
    wide.rect(8, 8, 4 * TILE - 16, TILE - 16, GOAL)
    wide.rect(TILE + 24, 30, 2 * TILE - 48, TILE - 30, (90, 50, 20, 255))
    star(wide, 2 * TILE, 58, 44, WHITE)
    c = Canvas(TILE, TILE)
    for row in range(TILE):
        c.rows[row][:] = wide.rows[row][k * TILE * 4:(k + 1) * TILE * 4]
    return c


def item_picture(name):
    c = road_picture()
    if name == "chip_fountain":
        c.ellipse(64, 70, 46, 30, (60, 130, 220, 255))
        c.ellipse(64, 64, 30, 16, (150, 210, 255, 255))
    elif name.startswith("chip_item_"):
        colour = {"chip_item_14": (240, 90, 170, 255), "chip_item_15": (90, 200, 90, 255),
                  "chip_item_16": (80, 140, 255, 255)}[name]
        c.ellipse(64, 72, 30, 30, colour)
        c.rect(56, 26, 16, 20, shade(colour, 0.7))
        c.ellipse(54, 62, 9, 9, (255, 255, 255, 200))
    elif name.startswith("chip_monster_"):
        r, g, b = MONSTER_COLOURS[int(name.rsplit("_", 1)[1])]
        c.ellipse(64, 72, 44, 38, (r, g, b, 255))
        for ex in (48, 80):
            c.ellipse(ex, 62, 10, 12, WHITE)
            c.ellipse(ex, 64, 5, 6, INK)
        c.rect(46, 88, 36, 6, INK)
    elif name == "chip_30_block":
        c = Canvas(TILE, TILE)
        c.frame(4, 4, TILE - 8, TILE - 8, 6, (255, 255, 255, 160))
    return c


def box_picture(kind, rarity):
    c = road_picture()
    r, g, b = RARITY_COLOURS[rarity]
    colour, dark = (r, g, b, 255), shade((r, g, b, 255), 0.6)
    if kind == "treasurebox":
        c.rect(22, 44, 84, 60, colour)
        c.rect(22, 36, 84, 20, shade(colour, 1.2))
        c.frame(22, 36, 84, 68, 4, dark)
        c.rect(56, 56, 16, 18, (250, 230, 120, 255))
    elif kind == "animalcapsule":
        c.ellipse(64, 66, 36, 46, colour)
        c.rect(28, 64, 72, 6, dark)
        c.ellipse(50, 46, 8, 10, (255, 255, 255, 220))
    else:
        c.ellipse(64, 72, 34, 40, (90, 170, 70, 255))
        c.polygon([(64, 18), (84, 40), (64, 50), (44, 40)], colour)
    return c


def crack_picture(depth):
    c = Canvas(TILE, TILE)
    rng = random.Random(depth)
    for _ in range(depth * 2):
        x, y = 64, 64
        for _ in range(4 + depth):
            nx, ny = x + rng.randint(-22, 22), y + rng.randint(-22, 22)
            c.line(x, y, nx, ny, 2 + depth, (20, 12, 8, 220))
            x, y = nx, ny
    return c


def fin_picture(name, w, h):
    """A chip's rim over the road next to it; the fog's rim fades from black to nothing."""
    c = Canvas(w, h)
    along = w if w >= h else h
    across = h if w >= h else w
    for k in range(across):
        # k counts outwards from the chip the fin belongs to.
        side = name.rsplit("_", 1)[1][:-len(".png")]
        pos = k if side in ("bottom", "left") else across - 1 - k
        if name.startswith("fin_block_hide"):
            colour = (0, 0, 0, 255 - 255 * pos // across)
        elif name.startswith("fin_block_side"):
            colour = (70, 70, 78, 255)
        else:
            colour = (30, 20, 14, 160 - 140 * pos // across)
        if w >= h:
            c.rect(0, k, along, 1, colour)
        else:
            c.rect(k, 0, 1, along, colour)
    return c


def chip_art(name, w, h):
    base = name[:-len(".png")]
    if name.startswith("fin_"):
        return fin_picture(name, w, h)
    if base == MAP_ROAD_FRAME:
        return road_picture()
    if base in BLOCK_LOOKS:
        return block_picture(base)
    if base.startswith("chip_goal_"):
        return goal_picture(int(base.rsplit("_", 1)[1]))
    for kind in ("treasurebox", "animalcapsule", "plantcapsule"):
        if base.startswith("chip_%s_" % kind):
            return box_picture(kind, int(base.rsplit("_", 1)[1]))
    if base.startswith("crack_"):
        return crack_picture(int(base.rsplit("_", 1)[1]))
    return item_picture(base)


MAP_ROAD_FRAME = "chip_00_path"


def sheet(picture, frames):
    """A format-2 sprite sheet: frames (name, w, h) laid left to right in rows 1024 pixels wide, each drawn
    by chip_art."""
    entries, placed = [], []
    x = y = row_height = 0
    for name, w, h in frames:
        if x + w > 1024:
            x, y, row_height = 0, y + row_height, 0
        entries.append("        <key>%s</key>\n        <dict>\n"
                       "            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                       "            <key>offset</key><string>{0,0}</string>\n"
                       "            <key>rotated</key><false/>\n"
                       "            <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>\n"
                       "            <key>sourceSize</key><string>{%d,%d}</string>\n"
                       "        </dict>\n" % (name, x, y, w, h, w, h, w, h))
        placed.append((name, x, y, w, h))
        x += w
        row_height = max(row_height, h)
    height = y + row_height
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n    <key>frames</key>\n    <dict>\n' + "".join(entries) +
            "    </dict>\n    <key>metadata</key>\n    <dict>\n"
            "        <key>format</key><integer>2</integer>\n"
            "        <key>textureFileName</key><string>%s</string>\n"
            "        <key>size</key><string>{1024,%d}</string>\n    </dict>\n</dict>\n</plist>\n" % (picture, height))
    canvas = Canvas(1024, max(height, 1))
    for name, fx, fy, w, h in placed:
        canvas.blit(chip_art(name, w, h), fx, fy)
    return text, canvas.png()


def tileset_picture():
    """chip_00.png: tile gid g at column (g - 1) % 8, row (g - 1) // 8, showing its chip."""
    canvas = Canvas(SHEET_COLUMNS * TILE, TILE_COUNT // SHEET_COLUMNS * TILE)
    for gid, record in TILES.items():
        canvas.blit(chip_art(record["fileName"] + ".png", TILE, TILE), (gid - 1) % SHEET_COLUMNS * TILE,
                    (gid - 1) // SHEET_COLUMNS * TILE)
    return canvas.png()


# The floor backgrounds (texture/dungeonScene/background/): the rows of master table "dungeon_back_ground"
# name back_ground_00 to _04, drawn behind the chips one under the other; the shadow and the first floor
# object multiply what lies beneath, so they are opaque and white where they leave it as it is.
BACKGROUND_FOLDER = "texture/dungeonScene/background/"
SCREEN_WIDTH, SCREEN_HEIGHT = 750, 1334
BACKGROUND_TONES = [(96, 70, 48), (84, 88, 70), (70, 72, 96), (100, 60, 60), (60, 84, 90)]


def backgrounds():
    files = {}
    for k, (r, g, b) in enumerate(BACKGROUND_TONES):
        rng = random.Random("back%d" % k)
        c = Canvas(SCREEN_WIDTH, SCREEN_HEIGHT, (r, g, b, 255))
        for y in range(0, SCREEN_HEIGHT, 116):
            c.rect(0, y, SCREEN_WIDTH, 34, shade((r, g, b, 255), 0.82))
            c.rect(0, y + 34, SCREEN_WIDTH, 4, shade((r, g, b, 255), 1.2))
        c.speckle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, rng, 260, 8, shade((r, g, b, 255), 0.7))
        files["back_ground_%02d.png" % k] = c.png()
    shadow = Canvas(SCREEN_WIDTH, SCREEN_HEIGHT, WHITE)
    for k in range(48):
        grey = 150 + 105 * k // 48
        edge = (grey, grey, grey, 255)
        shadow.frame(k * 2, k * 2, SCREEN_WIDTH - k * 4, SCREEN_HEIGHT - k * 4, 2, edge)
    files["back_shadow.png"] = shadow.png()
    strata = Canvas(SCREEN_WIDTH, 424, WHITE)
    for y in range(0, 424, 53):
        strata.rect(0, y, SCREEN_WIDTH, 10, (214, 206, 196, 255))
    files["back_ground_a.png"] = strata.png()
    # Its own picture is hidden (it carries the goal animation); what shows is what hangs on it.
    files["back_ground_b.png"] = Canvas(SCREEN_WIDTH, 424, (40, 30, 24, 255)).png()
    return {BACKGROUND_FOLDER + name: data for name, data in files.items()}


SIDES = ("_top", "_right", "_bottom", "_left")


def fin_frames(base):
    return [(base + s + ".png", TILE, 12) if s in ("_top", "_bottom") else (base + s + ".png", 12, TILE)
            for s in SIDES]


def sheets():
    chip_names = sorted({r["fileName"] for r in TILES.values()} |
                        {"chip_monster_%d" % m for m in range(61, 67)} | {"chip_00_path"})
    chip_names = [n for n in chip_names if not n.startswith(("chip_treasurebox", "chip_animalcapsule",
                                                             "chip_plantcapsule"))]
    fins = fin_frames("fin_block_side") + fin_frames("fin_block_hide")
    for chip in range(1, 11):
        fins += fin_frames("fin_%02d" % chip)
    out = {
        # The ghosts' see-through frame, 128 points square, rides on the chip sheet.
        "chip_00": [(n + ".png", TILE, TILE) for n in chip_names] + [("chip_30_block.png", 128, 128)],
        "fin_00": fins,
        "chip_treasurebox": [("chip_treasurebox_%d.png" % r, TILE, TILE) for r in range(5)],
        "chip_animalcapsule": [("chip_animalcapsule_%d.png" % r, TILE, TILE) for r in range(5)],
        "chip_plantcapsule": [("chip_plantcapsule_%d.png" % r, TILE, TILE) for r in range(5)],
        "chip_crack": [("crack_%d.png" % d, TILE, TILE) for d in range(1, 4)],
    }
    files = {}
    for name, frames in out.items():
        text, picture = sheet(name + "_sheet.png", frames)
        files[MAP_FOLDER + name + ".plist"] = text
        files[MAP_FOLDER + name + "_sheet.png"] = picture
    return files


# --- Tileset ---------------------------------------------------------------------------------------------

def value_text(value):
    if isinstance(value, float):
        return ("%.2f" % value).rstrip("0").rstrip(".")
    return str(value)


def tileset():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<tileset version="1.10" name="chip_00" tilewidth="128" tileheight="128" tilecount="%d" columns="%d">'
             % (TILE_COUNT, SHEET_COLUMNS),
             ' <image source="chip_00.png" width="%d" height="%d"/>' % (SHEET_COLUMNS * TILE,
                                                                        TILE_COUNT // SHEET_COLUMNS * TILE)]
    for gid in sorted(TILES):
        record = dict(RECORD_DEFAULTS, **TILES[gid])
        lines.append(' <tile id="%d">' % (gid - 1))
        lines.append("  <properties>")
        for key in RECORD_DEFAULTS:
            lines.append('   <property name="%s" value="%s"/>' % (key, value_text(record[key])))
        lines.append("  </properties>")
        lines.append(" </tile>")
    lines.append("</tileset>")
    return "\n".join(lines) + "\n"


# --- Maps ------------------------------------------------------------------------------------------------

def tmx(rows, gids, groups):
    """A 7-column map over chip_00.tsx; groups: (name, [object xml lines])."""
    csv = ",\n".join(",".join(str(g) for g in gids[r * COLUMNS:(r + 1) * COLUMNS]) for r in range(rows))
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.10" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" '
           'tilewidth="128" tileheight="128">' % (COLUMNS, rows),
           ' <tileset firstgid="1" source="chip_00.tsx"/>',
           ' <layer id="1" name="tileLayer" width="%d" height="%d">' % (COLUMNS, rows),
           '  <data encoding="csv">', csv, "  </data>", " </layer>"]
    for k, (name, objects) in enumerate(groups):
        out.append(' <objectgroup id="%d" name="%s">' % (k + 2, name))
        out.extend(objects)
        out.append(" </objectgroup>")
    out.append("</map>")
    return "\n".join(out) + "\n"


def rect(oid, name, top, height, type_):
    return ('  <object id="%d" name="%s" type="%d" x="0" y="%d" width="%d" height="%d"/>'
            % (oid, name, type_, top * TILE, COLUMNS * TILE, height * TILE))


def point(oid, name, x, y, props=()):
    body = '  <object id="%d" name="%s" x="%d" y="%d">' % (oid, name, x, y)
    extra = "".join('\n   <properties>\n' + "".join('    <property name="%s" value="%s"/>\n' % p for p in props)
                    + "   </properties>") if props else ""
    return body + extra + "\n   <point/>\n  </object>"


REGION_HEIGHTS = {"random": 6, "maze": 9, "pattern": 5}
REGION_CYCLE = ("random", "maze", "maze", "pattern")


# Stage 0 is the tutorial's first dungeon, entered straight from the tutorial scene by a new player whose
# pickaxe lasts three swings (level 1): one row of single-swing blocks between the start and the goal.
TUTORIAL_STAGE = 0
TUTORIAL_ROWS = 8
# The goal's row, counted from the bottom (1 is the last row).
GOAL_FROM_BOTTOM = 4


def floor(stage, floor_number, has_tables):
    tutorial = stage == TUTORIAL_STAGE
    rows = TUTORIAL_ROWS if tutorial else min(102, 24 + 14 * floor_number + 4 * (stage % 4))
    rng = random.Random(stage * 100 + floor_number)
    gids = [ROAD] * (3 * COLUMNS)
    for _ in range(3, rows - GOAL_FROM_BOTTOM):
        gids += ([BLOCK] * COLUMNS if tutorial else
                 [rng.choice((BLOCK, BLOCK, BLOCK, 3, 4, 5, 6, 7, HARD, ROCK, 16, 18, 19, 35, 36, 37, 42))
                  for _ in range(COLUMNS)])
    # The goal: canopy cells 52 to 55 in the middle of its row, rocks under it. The camera stops as the
    # avatar enters the fifth row from the bottom, the avatar then 206 points under the screen's middle;
    # the goal's row lies above the control bar (magic slot buttons up to y 171 on a 750 x 1334 screen),
    # whose buttons would take a finger meant for it.
    gids += [OBSTACLE, BLOCK] + [GOAL_FIRST + k for k in range(4)] + [BLOCK]
    gids += [OBSTACLE] * (COLUMNS * (GOAL_FROM_BOTTOM - 1))
    regions = []
    if has_tables:
        top, k = 3, floor_number
        while True:
            kind = REGION_CYCLE[k % len(REGION_CYCLE)]
            height = REGION_HEIGHTS[kind]
            if top + height > rows - GOAL_FROM_BOTTOM:
                break
            regions.append(rect(len(regions) + 1, kind, top, height, (floor_number + k) % 3))
            top += height
            k += 1
    oid = len(regions) + 1
    back = [point(oid, "back0", 0, 0, [("fileName", "back_ground_a.png")]),
            point(oid + 1, "back1", 0, (rows // 2) * TILE, [("fileName", "back_ground_b.png")])]
    # Start and end columns count from the right edge: x = (6 - column) * 128 + 64.
    start = point(oid + 2, "start", (COLUMNS - 1 - 3) * TILE + 64, 1 * TILE + 64)
    end = point(oid + 3, "end", (COLUMNS - 1 - 3) * TILE + 64, (rows - GOAL_FROM_BOTTOM) * TILE + 64)
    ghosts = [point(oid + 4, "ghost", 64 + TILE * (floor_number % COLUMNS), (rows // 2) * TILE + 64)]
    return tmx(rows, gids, [("randomDungeon", regions), ("backGround", back), ("characterPosition", [start, end]),
                            ("enemy", ghosts)])


PATTERN_ROWS = 5


def pattern(stage, type_, k):
    rng = random.Random(1000 * stage + 10 * type_ + k)
    gids = []
    for r in range(PATTERN_ROWS):
        for c in range(COLUMNS):
            if c == (r + k) % COLUMNS or c == (k + 3) % COLUMNS:
                gids.append(rng.choice((ROAD, ROAD, 21, 20)))
            else:
                gids.append(rng.choice((BLOCK, 3, 4, 11, 12, 13, 14, 15, 17, 28, 29, 38, 39, 41, 43, 44, 45)))
    redirect = []
    if k == 5 and type_ == 1:
        redirect = [rect(1, "random", 0, PATTERN_ROWS, 0)]
    elif k == 5 and type_ == 2:
        redirect = [rect(1, "maze", 0, PATTERN_ROWS, 0)]
    return tmx(PATTERN_ROWS, gids, [("randomDungeon", redirect)])


def outputs():
    files = {MAP_FOLDER + "chip_00.tsx": tileset(), MAP_FOLDER + "chip_00.png": tileset_picture()}
    files.update(sheets())
    files.update(backgrounds())
    stages = json.loads((MASTER / "stage_detail.json").read_text(encoding="utf-8"))
    for stage_row in stages:
        stage = stage_row["id"]
        number = 1 if stage == 0 else stage
        has_tables = (MASTER / ("stage%d_random.json" % number)).exists()
        for f, name in enumerate(stage_row["map_file_name"]):
            files[MAP_FOLDER + name + ".tmx"] = floor(stage, f, has_tables)
    for path in sorted(MASTER.glob("stage*_pattern.json")):
        stage = int(path.stem[len("stage"):-len("_pattern")])
        for type_, row in enumerate(json.loads(path.read_text(encoding="utf-8"))):
            for k in range(1, 6):
                name = row.get("file_name%d" % k, "")
                if name:
                    files[MAP_FOLDER + name + ".tmx"] = pattern(stage, type_, k)
    return files


def main():
    return generator_cli.run(__doc__, OUT, outputs, owned=[MAP_FOLDER + p for p in ("*.tmx", "*.tsx", "*.png", "*.plist")]
                                                    + [BACKGROUND_FOLDER + "*.png"])


if __name__ == "__main__":
    sys.exit(main())
