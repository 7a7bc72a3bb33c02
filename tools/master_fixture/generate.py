#!/usr/bin/env python3
"""Writes the fixture master data the loopback server serves: one JSON file per table in assets/master/,
and the storehouse's package tables assets/csv/animalDataTable.csv and plantDataTable.csv from the same
animal and plant kinds.

The table names come from the game's own list (Classes/data/MasterDataManager.cpp), so every table the
game requests has a file. Each file is an array of row objects. Rows hold every column the game reads,
with values that agree across tables: stage floors and their stage tables, animals and plants with their
magic levels and fruit, items of every type with icons, the recovery tables.

Usage: python3 tools/master_fixture/generate.py [--output DIR] [--check]
DIR (default: assets/) gets master/*.json and the storehouse tables under csv/. With --check nothing is
written; the exit status is 1 when a committed file differs from the output.
"""
import json
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generator_cli  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
NAMES_SOURCE = ROOT / "Classes" / "data" / "MasterDataManager.cpp"

LEVELS = 150
STAGES = 15            # stage index 0 to 14 of "stage_detail"
MAIN_CHAIN_LAST = 7    # the last stage of the main chain
BINGO_STAGE = 14
DUNGEON_STAGES = 10    # stage numbers with "stage%d_..." tables
ANIMALS = 24           # animal ids 1..24 (row 0 is the empty kind)
PLANTS = 20            # plant ids 1..20 (row 0 is the empty kind)
FRUITS = 20            # fruit ids 1..20 (row f - 1)
FRUIT_ICON_FIRST = 146
ICONS = 200
MAGICS = 9             # dungeon magic types, one per magic_level column


def table_names():
    text = NAMES_SOURCE.read_text(encoding="utf-8")
    lists = {}
    for name in ("kMasterNames", "kWorldNames", "kAnimeNames", "kDungeonNames", "kEventNames"):
        body = re.search(r"%s\[\] = \{(.*?)\};" % name, text, re.S).group(1)
        lists[name] = re.findall(r'"([a-z0-9_]+)"', body)
    return lists


# --- Levels -------------------------------------------------------------------------------------------

def level_rows():
    rows = []
    for lv in range(1, LEVELS + 1):
        # "exp" is the total experience at which the level ends.
        exp = int(100 * (1.08 ** lv - 1) / 0.08)
        rows.append({"lv": lv, "exp": exp, "life": 80 + lv // 10, "mana": 100 + 5 * (lv - 1),
                     "stamina": 50 + (lv - 1)})
    return rows


# --- Stages -------------------------------------------------------------------------------------------

STAGE_PLACES = [
    ("はじまりの洞窟", "はじまりの草原", "ルーメ"),
    ("みどりの洞窟", "みどりの森", "フォレア"),
    ("すなの洞窟", "すなの丘", "サブラ"),
    ("こおりの洞窟", "こおりの谷", "グラシエ"),
    ("ひかりの洞窟", "ひかりの湖", "ルクサ"),
    ("ほのおの洞窟", "ほのおの山", "イグナ"),
    ("かぜの洞窟", "かぜの高原", "ヴェント"),
    ("やみの洞窟", "やみの森", "ノクト"),
    ("にじの洞窟", "にじの浜", "アルク"),
    ("ほしの洞窟", "ほしの岬", "ステラ"),
    ("くもの洞窟", "くもの峰", "ネブラ"),
    ("はなの洞窟", "はなの里", "フロラ"),
    ("つきの洞窟", "つきの原", "ルーナ"),
    ("うみの洞窟", "うみの島", "マーレ"),
    ("ビンゴの洞窟", "ビンゴの広場", "ビンゴ"),
]


def floor_count(stage):
    if stage == 0:
        return 1
    if stage == BINGO_STAGE:
        return 3
    return 3 + stage % 3  # 3 to 5 floors


def dungeon_stage_number(stage):
    """The "stage%d" tables a stage's floors are built from (stage 0 and the bingo stage use stage 1)."""
    return stage if 1 <= stage <= DUNGEON_STAGES else 1


