#!/usr/bin/env python3
"""Writes the dungeon floor files of the fixture package under assets/mapData/: the chip tileset with its
chip records (chip_00.tsx and its picture), the sprite-frame sheets the floors name, one floor per stage
floor of "stage_detail" (stageSS_FF.tmx) and the pattern maps the stage tables name (patternNN_T_K.tmx).

The tile ids here are the ones tools/master_fixture/generate.py writes into the stage tables; run that
one first (this one reads assets/master/stage_detail.json and the "stageN_pattern" tables).

Usage: python3 tools/map_fixtures/generate.py [--output DIR] [--check]    (DIR: assets/mapData/)
With --check nothing is written; the exit status is 1 when a committed file differs from the output.
"""
import json
import pathlib
import random
import struct
import sys
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generator_cli  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "mapData"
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

def png(width, height):
    """A transparent 8-bit grey-and-alpha picture of that size."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"\0" * (width * 2) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 4, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sheet(picture, frames):
    """A format-2 sprite sheet: frames (name, w, h) laid left to right in rows 256 points wide."""
    entries = []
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
    return text, png(1024, max(height, 1))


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
        files[name + ".plist"] = text
        files[name + "_sheet.png"] = picture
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
    files = {"chip_00.tsx": tileset(),
             "chip_00.png": png(SHEET_COLUMNS * TILE, TILE_COUNT // SHEET_COLUMNS * TILE)}
    files.update(sheets())
    stages = json.loads((MASTER / "stage_detail.json").read_text(encoding="utf-8"))
    for stage_row in stages:
        stage = stage_row["id"]
        number = 1 if stage == 0 else stage
        has_tables = (MASTER / ("stage%d_random.json" % number)).exists()
        for f, name in enumerate(stage_row["map_file_name"]):
            files[name + ".tmx"] = floor(stage, f, has_tables)
    for path in sorted(MASTER.glob("stage*_pattern.json")):
        stage = int(path.stem[len("stage"):-len("_pattern")])
        for type_, row in enumerate(json.loads(path.read_text(encoding="utf-8"))):
            for k in range(1, 6):
                name = row.get("file_name%d" % k, "")
                if name:
                    files[name + ".tmx"] = pattern(stage, type_, k)
    return files


def main():
    return generator_cli.run(__doc__, OUT, outputs, owned=["*.tmx", "*.tsx", "*.png", "*.plist"])


if __name__ == "__main__":
    sys.exit(main())