def stage_rows():
    rows = []
    for stage, (dungeon, zone, town) in enumerate(STAGE_PLACES):
        floors = floor_count(stage)
        rows.append({
            "id": stage,
            "stage_name": dungeon + " 地下",
            "zone_name": zone,
            "town_name": town,
            "dungeon_name": dungeon,
            "floor": floors,
            "jump_cost": 10 * stage,
            "stamina": [0 if stage == 0 else 4 + stage // 2 + f for f in range(floors)],
            "exp": [10 if stage == 0 else 20 * stage + 10 * f for f in range(floors)],
            "map_file_name": ["stage%02d_%02d" % (stage, f + 1) for f in range(floors)],
            # Backgrounds 0 to 4 (the run's music is this id + 4, of nine tracks).
            "dungeon_back_ground_id": [min(4, stage // 3) for _ in range(floors)],
        })
    return rows


def max_floors():
    return max(floor_count(s) for s in range(STAGES))


def lottery(count, pairs, **extra):
    """A lottery row: "ratio%d"/"type%d" for k = 1..count from (ratio, type) pairs, the rest 0."""
    row = {}
    for k in range(1, count + 1):
        ratio, kind = pairs[k - 1] if k <= len(pairs) else (0, 0)
        row["ratio%d" % k] = ratio
        row["type%d" % k] = kind
    row.update(extra)
    return row


# Tile ids of the chip tileset the dungeon floors use (mapData/chip_00.tsx, written by
# tools/map_fixtures/generate.py, whose table TILES holds each id's chip record): plain, gold, mana,
# secret and attribute blocks; hard, effect, falling and still blocks; the maze road (mud road and
# fountain); the item chips; the monsters that secret blocks release.
BLOCK_TILES = [2, 3, 4, 5, 6, 7, 10, 36, 37, 38, 39]
HARD_TILES = [8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 28, 29, 35]
ROAD_TILES = [21, 20]
ITEM_TILES = {"treasure_box": 22, "plant_capsule": 23, "animal_capsule": 24, "item": 25, "mana_item": 27}
MONSTER_TILES = [40, 43, 45]
REGION_TYPES = 3


def stage_tables(n):
    floors_rows = max_floors() + 1  # rows by floor number, from 0
    blocks = [(10 + 5 * ((n + i) % 4), t) for i, t in enumerate(BLOCK_TILES + HARD_TILES)]
    out = {}
    out["item"] = [lottery(5, [(40, 1), (25, 2), (20, 3), (10, 4), (5, 5)], min=2 + f // 2, max=4 + f)
                   for f in range(floors_rows)]
    # Row k is item kind k (row 0 unused): the chip laid for it.
    out["item_type"] = [{"gid": 0}] + [{"gid": g} for g in ITEM_TILES.values()]
    out["random"] = [lottery(30, blocks[: 11 + 6 * t], block=60 + 10 * t) for t in range(REGION_TYPES)]
    out["maze_block"] = [lottery(30, blocks[: 6 + 4 * t], block=90) for t in range(REGION_TYPES)]
    out["maze_path"] = [lottery(30, [(80, ROAD_TILES[0]), (20, ROAD_TILES[1])], block=30 + 10 * t)
                        for t in range(REGION_TYPES)]
    out["pattern"] = [dict([("pattern%d" % k, 20) for k in range(1, 6)] +
                           [("file_name%d" % k, "pattern%02d_%d_%d" % (n, t, k)) for k in range(1, 6)])
                      for t in range(REGION_TYPES)]
    for kind in ("animal_capsule_rare", "plant_capsule_rare", "treasure_box_rare"):
        out[kind] = [lottery(5, [(60 - 10 * min(f, 3), 0), (25, 1), (10 + 5 * min(f, 3), 2), (4, 3), (1, 4)])
                     for f in range(floors_rows)]
    return out


# --- Items --------------------------------------------------------------------------------------------

def item(id_, type_, category, icon, name, price, rare, *, sell=None, sell_flag=0, param=(0, 0, 0),
         desc=("", "", ""), buy_flag=0, sort1=None, unlock_flag=1):
    return {"id": id_, "category_id": category, "icon_id": icon, "type": type_, "buy_flag": buy_flag,
            "price": price, "sell_flag": sell_flag, "sell": price // 2 if sell is None else sell,
            "sort1": id_ if sort1 is None else sort1, "sort2": rare, "sort3": category,
            "param1": param[0], "param2": param[1], "param3": param[2], "rare": rare,
            "unlock_flag": unlock_flag, "name": name, "description1": desc[0], "description2": desc[1],
            "description3": desc[2]}


def item_rows():
    rows = [
        # Boost items (type 7): 1 adds param1 to the start life, 2 raises gold, 4 raises experience. There is
        # no mana boost: nothing in a run would carry it out.
        item(1, 7, 1, 1, "ライフアップ", 100, 1, param=(5, 0, 0), desc=("ダンジョンのライフが", "5ふえる", "")),
        item(2, 7, 2, 2, "ゴールドアップ", 200, 2, param=(30, 1, 0), desc=("もらえるゴールドが", "1.3ばいになる", "")),
        item(4, 7, 4, 4, "経験値アップ", 300, 3, param=(30, 1, 0), desc=("もらえる経験値が", "1.3ばいになる", "")),
        # Recovery items (type 15): category 1 stamina, 2 a continue, 3 mana.
        item(12, 15, 1, 12, "スタミナドリンク", 500, 1, sell=0, sell_flag=1, param=(50, 0, 0),
             desc=("スタミナを", "かいふくする", "")),
        # param1 is a row of "recover_diamond": the continue's recovery, as a diamond continue takes it.
        item(13, 15, 2, 13, "コンティニューの実", 800, 2, sell=0, sell_flag=1, param=(0, 0, 0),
             desc=("その場で", "ふっかつする", "")),
        item(14, 15, 3, 14, "マナドリンク", 500, 1, sell=0, sell_flag=1, param=(100, 0, 0),
             desc=("マナを", "かいふくする", "")),
    ]
    # Avatar costumes (type 10): category ids 1..8 are rows of "character_avatar".
    for k in range(1, 9):
        rows.append(item(20 + k, 10, k, 20 + k, "コスチューム%d" % k, 300 * k, min(4, k // 2),
                         desc=("アバターの", "きがえ", ""), unlock_flag=0 if k == 8 else 1))
    # Guardian avatars (type 11): category ids 1..6 are rows of "guardian_avatar".
    for k in range(1, 7):
        rows.append(item(40 + k, 11, k, 40 + k, "ガーディアンよろい%d" % k, 500 * k, min(4, k // 2),
                         desc=("ガーディアンの", "みため", "")))
    # Treasures (type 20) found in treasure boxes and sold for coins.
    for k in range(1, 6):
        rows.append(item(60 + k, 20, k, 60 + k, "たからもの%d" % k, 0, k - 1, sell=100 * k, buy_flag=1))
    # The first costume and the first guardian armour: every player holds one of each (the game lists them
    # with count 1 whatever the server says), so neither is sold in the shop nor can be sold. Category 0 is
    # the default row of "character_avatar" and "guardian_avatar".
    rows.append(item(80001, 10, 0, 20, "はじめのふく", 0, 0, sell=0, sell_flag=1, buy_flag=1,
                     desc=("さいしょから", "もっている ふく", "")))
    rows.append(item(90001, 11, 0, 40, "はじめのよろい", 0, 0, sell=0, sell_flag=1, buy_flag=1,
                     desc=("さいしょから", "もっている よろい", "")))
    return rows


def ui_icon_rows():
    rows = []
    for n in range(ICONS):
        if n >= FRUIT_ICON_FIRST and n < FRUIT_ICON_FIRST + FRUITS:
            base = "icon_fruit_%02d" % (n - FRUIT_ICON_FIRST + 1)
        else:
            base = "icon_%03d" % n
        rows.append({"id": n, "activate": base + ".png", "deactivate": base + "_off.png"})
    return rows


SORT_NAMES = ["おすすめ順", "レア度順", "入手順", "名前順", "個数順", "属性順", "コスト順", "マナ順",
              "価格順", "種類順", "レベル順", "ログイン順", "フレンド順", "新着順", "期限順", "受取順",
              "ゴールド順", "経験値順", "ステージ順", "アイテム", "どうぶつ", "しょくぶつ", "ダイヤ",
              "コイン", "すべて"]


# --- Animals, plants and fruit -------------------------------------------------------------------------

ANIMAL_NAMES = ["ウサギ", "リス", "ヒツジ", "ブタ", "ウシ", "ウマ", "ネコ", "イヌ", "トリ", "カメ", "カエル", "キツネ",
                "タヌキ", "クマ", "シカ", "ペンギン", "パンダ", "ゾウ", "キリン", "ライオン", "トラ", "ワシ",
                "ドラゴン", "ユニコーン"]
PLANT_NAMES = ["リンゴの木", "ミカンの木", "ブドウのつる", "モモの木", "ナシの木", "カキの木", "クリの木",
               "イチゴの株", "メロンのつる", "スイカのつる", "バナナの木", "ヤシの木", "サクラの木",
               "ヒマワリ", "チューリップ", "バラ", "ユリ", "タンポポ", "キノコ", "ふしぎな木"]
FRUIT_NAMES = ["リンゴ", "ミカン", "ブドウ", "モモ", "ナシ", "カキ", "クリ", "イチゴ", "メロン", "スイカ",
               "バナナ", "ヤシの実", "サクランボ", "ヒマワリの種", "チューリップの球根", "バラの実",
               "ユリの球根", "わたげ", "キノコ", "ふしぎな実"]


def animal_rows():
    rows = [{"id": 0, "name": "", "icon_file_name": "", "detail_file_name": "", "race": "", "attribute": 0,
             "cost": 0, "dungeon_magic_type": 0, "world_magic_type": 0, "rare": 0, "population": 0,
             "evolution_id": 0, "evolution_item_id": 0, "mana_cost": 0, "library_id": 0, "library_scale": 1.0,
             "level1": 0, "level2": 0, "sound": [], "move_duration": 0,
             "animal_cost_file_name": "", "frame_file_name": "", "detail_animal_cost_file_name": "",
             "detail_frame_file_name": ""}]
    for a in range(1, ANIMALS + 1):
        rare = min(4, (a - 1) // 5)
        attribute = a % 5
        rows.append({
            "id": a,
            "name": ANIMAL_NAMES[a - 1],
            "icon_file_name": "icon_animal_%02d.png" % a,
            "detail_file_name": "animal_detail_%02d.png" % a,
            "race": "どうぶつ" if a < 23 else "まじゅう",
            "attribute": attribute,
            "cost": 1 + rare,
            "dungeon_magic_type": (a - 1) % MAGICS,
            "world_magic_type": (a - 1) % 3,
            "rare": rare,
            "population": 10 + 5 * (4 - rare),
            "evolution_id": a + 1 if a % 6 == 5 else 0,
            "evolution_item_id": 0,
            "mana_cost": 10 + 5 * rare + (a - 1) % MAGICS,
            "library_id": a,
            "library_scale": 1.0 if rare < 3 else 0.8,
            "level1": 3,
            "level2": 6 + rare,
            "sound": [60 + a % 4, 64 + a % 4],
            "move_duration": 0 if a == 10 else 3 + a % 4,
            # Picture names by attribute, for the attribute-frame look-ups that take a row by attribute.
            "animal_cost_file_name": "cost_%d.png" % (a % 5),
            "frame_file_name": "frame_%d.png" % (a % 5),
            "detail_animal_cost_file_name": "detail_cost_%d.png" % (a % 5),
            "detail_frame_file_name": "detail_frame_%d.png" % (a % 5),
        })
    return rows


def plant_rows():
    rows = [{"id": 0, "name": "", "icon_file_name": "", "rare": 0, "attribute": 0, "library_id": 0,
             "library_scale": 1.0, "fruit_max_num": 0, "fruit_evolution_time": 0, "world_plant_type": 0,
             "half_anim_no": 0, "comp_anim_no": 0, "evolution_time": 0, "growth_max_num": 0, "wakaba_anim_no": 0}]
    for p in range(1, PLANTS + 1):
        three = p % 2 == 1
        rows.append({
            "id": p,
            "name": PLANT_NAMES[p - 1],
            "icon_file_name": "icon_plant_%02d.png" % p,
            "rare": min(4, (p - 1) // 4),
            "attribute": p % 5,
            "library_id": p,
            "library_scale": 1.0,
            "fruit_max_num": 1 + p % 4,
            "fruit_evolution_time": 600 * (1 + p % 6),
            "world_plant_type": p % 3,
            "half_anim_no": 2 * p,
            "comp_anim_no": 2 * p + 1,
            "evolution_time": 1800 * (1 + p % 4),
            "growth_max_num": 3 if three else 2,
            "wakaba_anim_no": 3 * p,
        })
    return rows


def fruit_rows():
    return [{"id": f, "name": FRUIT_NAMES[f - 1], "icon_file_name": "icon_fruit_%02d.png" % f,
             "attribute": f % 5, "harvest_gold": 10 * f} for f in range(1, FRUITS + 1)]


def fruit_lottery_rows():
    rows = []
    for p in range(1, PLANTS + 1):
        # Each plant bears its own fruit; every fourth a second one (in a second row, repeating the first).
        rows.append({"id": len(rows), "plant_id": p, "type1": p, "type2": 0, "type3": 0})
        if p % 4 == 0:
            rows.append({"id": len(rows), "plant_id": p, "type1": p % FRUITS + 1, "type2": p, "type3": 0})
    return rows


# --- Dungeon tables -------------------------------------------------------------------------------------

MAGIC_COLUMNS = ["fire", "power", "light", "snowstorm", "bubble", "life", "tree", "bind", "_double"]
MAGIC_INFO = ["fire_info", "power_info", "light_info", "snowstorm_info", "bubble_info", "life_info", "tree_info",
              "bind_info", "double_info"]
MAGIC_NAMES = ["ファイア", "パワー", "ライト", "ブリザード", "バブル", "ライフ", "ツリー", "バインド", "ダブル"]


def dungeon_magic_rows():
    return [{"id": m, "effect_file": "magic%02d.csv" % m, "mana_cost": 20 + 5 * m, "attribute": m % 5,
             "magic_name": MAGIC_NAMES[m], "effect": MAGIC_NAMES[m] + "のこうか",
             "info1": "%sをつかう" % MAGIC_NAMES[m], "info2": "", "info3": "",
             "active_icon_file": "magic_icon_%02d.png" % m, "deactive_icon_file": "magic_icon_%02d_off.png" % m,
             "ui_icon_id": 120 + m} for m in range(MAGICS)]


def magic_level_rows():
    rows = []
    for level in range(3):
        row = {"id": level}
        for k, column in enumerate(MAGIC_COLUMNS):
            row[column] = (level + 1) * (k + 2)
        for k, column in enumerate(MAGIC_INFO):
            row[column] = "レベル%d %s" % (level + 1, MAGIC_NAMES[k])
        rows.append(row)
    return rows


def map_chip_rows():
    rows = []
    for chip in range(101):
        block = 1 <= chip <= 10
        row = {"id": chip, "fin_file_name": "fin_%02d" % chip if block else ""}
        for d in range(1, 6):
            row["crack%d_file_name" % d] = "crack_%d" % min(d, 3) if block else ""
        rows.append(row)
    return rows


# The rarity file names are sprite-frame names of the floors' sheets, without ".png".
RARE_ROWS = [{"id": r, "abbreviation": "a" * (r + 1), "treasure_box": "chip_treasurebox_%d" % r,
              "animal_capsule": "chip_animalcapsule_%d" % r, "plant_capsule": "chip_plantcapsule_%d" % r}
             for r in range(5)]


def secret_block_rows():
    # Row 0 is "no secret"; rows 1 to 3 draw among the secret kinds of "secret_block_type".
    rows = [lottery(7, [])]
    for s in range(1, 4):
        rows.append(lottery(7, [(50, 1), (30, 2), (10 + 5 * s, 3), (5 * s, 4)]))
    return rows


SECRET_BLOCK_TYPE_ROWS = [
    {"id": 0, "mana_type": 0, "gold_type": 0, "monster_type": 0},
    {"id": 1, "mana_type": 1, "gold_type": 0, "monster_type": 0},
    {"id": 2, "mana_type": 0, "gold_type": 1, "monster_type": 0},
    {"id": 3, "mana_type": 2, "gold_type": 2, "monster_type": 0},
    {"id": 4, "mana_type": 0, "gold_type": 0, "monster_type": 1},
]


def value_rows(values):
    return [{"id": i, "value": v} for i, v in enumerate(values)]


def character_avatar_rows():
    rows = [{"id": 0, "sex": 2, "cell_no": [0, 0], "icon": ["avatar_icon_0_m.png", "avatar_icon_0_f.png"],
             "name": ["ふつうのふく", "ふつうのふく"], "progress_icon_name": ["progress_0_m.png", "progress_0_f.png"],
             "avatar_texture": ["avatar_0_m.png", "avatar_0_f.png"]}]
    for k in range(1, 9):
        rows.append({"id": k, "sex": k % 3, "cell_no": [2 * k, 2 * k + 1],
                     "icon": ["avatar_icon_%d_m.png" % k, "avatar_icon_%d_f.png" % k],
                     "name": ["コスチューム%d" % k, "コスチューム%d" % k],
                     "progress_icon_name": ["progress_%d_m.png" % k, "progress_%d_f.png" % k],
                     "avatar_texture": ["avatar_%d_m.png" % k, "avatar_%d_f.png" % k]})
    return rows


def guardian_avatar_rows():
    return [{"id": k, "name": "よろい%d" % k if k else "はだか", "iconOn": "guardian_icon_%d.png" % k,
             "iconOff": "guardian_icon_%d_off.png" % k, "texture_name": "guardian_%d.png" % k,
             "avatar_texture": "guardian_avatar_%d.png" % k} for k in range(7)]


# Path steps. A step kind (0 to 17) is a step right (0 to 4 and 16, the ledge), left (5 to 9 and 17), down
# (10 facing right, 11 facing left) or up (12 and 13 facing right, 14 and 15 facing left). Its animation
# type is the avatar pose it walks in (1 to 5 right and 11 to 15 left by move state, 8 and 9 climbing,
# 16 and 17 stepping onto a ledge, 39 and 40 dropping) and its "move_speed" row moves it one 106-point cell
# that way; every shape is a plain move, eased by where the step lies in the route.
CELL = 106
MOVE_STATES = ("start", "accel", "dash", "stop", "quick_stop")
STEP_EASING = (0, 1, 1, 2, 3)  # sine in, none, none, sine out, sine in-out
RIGHT_WALK, LEFT_WALK = (1, 2, 3, 4, 5), (11, 12, 13, 14, 15)
STEP_POSES = {}
for _kind in (0, 1, 2, 3, 4):
    STEP_POSES[_kind] = RIGHT_WALK
for _kind in (5, 6, 7, 8, 9):
    STEP_POSES[_kind] = LEFT_WALK
STEP_POSES.update({10: (39,) * 5, 11: (40,) * 5, 12: (8,) * 5, 13: (8,) * 5, 14: (9,) * 5, 15: (9,) * 5,
                   16: (16,) * 5, 17: (17,) * 5})
POSE_DISPLACEMENT = {**{a: (CELL, 0) for a in RIGHT_WALK + (16,)}, **{a: (-CELL, 0) for a in LEFT_WALK + (17,)},
                     8: (0, CELL), 9: (0, CELL), 39: (0, -CELL), 40: (0, -CELL)}
POSES = 41  # animation states 0 to 40; those no step takes move nowhere


def move_rows():
    animation = [dict([("id", k)] + list(zip(MOVE_STATES, STEP_POSES[k]))) for k in range(18)]
    action = [dict([("id", k)] + list(zip(MOVE_STATES, STEP_EASING))) for k in range(18)]
    speed = []
    for a in range(POSES):
        x, y = POSE_DISPLACEMENT.get(a, (0, 0))
        speed.append({"id": a, "x": x, "y": y, "normal": 0.3, "slow": 0.5, "fast": 0.15})
    return animation, action, speed


# --- Texts and screens -----------------------------------------------------------------------------------

# Each screen's headline: its title and the line under it, by the row the screen asks for. Rows no screen
# asks for keep a plain headline of the game's own.
HEADLINES = {
    1: ("ちかの ダンジョン", "ちょうせんする フロアを えらぼう"),
    2: ("しゅつじんの じゅんび", "アイテムを えらんで しゅっぱつ！"),
    3: ("おたすけ なかま", "いっしょに もぐる なかまを えらぼう"),
    4: ("ガーディアン", "ガーディアンと どうぶつを そろえよう"),
    5: ("ガーディアンの きがえ", "すきな よろいを えらぼう"),
    6: ("どうぶつ えらび", "つれていく どうぶつを えらぼう"),
    7: ("きせかえ", "すきな コスチュームを えらぼう"),
    8: ("ずかん", "あつめた どうぶつと しょくぶつ"),
    9: ("どうぶつずかん", "であった どうぶつたち"),
    10: ("どうぶつの しょうさい", "どんな どうぶつかな？"),
    11: ("しょくぶつずかん", "そだてた しょくぶつたち"),
    12: ("しょくぶつの しょうさい", "どんな しょくぶつかな？"),
    13: ("アイテム", "もっている アイテムだよ"),
    14: ("フレンド", "なかまと いっしょに あそぼう"),
    15: ("フレンドリスト", "なかよしの フレンドたち"),
    16: ("SNSの フレンド", "SNSで つながった なかま"),
    17: ("おくった しんせい", "へんじを まっているよ"),
    18: ("とどいた しんせい", "なかまに なろうと いっているよ"),
    # The shop hub and the bingo event's floor list both ask for row 20: words that fit choosing a shop
    # and choosing a floor.
    20: ("セレクト", "いきたい ところを えらぼう"),
    21: ("アイテムショップ", "ダンジョンで やくだつ アイテム"),
    22: ("ガーディアンの よろい", "コインで あたらしい よろいを"),
    23: ("コスチューム", "コインで あたらしい ふくを"),
    24: ("メニュー", "いろいろな せっていや じょうほう"),
    25: ("プレゼントボックス", "とどいた プレゼントを うけとろう"),
    27: ("ユーザー情報", "あなたの きろくだよ"),
    28: ("りれき", "これまでの できごと"),
    29: ("ビッグジャンプ", "とびたい 町を えらぼう"),
    30: ("町の いちらん", "たずねる 町を えらぼう"),
    31: ("町の しょくぶつ", "町で そだつ しょくぶつたち"),
    32: ("町の どうぶつ", "町で くらす どうぶつたち"),
    36: ("ガーディアン", "ガーディアンに なにを たのむ？"),
}


def title_rows():
    return [{"id": n, "title": HEADLINES.get(n, ("タルヴェッサ", "ちかの せかいへ ようこそ"))[0],
             "info": HEADLINES.get(n, ("タルヴェッサ", "ちかの せかいへ ようこそ"))[1]} for n in range(40)]


# Popup-text buttons: the words and the button cell (0 select, 1 decide, 2 cancel) of what a button runs.
# Every screen binds a row's buttons by position, so each row lists them in the order its screen binds
# the actions.
CLOSE = ("とじる", 2)        # closes the popup, nothing else
CANCEL = ("キャンセル", 2)   # backs out of a confirmation: nothing is sent, nothing paid
OK = ("OK", 1)               # takes note of a result and goes on
DECIDE = ("決定", 1)
BUY = ("購入", 1)
SELL = ("売却", 1)
RELEASE = ("逃がす", 1)
DUMP = ("処分する", 1)
GIVE_UP = ("あきらめる", 2)
USE_ITEM = ("アイテムを使う", 0)
USE_DIAMONDS = ("ダイヤを使う", 1)
USE = ("使う", 1)
TO_SHOP = ("ショップへ", 1)
REQUEST = ("申請", 1)
SEARCH = ("検索", 1)
BACK = ("もどる", 2)
WATCH = ("見る", 1)

# Row: (title lines, text lines, buttons). The text lines are what the row's screen reads, with the
# placeholders it fills ("XXX", "ZZZ") and the pieces it joins around its numbers. Rows no screen reads
# keep a generic notice.
POPUP_ROWS = {
    2: (["プロフィール登録", "なまえ", "たんじょう月"],
        ["あなたのなまえと", "たんじょう月を入力してね", "10文字まで", "あとから変えられないよ"], [DECIDE]),
    3: (["名前の変更"], ["文字まで入力できます", "新しい名前を入力してください", "を変更します"], [CANCEL, DECIDE]),
    6: (["おしらせ"], ["最新のおしらせです"], [CLOSE]),
    8: (["フレンド申請"], ["このプレイヤーにフレンド申請しますか？", "フレンド数 "], [CANCEL, REQUEST]),
    17: (["購入する数", "所持ゴールド"], ["を何個購入しますか？", "合計"], [CLOSE, BUY]),
    18: (["購入の確認"], ["個を購入しますか？"], [CANCEL, BUY]),
    19: (["購入完了"], ["購入しました", "アイテムリストで確認できます"], [OK]),
    20: (["スタミナ回復"], ["ダイヤ", "個でスタミナを全回復します", "アイテムでも回復できます"],
         [CLOSE, USE_ITEM, USE_DIAMONDS]),
    21: (["フレンド検索"], ["フレンドIDを入力してください"], [CLOSE, SEARCH]),
    22: (["検索結果"], ["このプレイヤーが見つかりました"], [BACK, REQUEST]),
    23: (["売却する数", "所持ゴールド"], ["を何個売却しますか？", "合計"], [CLOSE, SELL]),
    24: (["売却の確認"], ["個を売却しますか？"], [CANCEL, SELL]),
    25: (["売却完了"], ["売却しました", "ゴールドを受け取りました"], [OK]),
    26: (["逃がす数", "残りの数"], ["", "を何匹逃がしますか？", "逃がした動物はもどりません"], [CLOSE, RELEASE]),
    30: (["ゲームオーバー", "あつめたもの"], ["ライフがなくなりました", "コンティニューしますか？", "あつめたものはなくなります"],
         [GIVE_UP, USE_ITEM, USE_DIAMONDS]),
    31: (["ゲームオーバー", "あつめたもの"], ["ライフがなくなりました", "コンティニューしますか？", "なにもあつめていません"],
         [GIVE_UP, USE_ITEM, USE_DIAMONDS]),
    32: (["あきらめる"], ["ダンジョンをあきらめますか？", "あつめたものはなくなります", ""], [CANCEL, GIVE_UP]),
    33: (["あつめたもの", "あつめたもの"], ["ここまでにあつめたもの", "なにもあつめていません"], [CLOSE]),
    34: (["あつめたもの", "あつめたもの"], ["ここまでにあつめたもの", "なにもあつめていません"], [CLOSE]),
    36: (["フレンド申請"], ["このプレイヤーにフレンド申請しますか？", "フレンド数 "], [CANCEL, REQUEST]),
    37: (["逃がしました"], ["を逃がしました", "町の動物がへりました"], [OK]),
    38: (["申請しました"], ["さんにフレンド申請しました", "承認されるとフレンドになります"], [CLOSE]),
    39: (["逃がす確認"], ["匹を逃がしますか？", "逃がした動物はもどりません"], [CANCEL, RELEASE]),
    40: (["マナ回復"], ["ダイヤ", "個でマナを全回復します", "アイテムでも回復できます"],
         [CLOSE, USE_ITEM, USE_DIAMONDS]),
    41: (["コンティニュー"], ["ダイヤ", "個でコンティニューしますか？", "ライフ", "とマナ", "で復活します"],
         [CANCEL, USE_DIAMONDS]),
    42: (["コンティニュー"], ["ライフ", "とマナ", "で復活しました"], [OK]),
    44: (["ダイヤが足りません"], ["コンティニューにはダイヤが", "個必要です", "ライフ", "とマナ", "で復活できます"],
         [CANCEL, TO_SHOP]),
    45: (["ログインボーナス"], ["きょうのボーナスです"], [OK]),
    46: (["連続ログインボーナス"], ["連続ログインのボーナスです"], [OK]),
    47: (["特別ボーナス"], ["特別なボーナスです"], [OK]),
    48: (["逃がせませんでした"], ["動物を逃がせませんでした", "時間をおいてもう一度ためしてください"], [CLOSE]),
    49: (["処分できませんでした"], ["植物を処分できませんでした", "時間をおいてもう一度ためしてください"], [CLOSE]),
    50: (["動画ボーナス"], ["動画を見てくれてありがとう", "XXXをプレゼント！"], [OK]),
    51: (["動画ボーナス"], ["動画を見るとアイテムがもらえます", "動画を見ますか？"], [CANCEL, WATCH]),
    52: (["予約特典"], ["事前予約ありがとうございます", "特典をプレゼントします"], [OK]),
    53: (["購入の上限"], ["ひと月に購入できる金額には", "年齢による上限があります", "今月の残りの金額"], [CLOSE]),
    56: (["ダイヤが足りません"], ["スタミナ回復にはダイヤがXXX個必要です", "ショップで購入できます"], [CANCEL, TO_SHOP]),
    57: (["スタミナ回復"], ["ダイヤをXXX個使ってスタミナを回復しますか？", ""], [CANCEL, USE]),
    58: (["ダイヤが足りません"], ["マナ回復にはダイヤがXXX個必要です", "ショップで購入できます"], [CANCEL, TO_SHOP]),
    59: (["マナ回復"], ["ダイヤをXXX個使ってマナを回復しますか？", ""], [CANCEL, USE]),
    60: (["スタミナ回復"], ["ZZZでスタミナを回復しました", ""], [CLOSE]),
    61: (["スタミナ回復"], ["ダイヤZZZ個でスタミナを回復しました", ""], [CLOSE]),
    62: (["植物の処分"], ["XXXを処分しますか？", "処分した植物はもどりません"], [CANCEL, DUMP]),
    63: (["処分しました"], ["XXXを処分しました", "あいた場所に新しい植物を植えられます"], [CLOSE]),
    64: (["マナ回復"], ["ZZZでマナを回復しました", ""], [CLOSE]),
    65: (["マナ回復"], ["ダイヤZZZ個でマナを回復しました", ""], [CLOSE]),
}
POPUP_ROW_COUNT = 66


def popup_rows():
    rows = []
    for n in range(POPUP_ROW_COUNT):
        titles, texts, buttons = POPUP_ROWS.get(n, (["おしらせ"], ["おしらせ%d" % n], [OK]))
        rows.append({"id": n, "title": titles, "text": texts, "button": [b[0] for b in buttons],
                     "button_cell": [b[1] for b in buttons]})
    return rows


# The text table's first rows name the five attributes an animal or a plant has (its encyclopedia page
# shows the name of its attribute); the rows after them are read by nothing.
ATTRIBUTE_NAMES = ["ほのお", "みず", "かぜ", "つち", "ひかり"]


def text_rows():
    return [{"id": n, "text": ATTRIBUTE_NAMES[n] if n < len(ATTRIBUTE_NAMES) else "テキスト%d" % n}
            for n in range(120)]


def access_url_rows():
    return [{"id": n, "commercial_url": "http://127.0.0.1/tarvessa/page/%d" % n} for n in range(10)]


# What the navigator says, by guide row: the first session's guides, then the first visit of each place.
GUIDES = [
    ("ようこそ！ ぼくが あんないするよ", "いっしょに ちかへ もぐろう"),
    ("ブロックを タップすると ほれるよ", "どんどん したへ すすもう"),
    ("まずは ダンジョンに ちょうせん！", "やじるしを タップしてね"),
    ("いたっ！ ライフが へったよ", "ゼロに なると おしまいだよ"),
    ("いずみで ライフが もどったよ", "こまったら さがしてみよう"),
    ("ここは ガーディアンの へや", "どうぶつを つれていけるよ"),
    ("どうぶつの まほうが つかえるよ", "マナが たまったら タップ！"),
    ("つぎの ばしょへ すすもう", "タップで つぎへ"),
    ("町では どうぶつと しょくぶつが そだつよ", "ときどき ようすを みにこよう"),
    ("ダンジョンで なかまを ふやそう", "町が にぎやかに なるよ"),
    ("つぎの ばしょへ すすもう", "タップで つぎへ"),
    ("ここで アイテムを みられるよ", "いらない ものは うれるよ"),
    ("フレンドを ふやそう", "おたすけで いっしょに もぐれるよ"),
    ("プレゼントが とどいているよ", "タップして うけとろう"),
    ("ブロックを タップして ほろう", "となりの マスへ すすめるよ"),
    ("したへ したへ ほりすすもう", "ゴールを めざそう"),
    ("つぎの ばしょへ すすもう", "タップで つぎへ"),
    ("つぎの ばしょへ すすもう", "タップで つぎへ"),
    ("つぎの ばしょへ すすもう", "タップで つぎへ"),
    ("カプセルを てにいれたよ", "なかみは 町で そだつよ"),
    ("フロア クリア！", "つぎの フロアも ちょうせんしよう"),
    ("フロア クリア！", "どんどん ふかく もぐろう"),
    ("フロア クリア！", "その ちょうし！"),
    ("フロア クリア！", "ボスまで あと すこし"),
    ("コンティニューで つづきから", "ボーナスも もらえるよ"),
    ("もぐる フロアを えらぼう", "スタミナを つかって ちょうせん"),
]


def navi_rows(count):
    return [{"id": n, "navi_position": n % 3, "navi_anime": n % 5, "back_ground": n % 2,
             "text1": GUIDES[n][0], "text2": GUIDES[n][1], "text3": "", "text4": ""} for n in range(count)]


# An encyclopedia entry's eight lines (an animal's and a plant's page may share a library id, so each line
# reads for either): where it is found, its season, its size, how rare it is, then four remarks.
LIBRARY_PLACES = ["森のおく", "川のほとり", "ひろい草原", "山のふもと", "湖のそば", "花ばたけ", "島のはずれ"]
LIBRARY_SEASONS = ["はる", "なつ", "あき", "ふゆ"]
LIBRARY_RARITY = ["よく見かける", "ときどき見かける", "めったに見かけない"]
LIBRARY_REMARKS = ["あさの ひかりが すき。", "あめの日は げんき。", "むかしから この島にいる。",
                   "なかまと いっしょに そだつ。", "よるに なると 光る。", "かぜに ゆられて うたう。",
                   "ちいさな ともだちが おおい。", "見つけたら きろくしよう。", "とても しずかに くらす。",
                   "あまい においが する。", "名前の ゆらいは なぞ。"]


def library_rows():
    rows = [dict([("id", 0)] + [("text%d" % k, "") for k in range(1, 9)])]
    for n in range(1, max(ANIMALS, PLANTS) + 1):
        lines = ["すみか：" + LIBRARY_PLACES[n % len(LIBRARY_PLACES)],
                 "きせつ：" + LIBRARY_SEASONS[n % len(LIBRARY_SEASONS)],
                 "おおきさ：やく%dセンチ" % (8 + (n * 7) % 60),
                 LIBRARY_RARITY[n % len(LIBRARY_RARITY)]]
        lines += [LIBRARY_REMARKS[(n * 3 + k) % len(LIBRARY_REMARKS)] for k in range(4)]
        rows.append(dict([("id", n)] + [("text%d" % (k + 1), line) for k, line in enumerate(lines)]))
    return rows


def diamond_rows():
    packs = [(10, 120, 0), (30, 360, 1), (60, 720, 2), (130, 1440, 3), (280, 2880, 4), (600, 6000, 5)]
    return [{"id": i, "diamond": d, "yen": y, "free_diamond_id": f} for i, (d, y, f) in enumerate(packs)]


def recovery_rows():
    # "recover_diamond" row k buys recovery k of "recover": the continue (row 0) and two refills. The
    # refills cost the one diamond that the client's recovery popup offers them for.
    recover_diamond = [{"id": 0, "recovery_id": 0, "use_num": 5}, {"id": 1, "recovery_id": 1, "use_num": 1},
                       {"id": 2, "recovery_id": 2, "use_num": 1}]
    recover = [
        {"id": 0, "type": 2, "life": 10, "stamina": 0, "dungeon_mana": 50, "world_mana": 0},
        {"id": 1, "type": 1, "life": 0, "stamina": 50, "dungeon_mana": 0, "world_mana": 0},
        {"id": 2, "type": 3, "life": 0, "stamina": 0, "dungeon_mana": 0, "world_mana": 100},
    ]
    return recover_diamond, recover


def bingo_tables():
    def mission_rows(card):
        return [{"id": m, "info1": "ブロックをXXXこ", "info2": "こわそう", "hint_info1": "ヒント%d" % m,
                 "hint_info2": "", "hint_flag": m % 2, "clear_num": 10 * (card + 1) + m} for m in range(25)]
    return {
        "bingo_beginer_text": mission_rows(0),
        "bingo_senior_text": mission_rows(1),
        "bingo_common_text": [{"id": n, "info": ["ビンゴ", "ミッション", "ごほうび"][n]} for n in range(3)],
        "bingo_stamp": [{"id": p, "anime": p % 4} for p in range(25)],
        "bingo_stamp_anime": [{"id": n, "anime": n} for n in range(4)],
        "bingo_effect": [{"id": n, "anime": n} for n in range(3)],
    }


def build_tables(names):
    animation, action, speed = move_rows()
    recover_diamond, recover = recovery_rows()
    tables = {
        "vuzo_level": level_rows(),
        "alert": [{"id": n, "title": "アラート%d" % n, "text": ["エラー%d" % n], "button_name": ["OK"],
                   "button_cell": [0], "button_type": [0]} for n in range(10)],
        "title": title_rows(),
        "library_info": library_rows(),
        "navi_text": navi_rows(10),
        "first_action": navi_rows(26),
        "ui_icon": ui_icon_rows(),
        "item": item_rows(),
        "diamond": diamond_rows(),
        "map_chip_detail": map_chip_rows(),
        "rare": RARE_ROWS,
        "stage_detail": stage_rows(),
        "animal_data": animal_rows(),
        "character_avatar": character_avatar_rows(),
        "guardian_avatar": guardian_avatar_rows(),
        "dungeon_magic": dungeon_magic_rows(),
        "magic_level": magic_level_rows(),
        "plant_data": plant_rows(),
        "tower": [{"id": n, "block_no": 7 * (n - 1) + 3 if n else 0, "anime_no": [n, n + 20]} for n in range(STAGES)],
        "secret_block": secret_block_rows(),
        "secret_block_type": SECRET_BLOCK_TYPE_ROWS,
        "dungeon_mana": value_rows([0, 10, 30]),
        "dungeon_gold": value_rows([0, 50, 200]),
        "dungeon_monster": value_rows([0] + MONSTER_TILES),
        "dungeon_back_ground": [{"id": b, "file_name": "back_ground_%02d.png" % b} for b in range(5)],
        "move_speed": speed,
        "animation_type": animation,
        "action_type": action,
        "null_parts": [{"id": n, "pos_x": -300 + 40 * n, "pos_y": 20 * (n % 4), "priority": n} for n in range(16)],
        "achievement": [{"id": n, "num": [1, 3, 5, 7, 10][n % 5]} for n in range(15)],
        "leader_board": [{"id": 0, "name": "level"}],
        "master_bush": [{"id": b, "anim_no": 0 if b == 0 else 10 + b} for b in range(6)],
        "sort": [{"id": n, "name": name} for n, name in enumerate(SORT_NAMES)],
        "popup_text": popup_rows(),
        "text": text_rows(),
        "recover_diamond": recover_diamond,
        "recover": recover,
        "fruit": fruit_rows(),
        "fruit_nullpos": [{"id": n, "pos_x": 10 * n, "pos_y": 40 + 5 * n} for n in range(8)],
        "access_url": access_url_rows(),
        "fruit_lottery": fruit_lottery_rows(),
    }
    tables.update(bingo_tables())
    for n in range(1, DUNGEON_STAGES + 1):
        for suffix, rows in stage_tables(n).items():
            tables["stage%d_%s" % (n, suffix)] = rows
    # Tables no part of the game reads: one row naming what they list.
    for name in sum(names.values(), []):
        tables.setdefault(name, [{"id": 0, "name": name, "file_name": name + ".ssbp"}])
    return tables


def storehouse_tables():
    """The package tables of the storehouse, one row per kind from id 0 (the empty kind), so that the row
    at position id is kind id."""
    def csv(rows):
        return "id,iconFileName,name\n" + "".join("%d,%s,%s\n" % (r["id"], r["icon_file_name"], r["name"])
                                                   for r in rows)
    return {"animalDataTable.csv": csv(animal_rows()), "plantDataTable.csv": csv(plant_rows())}


def render(rows):
    return json.dumps(rows, ensure_ascii=False, indent=1) + "\n"


def build():
    names = table_names()
    wanted = set(sum(names.values(), []))
    tables = build_tables(names)
    assert set(tables) == wanted, sorted(set(tables) ^ wanted)
    files = {"master/%s.json" % name: render(tables[name]) for name in sorted(wanted)}
    for name, text in storehouse_tables().items():
        files["csv/" + name] = text
    return files


def main():
    return generator_cli.run(__doc__, ROOT / "assets", build, owned=["master/*.json"])


if __name__ == "__main__":
    sys.exit(main())
