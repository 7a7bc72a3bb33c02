#!/usr/bin/env python3
"""Writes the UI-editor layout files (assets/csb/*.csb) that the phone screens load.

    generate.py [--output DIR] [--check]     (default: assets/csb of the source tree)

Inputs are the game's own tables: the widget paths (tools/widget_paths/phone_widget_paths.txt) give each
file the union of the paths of every layout row that loads it, and the phone layout table
(Classes/ui/tables/PhoneLayoutTable.cpp) gives each file the size of its rows and the point its rows
put it on. Every node is typed by its name's prefix and laid out on a grid inside its parent, so every
widget lies within its layout and no two widgets of one parent overlap.

Each file's anchor places its box on the phone screen: the screen is built at (0, 0) on a 750 x 1334
view, its rows placed by their parent rule on the attachment points of the animation fixtures
(tools/anim_fixtures: at the animation's origin unless ATTACHMENT_POINTS moves them), and the box centred on the point the row gives is moved by the least distance that
brings it inside the view (a full-screen background covers the view, a footer lands on the bottom edge).
Where a screen's design pins a box elsewhere (the header on the top edge), PINNED says so. The output
depends on nothing else, so the files can be checked against a fresh run.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # the source tree stays clean
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import generator_cli  # noqa: E402
sys.path.insert(0, os.path.join(ROOT, "tools", "widget_paths"))
import widget_paths  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "tools", "anim_fixtures"))
import make_anim_fixtures  # noqa: E402

DEFAULT_OUTPUT = os.path.join(ROOT, "assets", "csb")
LAYOUT_TABLE = os.path.join(ROOT, "Classes", "ui", "tables", "PhoneLayoutTable.cpp")

# Node type by name prefix, first match.
TYPES = [
    ("Button_", "Button"),
    ("LoadingBar_", "LoadingBar"),
    ("SysFont_", "Text"),
    ("BMFont_", "TextBMFont"),
    ("Image_", "ImageView"),
    ("Null_icon_", "ImageView"),
    ("Null_Icon_", "ImageView"),
    ("Slider_", "Slider"),
    ("Panel_", "Panel"),
    ("Widget_", "Panel"),
    ("ScrollView_", "ScrollView"),
]
# The node types each widget kind may reach (kinds as in the widget path source).
TYPES_OF_KIND = {
    0: {"Button"},
    1: {"LoadingBar"},
    2: {"Text"},
    3: {"TextBMFont"},
    4: {"Panel", "ScrollView"},
    5: {"ImageView"},
    6: {"Slider"},
}
# Types whose position is their centre (anchor 0.5, 0.5); the others are placed by their lower left corner.
CENTRED = {"Button", "Text", "TextBMFont", "ImageView", "LoadingBar", "Slider"}
# Types the loader sizes by their text.
SIZED_BY_TEXT = {"Text", "TextBMFont"}

_LAYOUT_ROW = re.compile(
    r'\{(\d+), (\d+), StateLayout, -?\d+, "(csb/[^"]+)", -?\d+, -?\d+, "[^"]*", (\d+), (\d+), -?\d+, -?\d+, '
    r"(?:true|false)\}"
)


_ANY_ROW = re.compile(
    r'\{(\d+), (\d+), (StateAnime|StateLayout), (-?\d+), "([^"]*)", -?\d+, (-?\d+), "([^"]*)", (-?\d+), '
    r"(-?\d+), (-?\d+), (-?\d+), (?:true|false)\}"
)

VIEW_W, VIEW_H = 750, 1334
# Screens whose row 0 is centred on the view (filled by row_points); the others are widget groups and
# buttons that their owners place.
CENTRED_SCREENS = set()

# Boxes a screen's design pins to an edge instead of the nearest place in view: file -> (left, bottom).
# The header bar tops the screen; the scene headline hangs under it.
# The sort rows of the list screens share their frame's point; they stand between the frame's top and the
# headline, so that they lie over no row of the list.
# The bingo card's frame bar lies under the card's lower edge, level with the mission panel's free right
# column, so the how-to button at its right end (see RIGHT_TO_LEFT) is clear of the card above and of the
# mission panel's buttons.
SORT_ROW_BOTTOM = 968
PINNED = {
    "csb/header_base_info.csb": (0, VIEW_H - 128),
    "csb/scene_title_info.csb": (0, VIEW_H - 128 - 128),
    **{"csb/sort_%02d.csb" % n: (0, SORT_ROW_BOTTOM) for n in range(1, 7)},
    "csb/sort_event_01.csb": (0, 458),
    # The settings popup's content holds its sound panel and account panel in one holder, each placed by
    # its own layout: the account panel on the holder's corner, the sound panel on top of it (see
    # SETTINGS_PANEL).
    "csb/pop_info_03.csb": (0, 400),
    "csb/pop_info_04.csb": (0, 0),
    # The guardian's unit panel stands at the top of its frame's list view (see FIXED_CELLS); the slot
    # holder hangs from its point at the panel's lower left, under the panel, level with the appearance
    # box above it and clear of the footer; the three slots fill the holder's cells.
    "csb/frame_01.csb": (0, 570),
    "csb/frame_info_bottom_01.csb": (65, -376),
    # The one-animal chooser's panel stands high enough that the button column hanging from its holder
    # (node 0, lower left) lies on the screen.
    "csb/pop_ikimono.csb": (0, 300),
    # The login bonus window stands low, under the navigator's window that speaks over it.
    "csb/pop_13.csb": (0, 10),
    # The continue offer's window stands under the dungeon's header band (the board's top 300 points).
    "csb/pop_continue.csb": (0, 100),
    # The confirmation window stands low too, just above the footer: under the navigator's window that
    # speaks over it (the shop hub's life-limit upgrade), its buttons under the list window's close button
    # when the item chooser opens over it (the header's recovery).
    **{"csb/pop_03_%s.csb" % page: (0, 140) for page in "ab"},
}


class GeneratorError(Exception):
    pass


def type_of(name):
    for prefix, node_type in TYPES:
        if name.startswith(prefix):
            return node_type
    raise GeneratorError("no node type for the name %r" % name)


def layout_sizes():
    """(screen, row) -> (file, width, height) of every layout row of the phone layout table."""
    with open(LAYOUT_TABLE, encoding="utf-8") as source:
        rows = _LAYOUT_ROW.findall(source.read())
    return {(int(s), int(r)): (f, int(w), int(h)) for s, r, f, w, h in rows}


def attachment_point(anime_id, part):
    """Where a part of an animation sits relative to the animation's origin, in the animation fixtures."""
    catalogue = make_anim_fixtures.CATALOGUE
    if not 0 <= anime_id < len(catalogue):
        return (0, 0)
    return make_anim_fixtures.ATTACHMENT_POINTS.get(catalogue[anime_id]["file"], {}).get(part, (0, 0))


def row_points():
    """(screen, row) -> (file, x, y): the point every layout row's root is put on, on a screen built at (0, 0)
    on a 750 x 1334 view (as the screen builder places rows: centred, absolute, or on a part at (row 0's
    width / 2 - x, y) for a layout and (x, y) for an animation)."""
    with open(LAYOUT_TABLE, encoding="utf-8") as source:
        rows = _ANY_ROW.findall(source.read())
    screens = {}
    for s, r, kind, anime, name, parent, part, w, h, x, y in rows:
        screens.setdefault(int(s), {})[int(r)] = (kind, int(anime), name, int(parent), part, int(w), int(x),
                                                  int(y))
    points = {}
    CENTRED_SCREENS.clear()
    CENTRED_SCREENS.update(s for s, entry in screens.items() if entry[0][3] == -1)
    for screen, entry in screens.items():
        width0 = entry[0][5]
        at = {}  # animation rows: (x, y, anime id)
        for row in sorted(entry):
            kind, anime, name, parent, part, _, x, y = entry[row]
            if kind == "StateLayout" and parent >= 0:
                x = int(width0 / 2) - x  # truncating toward zero, as the builder does
            if parent == -1:
                point = (x + VIEW_W // 2, y + VIEW_H // 2)
            elif parent < 0 or parent not in at:
                point = (x, y)
            else:
                px, py, parent_anime = at[parent]
                ax, ay = attachment_point(parent_anime, part)
                point = (px + ax + x, py + ay + y)
            if kind == "StateAnime":
                at[row] = (point[0], point[1], anime)
            else:
                points[(screen, row)] = (name, point[0], point[1])
    return points


def fitted_anchor(file, width, height, x, y):
    """The anchor that puts a width x height box with its anchor on (x, y) where the file belongs."""
    if file in PINNED:
        left, bottom = PINNED[file]
    else:
        left = min(max(x - width / 2, 0), max(VIEW_W - width, 0))
        bottom = min(max(y - height / 2, 0), max(VIEW_H - height, 0))
    return [_round((x - left) / width if width else 0), _round((y - bottom) / height if height else 0)]


def _round(value):
    value = round(value, 4)
    return int(value) if value == int(value) else value


def _in_view(anchor, width, height, x, y):
    left, bottom = x - anchor[0] * width, y - anchor[1] * height
    return -0.5 <= left and left + width <= VIEW_W + 0.5 and -0.5 <= bottom and bottom + height <= VIEW_H + 0.5


def layout_anchors(sizes, centred=CENTRED_SCREENS):
    """file -> anchor of its root: the first of its rows' fitted anchors that keeps every row of the file in
    view (one file may hang on points a few pixels apart), else one that keeps the rows of the centred
    screens in view: a widget group's owner places it, so its screen at (0, 0) may lie off the view."""
    wanted = {}
    points = row_points()
    for key, (file, x, y) in sorted(points.items(), key=lambda item: (item[0][0] not in centred, item[0])):
        _, width, height = sizes[key]
        wanted.setdefault(file, []).append((key, width, height, x, y))
    anchors = {file: [0.5, 0.5] for file in CENTRED_ON_ORIGIN}
    for file, rows in wanted.items():
        if file in anchors:
            continue
        choices = [fitted_anchor(file, w, h, x, y) for _, w, h, x, y in rows]
        on_screen = [r for r in rows if r[0][0] in centred] or rows
        for group in (rows, on_screen):
            fits = [a for a in choices if file in PINNED or all(_in_view(a, w, h, x, y) for _, w, h, x, y in group)]
            if fits:
                anchors[file] = fits[0]
                break
        else:
            (s1, r1), (s2, r2) = rows[0][0], rows[-1][0]
            raise GeneratorError("%s: no one anchor keeps screen %d row %d and screen %d row %d in view"
                                 % (file, s1, r1, s2, r2))
    return anchors


class Node:
    def __init__(self, name, node_type):
        self.name = name
        self.type = node_type
        self.children = []  # in first-named order

    def child(self, name):
        for node in self.children:
            if node.name == name:
                return node
        node = Node(name, type_of(name))
        self.children.append(node)
        return node


def layout_trees():
    """file -> (width, height, Panel_01 tree), files sorted."""
    rows = widget_paths.read().layout_rows()
    sizes = layout_sizes()
    if set(rows) != set(sizes):
        missing = sorted(set(sizes) - set(rows))[:5]
        extra = sorted(set(rows) - set(sizes))[:5]
        raise GeneratorError("layout rows differ from the layout table: unnamed %s, unknown %s" % (missing, extra))
    trees = {}
    for key, (file, records) in rows.items():
        table_file, width, height = sizes[key]
        if table_file != file:
            raise GeneratorError("screen %d row %d loads %s, not %s" % (key[0], key[1], table_file, file))
        if file not in trees:
            trees[file] = (width, height, Node("Panel_01", "Panel"))
        elif trees[file][:2] != (width, height):
            raise GeneratorError("%s has two sizes in the layout table" % file)
        panel = trees[file][2]
        for kind, names in records:
            node = panel
            for name in names[1:]:
                node = node.child(name)
            if node.type not in TYPES_OF_KIND[kind]:
                raise GeneratorError("screen %d row %d: %s is a %s, not of kind %d"
                                     % (key[0], key[1], "/".join(names), node.type, kind))
    return dict(sorted(trees.items()))


def grid(count, width, height):
    """Columns and rows of a grid of count cells over width x height, cells as square as the area allows."""
    columns = 1
    while columns < count and (columns + 1) * (columns + 1) * height <= count * width:
        columns += 1
    return columns, -(-count // columns)


def place(node, width, height, x, y):
    """The node's description for a cell of width x height whose lower left corner is (x, y)."""
    margin = min(4, width // 8, height // 8)
    inner_w, inner_h = width - 2 * margin, height - 2 * margin
    if node.type in CENTRED:
        position = [x + width // 2, y + height // 2]
    else:
        position = [x + margin, y + margin]
    desc = {"type": node.type, "name": node.name, "position": position}
    if node.type not in SIZED_BY_TEXT:
        desc["size"] = [inner_w, inner_h]
    desc["children"] = lay_out(node.children, inner_w, inner_h)
    return desc


# A captioned button layout: a button the size of a button screen with a few captions and pictures over it.
CAPTIONED_MOST = 6
CAPTIONED_HEIGHT = 160
# The height of one line of a caption in the game's font (26 points).
CAPTION_LINE = 36


def lay_out(children, width, height):
    """The children on a grid filling width x height, first child at the top left, row by row. A lone
    button covers the whole area instead, under the other children, as the button of a captioned button
    layout does; its captions and pictures take no touches, so a tap anywhere reaches it."""
    buttons = [node for node in children if node.type == "Button"]
    lone = buttons[0] if len(buttons) == 1 and len(children) > 1 else None
    gridded = [node for node in children if node is not lone]
    if not gridded:
        return [place(node, width, height, 0, 0) for node in children]
    captions = [node for node in gridded if node.type in SIZED_BY_TEXT]
    if lone and captions and len(gridded) <= CAPTIONED_MOST and height <= CAPTIONED_HEIGHT:
        # A captioned button: its first text is the caption, across the whole button (a grid cell would
        # leave a long caption hanging off its side); the other texts and pictures share the strip under it.
        caption, rest = captions[0], [node for node in gridded if node is not captions[0]]
        strip = height // 3 if rest else 0
        out = {lone.name: place(lone, width, height, 0, 0),
               caption.name: place(caption, width, height - strip, 0, strip)}
        # A low button keeps its caption's line (CAPTION_LINE high) within its face: the caption stands no
        # higher than that allows, over the strip's lower part.
        margin = min(4, width // 8, height // 8)
        highest = height // 2 + max(0, (height - 2 * margin - CAPTION_LINE) // 2)
        position = out[caption.name]["position"]
        out[caption.name]["position"] = [position[0], min(position[1], highest)]
        for desc in lay_out(rest, width, strip) if rest else []:
            out[desc["name"]] = desc
        # The button first, drawn and hit under the others, as below.
        return [out[lone.name]] + [out[node.name] for node in children if node is not lone]
    columns, rows = grid(len(gridded), width, height)
    cell_w, cell_h = width // columns, height // rows
    cells = {}
    for i, node in enumerate(gridded):
        column, row = i % columns, i // columns
        cells[node.name] = (column * cell_w, height - (row + 1) * cell_h)
    # The lone button comes first so that it is drawn, and hit, under the others.
    out = [place(lone, width, height, 0, 0)] if lone else []
    for node in gridded:
        out.append(place(node, cell_w, cell_h, *cells[node.name]))
    return out


# Popup windows put button screens (up to 240 x 72) into their holders ("Widget_" panels), which a grid
# cell is too small for: a window's holders get bands of their own along its bottom, two to a band, under
# the grid of its other children, so no screen put in a holder reaches over another or off the window.
# The quantity chooser's holders take its 612-wide slider row: one to a band.
BANDED_ALONE = {"pop_04_a", "pop_04_b", "pop_04_c", "pop_04_d"}
BAND_HEIGHT = 88


def is_banded(stem, children):
    return stem.startswith("pop_") and any(node.name.startswith("Widget_") for node in children)


# Windows whose texts are sentences a grid cell is too narrow for: the height of a row of each.
TEXT_ROWS = {"pop_03_a": 36, "pop_03_b": 36, "pop_04_c": 40}


# Holders that take one button screen each (hung by its lower left corner) at a cell of their own: x, y of
# the button's corner and its size, the button in the middle of its share of a row across the window.
BUTTON_HEIGHT = 72


def button_row(names, button, y, width=750):
    share = width // len(names)
    return {name: (k * share + (share - button) // 2, y, button, BUTTON_HEIGHT) for k, name in enumerate(names)}


# The dialog's and the confirmation popup's holders are alternatives, one set per button count (Widget_01
# for one button, Widget_02 and Widget_03 for two, Widget_04 to Widget_06 for three): each set shares the
# band along the window's bottom, wide buttons (240 x 72) in the middle or the halves, narrow ones
# (184 x 72, three of them) in thirds.
BUTTON_SETS = {**button_row(["Widget_01"], 240, 8), **button_row(["Widget_02", "Widget_03"], 240, 8),
               **button_row(["Widget_04", "Widget_05", "Widget_06"], 184, 8)}
# The sort chooser: its six options (184 x 72) in two rows of three under the title, read row by row, the
# decide button (240 x 72, node Widget_07) alone along the bottom.
SORT_CELLS = {**button_row(["Widget_01", "Widget_02", "Widget_03"], 184, 248),
              **button_row(["Widget_04", "Widget_05", "Widget_06"], 184, 152),
              **button_row(["Widget_07"], 240, 24)}
# The login bonus: its close button (240 x 72, node Widget_01) in the middle of the bottom band, the spare
# holder at its right end.
LOGIN_BONUS_CELLS = {**button_row(["Widget_01"], 240, 16), "Widget_02": (630, 16, 104, BUTTON_HEIGHT)}
HOLDER_CELLS = {"pop_03_a": BUTTON_SETS, "pop_03_b": BUTTON_SETS, "pop_sort": SORT_CELLS, "pop_13": LOGIN_BONUS_CELLS}


def holder_desc(node, cell):
    x, y, w, h = cell
    return {"type": node.type, "name": node.name, "position": [x, y], "size": [w, h], "children": []}


def lay_out_banded(stem, children, width, height, per_band):
    holders = [node for node in children if node.name.startswith("Widget_")]
    others = [node for node in children if node not in holders]
    cells = HOLDER_CELLS.get(stem)
    bands = -(-len(holders) // per_band)
    if not cells and bands * BAND_HEIGHT > height:
        raise GeneratorError("%d holders do not fit in bands of a %d-high window" % (len(holders), height))
    cell = width // per_band
    out = {}
    for i, node in enumerate(holders):
        if cells:
            if node.name not in cells:
                raise GeneratorError("%s: no place for %s" % (stem, node.name))
            out[node.name] = holder_desc(node, cells[node.name])
        else:
            out[node.name] = place(node, cell, BAND_HEIGHT, (i % per_band) * cell, (i // per_band) * BAND_HEIGHT)
    above = max(y + h for x, y, w, h in cells.values()) + 8 if cells else bands * BAND_HEIGHT
    if stem in TEXT_ROWS:
        # Lines of whole sentences, each a row across the window at its top.
        lines = [node for node in others if node.name.startswith("SysFont_")]
        others = [node for node in others if node not in lines]
        row = TEXT_ROWS[stem]
        for i, node in enumerate(lines):
            out[node.name] = place(node, width, row, 0, height - (i + 1) * row)
        height -= row * len(lines)
    for desc in lay_out(others, width, height - above):
        desc["position"] = [desc["position"][0], desc["position"][1] + above]
        out[desc["name"]] = desc
    return [out[node.name] for node in children]


def write_node(desc, indent, out):
    head = ", ".join('"%s": %s' % (key, _value(desc[key]))
                     for key in ("type", "name", "position", "size", "visible", "touchEnabled", "text", "color",
                                 "resource", "picture")
                     if key in desc)
    children = desc.get("children", [])
    if not children:
        out.append("%s{%s}" % (indent, head))
        return
    out.append('%s{%s, "children": [' % (indent, head))
    for i, child in enumerate(children):
        write_node(child, indent + "  ", out)
        if i + 1 < len(children):
            out[-1] += ","
    out.append("%s]}" % indent)


# The popups' full-screen backgrounds: their touch-enabled panel keeps touches from the screen below.
BLOCKING_BACKGROUNDS = {"common_bg_02", "common_bg_03", "common_bg_04", "common_bg_05"}


# The list views the game fills with rows of its own: the view has the size the list is built for, centred
# across the top of its layout, so that the rows it shows are not clipped away by a grid cell; the layout's
# other children share the room below it (a window's holders keep their bands), so none lies over a row.
FOOTER_HEIGHT = 136
LIST_VIEWS = {
    ("frame_02", "ScrollView_01"): (612, 425),
    ("frame_03", "ScrollView_01"): (612, 794),
    ("frame_04", "ScrollView_01"): (612, 874),
    ("frame_06", "ScrollView_01"): (612, 454),
    ("frame_08", "ScrollView_01"): (612, 718),
    ("pop_05", "ScrollView_01"): (612, 740),
    # The pause menu's command list, as wide as its frame allows.
    ("ingame_pause", "Panel_02"): (742, 840),
    # The result screen's capsule grids: five 126-wide cells a row, 662 wide, 630 high on the capsule page
    # and 378 on the treasure page, hanging from the pages' 120-high strips under the stage names.
    ("res_03", "ScrollView_01"): (662, 630),
    ("res_04", "ScrollView_01"): (662, 378),
    # The trade popup's list of finds that did not fit: five 110-wide cells a row, two rows in view.
    ("pop_11", "ScrollView_01"): (566, 248),
}


def fit_list_views(stem, width, height, panel_children, laid):
    """laid: the descriptions of panel_children as laid out over the whole layout."""
    views = {child.name: LIST_VIEWS[(stem, child.name)] for child in panel_children
             if (stem, child.name) in LIST_VIEWS}
    if not views:
        return laid
    rest = [node for node in panel_children if node.name not in views]
    if is_banded(stem, panel_children):
        kept = [desc for desc in laid if desc["name"] not in views]
    else:
        # A full-screen list frame stands on the screen's bottom edge, where the footer bar lies over it.
        # A view too tall for that leaves its neighbours the room it has.
        below = height - max(h for _, h in views.values()) - 8
        floor = FOOTER_HEIGHT if below > FOOTER_HEIGHT else 0
        if below - floor > 0:
            kept = lay_out(rest, width, below - floor)
        else:
            kept, floor = [desc for desc in laid if desc["name"] not in views], 0
        for desc in kept:
            desc["position"] = [desc["position"][0], desc["position"][1] + floor]
            # No room between the view and the footer: a text the footer would cover (the empty-list
            # message, shown when the list has no rows) stands just over the footer, on the empty view.
            if floor == 0 and stem.startswith("frame_") and desc["type"] in SIZED_BY_TEXT and desc["position"][1] < FOOTER_HEIGHT:
                desc["position"] = [desc["position"][0], desc["position"][1] + FOOTER_HEIGHT]
    out = {desc["name"]: desc for desc in kept}
    for name, size in views.items():
        out[name] = {"type": "ScrollView", "name": name, "position": [(width - size[0]) // 2, height - size[1] - 4],
                     "size": list(size)}
    return [out[node.name] for node in panel_children]


# The bingo card stands over the upper half of the screen: the mission panel below it, with its dungeon
# button, stays within a finger's reach. The game hangs panel i's stamp on the card's node 1 ("Widget_01")
# at (130 + 88 x (i mod 5), -124 - 80 x (i div 5)), so button i takes that 88 x 80 cell (a point in from
# each side, so neighbours never overlap); the arrows stand either side of the card, the reward list's
# holder under the right-hand arrow, the two pictures behind and above the card.
BINGO_CARD = "pop_bingo_01"
BINGO_STAMP_NODE = (69, 1224)  # the card's 440 wide columns centred on the view, under the header
BINGO_PANEL = (88, 80)
BINGO_CELLS = {
    "Widget_02": (20, 880, 104, 104),
    "Widget_03": (626, 880, 104, 104),
    "Widget_04": (626, 760, 104, 66),
    "Image_01": (155, 740, 440, 400),
    "Image_02": (155, 1144, 440, 56),
}


def bingo_panel_centre(panel):
    x, y = BINGO_STAMP_NODE
    return (x + 130 + BINGO_PANEL[0] * (panel % 5), y - 124 - BINGO_PANEL[1] * (panel // 5))


def lay_out_bingo_card(children):
    out = []
    for node in children:
        if node.name == "Widget_01":
            out.append({"type": node.type, "name": node.name, "position": list(BINGO_STAMP_NODE), "size": [0, 0],
                        "children": []})
        elif node.name.startswith("Button_"):
            x, y = bingo_panel_centre(int(node.name[len("Button_"):]) - 1)
            out.append({"type": node.type, "name": node.name, "position": [x, y],
                        "size": [BINGO_PANEL[0] - 2, BINGO_PANEL[1] - 2], "children": []})
        elif node.name in BINGO_CELLS:
            x, y, w, h = BINGO_CELLS[node.name]
            desc = place(node, w, h, x, y)
            desc["size"] = [w, h] if node.type not in SIZED_BY_TEXT else desc.get("size")
            out.append(desc)
        else:
            raise GeneratorError("%s: no place for %s" % (BINGO_CARD, node.name))
    return out


# Layouts whose named children take fixed cells (left, bottom, width, height), the others sharing a grid
# over the rest rectangle. The guardian's unit panel shows the same screens on its appearance holder as the
# dressing screens do on theirs (box raised from the holder's corner): the holder takes the panel's lower
# part, centred, so the appearance box lies within the panel under a strip of the unit's label and
# markers; the arrows stand at either side over the box's middle, clear of its button at the lower left.
#
# The town detail's information panels (612 x 312) stand in their frame's holder from the screen's lower
# edge, where the footer (136 high) lies over their lower part, and hold lists built 566 wide, 240 high
# (plants, node "Panel_02" of frame_info_01) and 356 high (animals, frame_info_02): each list holder takes
# its list whole above the footer, and the panel's other children stand over it, above the panel's own box:
# the plant page's seven block buttons in a row, its arrows, the block picture's holder and the two texts.
TOWN_LIST_BOTTOM = FOOTER_HEIGHT + 10
TOWN_PLANT_LIST = 240
TOWN_ANIMAL_LIST = 356


def _town_cells(list_height, with_blocks):
    cells = {"Panel_02": (19, TOWN_LIST_BOTTOM - 4, 574, list_height + 8)}
    y = TOWN_LIST_BOTTOM + list_height + 8
    if with_blocks:
        for k in range(7):
            cells["Button_%02d" % (k + 1)] = (23 + 80 * k, y, 80, 80)
        y += 84
        cells["Widget_02"] = (23, y, 240, 80)
        cells["Widget_03"] = (349, y, 240, 80)
        y += 84
    cells["Widget_01"] = (23, y, 566, 120)
    return cells, (23, y + 124, 566, 60)


# The settings popup (menu form): the window's view holder takes the 612 x 708 scroll view whole, between
# the close button's band and the title. The content page (612 x 1044, 708 of it in view at a time, its top
# when the popup opens) stands its panel holder over the upper 800: the sound panel (400 high) at the top,
# in view when the popup opens, the account panel (400 high) under it; the set-top-box button and the login
# id below, brought up by scrolling. The title form's window holds the account panel alone over its band.
# Every control of a panel has a row of its own, so none lies over another.
SETTINGS_PANEL = 400
SETTINGS_VIEW = (612, 708)
SETTINGS_ROW = 88  # a row of a 240 x 72 button
SETTINGS_SLIDER_ROW = 128  # a row of a 120 x 120 mute switch beside its slider


def _settings_sound_cells():
    cells = {"SysFont_01": (0, 352, 612, 48)}
    for k, (label, slider, value, switch) in enumerate((("SysFont_03", "Slider_01", "SysFont_04", "Widget_02"),
                                                       ("SysFont_05", "Slider_02", "SysFont_06", "Widget_03"))):
        y = 352 - (k + 1) * SETTINGS_SLIDER_ROW
        cells.update({label: (0, y, 120, SETTINGS_SLIDER_ROW), slider: (120, y + 32, 252, 64),
                      value: (372, y, 100, SETTINGS_SLIDER_ROW), switch: (480, y, 132, SETTINGS_SLIDER_ROW)})
    cells.update({"SysFont_02": (0, 0, 360, SETTINGS_ROW), "Widget_01": (360, 0, 248, SETTINGS_ROW)})
    return cells


def _settings_account_cells():
    cells = {"SysFont_01": (0, 352, 612, 48), "SysFont_02": (0, 304, 612, 48)}
    for k in range(3):
        y = 304 - (k + 1) * SETTINGS_ROW
        cells.update({"Image_%02d" % (k + 1): (0, y, 120, SETTINGS_ROW),
                      "SysFont_%02d" % (k + 3): (120, y, 240, SETTINGS_ROW),
                      "Widget_%02d" % (k + 1): (360, y, 248, SETTINGS_ROW)})
    cells.update({"Image_04": (0, 0, 306, 40), "Image_05": (306, 0, 306, 40)})
    return cells


# The header bar (750 x 128 on the top edge): the name, level and money figures in the left of its upper
# row and its menu button at the right, the two buttons at the left of its lower row; the gauges the
# header animation hangs beside them (tools/anim_fixtures) take the rest of both rows.
HEADER_ROW = 64
HEADER_CELLS = {
    "SysFont_01": (0, HEADER_ROW, 100, HEADER_ROW), "SysFont_02": (100, HEADER_ROW, 100, HEADER_ROW),
    "BMFont_01_a": (200, HEADER_ROW, 50, HEADER_ROW),  # the level figure, both its layers
    # The coins and the diamonds, each right of its icon (the header animation's ray_08 and ray_09) with
    # room for seven digits and their commas.
    "BMFont_02": (276, HEADER_ROW, 100, HEADER_ROW), "BMFont_03": (398, HEADER_ROW, 80, HEADER_ROW),
    "Button_01": (651, HEADER_ROW, 99, HEADER_ROW),
    "Button_02": (0, 0, 103, HEADER_ROW), "Button_03": (103, 0, 103, HEADER_ROW),
}

# The main menu hangs each command's layout by its origin on the centre of a 344-wide menu item, two items
# to a row: the layout is centred on that point and its button holder stands at its centre, so the button
# lies on its item whichever column it is in.
CENTRED_ON_ORIGIN = {"csb/command_02.csb"}

# The headline bar under the header: the screen's title over the line that says what it is for, at the
# left, and its two buttons at the right.
HEADLINE_CELLS = {"SysFont_01": (0, 64, 420, 64), "SysFont_02": (0, 0, 420, 64),
                  "Button_01": (420, 0, 165, 128), "Button_02": (585, 0, 165, 128)}
# The navigator's window: its four lines one to a row, over the button that takes the tap anywhere on it.
NAVI_CELLS = {"Button_01": (0, 0, 608, 304),
              **{"SysFont_%02d" % (k + 1): (0, 304 - (k + 1) * 76, 608, 76) for k in range(4)}}
# A floor of the stage detail's list (612 x 120): its challenge button at the left, the two marks beside
# it, then the floor's name over its stamina cost.
FLOOR_ROW_CELLS = {"Widget_01": (0, 26, 176, 68), "Image_01": (176, 60, 60, 60), "Image_02": (176, 0, 60, 60),
                   "SysFont_01": (236, 60, 376, 60), "SysFont_02": (236, 0, 376, 60)}

# An item of the item shop (612 x 206): its icon at the left, its name over its two description lines,
# its buy button at the right, and the price and count figures with their marks along the bottom.
SHOP_ROW_CELLS = {"Null_icon_01": (0, 60, 140, 146), "SysFont_01": (140, 156, 300, 50),
                  "SysFont_02": (140, 108, 300, 48), "SysFont_03": (140, 60, 300, 48),
                  "Widget_01": (444, 110, 168, 68), "Image_01": (0, 0, 60, 60), "BMFont_01": (60, 0, 140, 60),
                  "Image_02": (200, 0, 60, 60), "BMFont_02": (260, 0, 140, 60), "Image_03": (400, 0, 60, 60)}
# A pack of the diamond shop (612 x 154): the diamond icon at the left, the amount over the two lines the
# shop hides, and the 160 x 56 price button at the right, whole within the row.
DIAMOND_ROW_CELLS = {"Null_icon_01": (0, 13, 128, 128), "SysFont_01": (128, 102, 308, 52),
                     "SysFont_02": (128, 51, 308, 51), "SysFont_03": (128, 0, 308, 51),
                     "Widget_01": (440, 45, 168, 64)}
# A row of the bingo reward list (612 x 150): the reward's icon at the left, the line's title over the
# reward across the rest, the spare picture at the right end. "12列目達成の報酬" is wider than a grid cell.
BINGO_REWARD_ROW_CELLS = {"Image_01": (0, 11, 128, 128), "SysFont_01": (128, 75, 404, 75),
                          "SysFont_02": (128, 0, 404, 75), "Image_02": (532, 35, 80, 80)}
# A mail of the present box (612 x 150): its icon, its title over its two lines over its date, its button.
MAIL_ROW_CELLS = {"Null_icon_01": (0, 20, 110, 110), "SysFont_01": (110, 112, 326, 38),
                  "SysFont_02": (110, 76, 326, 36), "SysFont_03": (110, 40, 326, 36), "SysFont_04": (110, 0, 326, 40),
                  "Widget_01": (436, 60, 176, 76), "Image_01": (436, 0, 88, 56), "Image_02": (524, 0, 88, 56)}


USER_INFO_PANEL = (612, 874)
USER_INFO_BAND = 80
# The frame (750 x 960 from the screen's lower edge) holds the panel at its top, as the list frames hold
# their 874-high views; the footer lies over the panel's lowest points, which hold no text.
USER_INFO_BOTTOM = 960 - 4 - USER_INFO_PANEL[1]
USER_INFO_COVERED = FOOTER_HEIGHT - USER_INFO_BOTTOM


def _user_info_cells():
    """The user information panel (612 x 874, under one button that takes a tap anywhere on it): along its
    top the two name-edit buttons (120 x 56), the spare holder and the history button (240 x 72), under
    them the experience gauge (232 x 56, its figures standing on its holder's corner); then its texts two
    to a row down to the footer, a picture at the end of each of the first six left texts."""
    width, height = USER_INFO_PANEL
    top = height - USER_INFO_BAND
    cells = {"Button_01": (0, 0, width, height),
             "Widget_02": (0, top, 128, USER_INFO_BAND), "Widget_03": (128, top, 128, USER_INFO_BAND),
             "Widget_04": (256, top, 108, USER_INFO_BAND), "Widget_05": (364, top, 248, USER_INFO_BAND),
             "Widget_01": (0, top - USER_INFO_BAND + 8, 240, 64)}
    texts = top - USER_INFO_BAND
    row = (texts - USER_INFO_COVERED - 4) // 9
    for k in range(18):
        cells["SysFont_%02d" % (k + 1)] = ((k % 2) * 306, texts - (k // 2 + 1) * row, 270, row)
    for k in range(6):
        cells["Image_%02d" % (k + 1)] = (270, texts - (k + 1) * row, 36, row)
    return cells


# The user information frame: its holder takes the panel whole, centred across the frame's top.
USER_INFO_FRAME_CELLS = {"Widget_01": ((750 - USER_INFO_PANEL[0]) // 2 - 4, USER_INFO_BOTTOM - 4,
                                       USER_INFO_PANEL[0] + 8, USER_INFO_PANEL[1] + 8)}


# A friend of the friend list (612 x 150): the friend's icon, the level beside the name, two more lines
# under them, and the row's two buttons one over the other at the right.
FRIEND_ROW_CELLS = {"Null_icon_01": (0, 20, 110, 110), "SysFont_01": (110, 110, 100, 40),
                    "SysFont_02": (210, 110, 230, 40), "SysFont_03": (110, 70, 330, 40),
                    "SysFont_04": (110, 30, 330, 40), "SysFont_05": (110, 0, 330, 30),
                    "Widget_01": (440, 78, 172, 72), "Widget_02": (440, 4, 172, 72),
                    "Image_01": (0, 0, 55, 20), "Image_02": (55, 0, 55, 20)}
# The dungeon setting (750 x 960, the footer over its lower 136): the unit list's view at the top (the
# game pages its 612 x 192 cards in it), the departure panel (612 x 360) under it, the other holders in a
# row above the footer.
SETTING_CELLS = {"ScrollView_01": (65, 752, 620, 204), "Widget_02": (65, 388, 620, 368),
                 "Widget_01": (0, 140, 250, 248), "Widget_03": (250, 140, 250, 248),
                 "Widget_04": (500, 140, 250, 248)}
# A unit card (612 x 300, of which the list's 192-high view shows the lower part): its icons in a row over
# its texts, four to a row.
UNIT_CARD_CELLS = {**{"Null_icon_%02d" % (k + 1): (k * 122, 128, 122, 64) for k in range(4)},
                   "Image_01": (488, 128, 124, 64),
                   **{"SysFont_%02d" % (k + 1): ((k % 4) * 153, 64 - (k // 4) * 64, 153, 64) for k in range(8)}}

# The departure panel (612 x 360): its two button holders (life-up and departure, 240-wide button screens)
# share a band along its bottom. The support friend's block tops it: the friend's animal icon (or the
# no-support mark) at the left, beside it level and name over the animal's magic and mana, under the one
# button that opens the support choice; the lock hint (node "Panel_02", "第1地区をクリアしたら") over the
# no-support line take its two lines, shown instead of the friend's. Under the block the life value and the four boost
# groups' texts stand in a row; the boost slots' icons, counts and buttons share the grid below.
DEPARTURE_ROW = 36
DEPARTURE_SUPPORT = 360 - 2 * DEPARTURE_ROW
DEPARTURE_CELLS = {
    "Widget_01": (0, 0, 306, 80), "Widget_02": (306, 0, 306, 80),
    "Button_01": (0, DEPARTURE_SUPPORT, 612, 2 * DEPARTURE_ROW),
    "Image_01": (0, DEPARTURE_SUPPORT, 72, 2 * DEPARTURE_ROW),
    "Null_icon_01": (0, DEPARTURE_SUPPORT, 72, 2 * DEPARTURE_ROW),
    "SysFont_02": (72, DEPARTURE_SUPPORT + DEPARTURE_ROW, 88, DEPARTURE_ROW),
    "SysFont_03": (160, DEPARTURE_SUPPORT + DEPARTURE_ROW, 220, DEPARTURE_ROW),
    "SysFont_04": (380, DEPARTURE_SUPPORT + DEPARTURE_ROW, 232, DEPARTURE_ROW),
    "SysFont_05": (72, DEPARTURE_SUPPORT, 300, DEPARTURE_ROW),
    "Null_icon_02": (372, DEPARTURE_SUPPORT, 36, DEPARTURE_ROW),
    "SysFont_06": (408, DEPARTURE_SUPPORT, 204, DEPARTURE_ROW),
    "Panel_02": (68, DEPARTURE_SUPPORT + DEPARTURE_ROW - 4, 548, DEPARTURE_ROW + 8),
    "SysFont_07": (72, DEPARTURE_SUPPORT, 540, DEPARTURE_ROW),
    **{"SysFont_%02d" % (k + 9): (k * 122, DEPARTURE_SUPPORT - DEPARTURE_ROW, 122, DEPARTURE_ROW)
       for k in range(5)},
}

# The list and page windows (750 x 920, centred) keep their lowest 100 points for the close button that
# their frame animation hangs there (tools/anim_fixtures). The list window's 612 x 740 view stands at its top
# (LIST_VIEWS); between the two, one band holds either the two legal-notice buttons (272 x 48, diamond
# shop) or the page marker row (600 x 50, bingo rewards). The web page window holds its 612 x 760 page
# above the close button, the title at the top left and the check box with its line at the top right.
WINDOW_CLOSE = 100
LIST_WINDOW_CELLS = {"Widget_01": (65, WINDOW_CLOSE + 4, 280, 64), "Widget_02": (405, WINDOW_CLOSE + 4, 280, 64),
                     "Widget_03": (71, WINDOW_CLOSE + 4, 608, 58)}
PAGE_WINDOW_CELLS = {"Panel_02": (65, WINDOW_CLOSE - 4, 620, 768), "SysFont_01": (0, 856, 375, 64),
                     "Widget_01": (430, 858, 58, 58), "SysFont_02": (488, 856, 262, 64)}

# A slot of the guardian's slot holder (298 x 172, under one button that takes a tap anywhere on it): the
# two short texts over the slot's whole-width line (the hint of an empty slot), the two others under it,
# and the four pictures in a row along the bottom.
SLOT_CELLS = {"Button_01": (0, 0, 298, 172),
              "SysFont_01": (0, 132, 149, 40), "SysFont_02": (149, 132, 149, 40), "SysFont_03": (0, 92, 298, 40),
              "SysFont_04": (0, 52, 149, 40), "SysFont_05": (149, 52, 149, 40),
              **{name: (k * 74, 0, 74, 52) for k, name in enumerate(("Null_icon_01", "Null_icon_02", "Image_01",
                                                                    "Image_02"))}}

# The detail popup's window (750 x 960, raised 108 by its owner, so its lower edge stands at 108 on the
# view and the footer lies over its lower 28): the information panel (612 x 640, hung by its lower left
# corner) fills the upper 640 within the window picture's border; the command list's holder is the point the list's layout hangs on (see
# HOLDER_POINTS), so that the list's three 108-high rows stand across the window from just above the
# footer up into the panel's empty lower margin.
ITEM_POP_WINDOW = {"Widget_01": (65, 308, 620, 648)}
ITEM_POP_COMMANDS = (371, 127)

# A command row (750 x 108): its holder takes the 400-wide button in the middle of the row.
COMMAND_ROW_CELLS = {"Widget_01": (171, 0, 408, 108)}

# An icon cell (116 x 126, under one button over it all): the count figure (both its layers) along the
# bottom of the button's face, the caption line under its top edge, the pictures between them.
ICON_CELL_CELLS = {"Button_01": (0, 0, 116, 126), "BMFont_01_a": (0, 8, 116, 36),
                   "SysFont_01": (0, 86, 116, 36)}

# The encyclopedia page's frame (750 x 960, the footer over its lower 136): the information panel (612 x 312)
# and the model frame share the holder at the top, the text panel (612 x 360) has the holder under it; the
# unused holders and the entry number share the strip above the footer.
LIBRARY_DETAIL_CELLS = {"Widget_01": (65, 640, 620, 320), "Widget_02": (65, 276, 620, 368)}
# The plant page's text panel (612 x 360): its eight encyclopedia lines one to a row across it from the
# top, the harvest sentence under them and the fruit row's holder (a 566 x 108 list) along the bottom.
LIBRARY_LINE = 27
LIBRARY_PLANT_TEXT_CELLS = {
    **{"SysFont_%02d" % (k + 2): (0, 360 - 28 - LIBRARY_LINE * k, 612, 28) for k in range(8)},
    "SysFont_11": (0, 108, 612, 30), "Panel_02": (19, -4, 574, 120),
}

# The animal page's text panel (612 x 360): the same eight lines, then the magic line after the attribute
# and magic icons, the mana line, the level text and the next-level line, one to a row.
LIBRARY_ANIMAL_TEXT_CELLS = {
    **{"SysFont_%02d" % (k + 2): (0, 360 - 28 - LIBRARY_LINE * k, 612, 28) for k in range(8)},
    "Null_Icon_01": (0, 112, 40, 28), "Null_Icon_02": (40, 112, 40, 28), "SysFont_11": (80, 112, 532, 28),
    **{name: (0, 112 - LIBRARY_LINE * (k + 1), 612, 28) for k, name in enumerate(("SysFont_12", "SysFont_14",
                                                                                 "SysFont_13"))},
}

# The treasure popup's lower part (750 x 480): the content's name across its top, the rarity marks under
# it with the attribute icon at their left, the magic line and the two spare lines one to a row, the two
# buttons (240 x 72, hung by their lower left corner) in the middle of each half of the bottom band, the
# spare holders and pictures in the strip above them.
GET_CELLS = {"SysFont_01": (0, 404, 750, 60), "BMFont_01": (0, 360, 750, 44), "Image_01": (120, 356, 52, 52),
             "SysFont_02": (0, 308, 750, 44), "SysFont_03": (0, 264, 750, 44), "SysFont_04": (0, 220, 750, 44)}

# The continue offer's window (750 x 900), top to bottom: the title, the two lines of the defeat (or the
# gathered view's line and the stage's name), the gathered list's title, the gathered grid (566 x 196: five
# 98-wide cells a row, two rows in view) with the nothing-gathered line in its place (shown only with no
# grid), the warning that the gathered things are lost, then the buttons' holders (each button hung by its
# lower left corner): the two continues (184 x 72) side by side, the give-up under them, the gathered
# view's close button (240 x 72) where the give-up stands.
CONTINUE_CELLS = {"SysFont_01": (0, 816, 750, 60), "SysFont_02": (0, 768, 750, 44),
                  "SysFont_03": (0, 724, 750, 44), "SysFont_04": (0, 656, 750, 52),
                  "ScrollView_01": (88, 448, 574, 204), "SysFont_06": (92, 452, 566, 196),
                  "SysFont_05": (0, 392, 750, 44),
                  "Widget_02": (171, 232, 0, 0), "Widget_03": (395, 232, 0, 0), "Widget_01": (283, 112, 0, 0),
                  "Widget_04": (255, 112, 0, 0)}

# The bingo how-to (750 x 1334, its window over the whole screen): the page marker row (600 x 50) across
# the window over the close button that the frame hangs along its lower edge (tools/anim_fixtures), the
# page's picture and its five lines one to a row above.
HOW_TO_MARKER = (71, 120, 608, 58)

FIXED_CELLS = {
    "pop_19": ({"Widget_01": HOW_TO_MARKER}, (0, 182, 750, 1148)),
    "get_02": (GET_CELLS, (0, 112, 750, 100)),
    "pop_continue": (CONTINUE_CELLS, (0, 0, 0, 0)),
    "pop_temp_01": (ITEM_POP_WINDOW, (0, 0, 0, 0)),
    "frame_info_bottom_04": (LIBRARY_ANIMAL_TEXT_CELLS, (0, 0, 612, 31)),
    "command_03": (COMMAND_ROW_CELLS, (0, 0, 0, 0)),
    "icon_list_01": (ICON_CELL_CELLS, (0, 44, 116, 42)),
    # The life figure (both its layers) in the left half of the heart, clear of the in-dungeon header's
    # middle figure the heart is centred on.
    "ingame_heart_01": ({"BMFont_01_a": (0, 0, 100, 64)}, (0, 0, 0, 0)),
    "frame_07": (LIBRARY_DETAIL_CELLS, (0, 140, 750, 136)),
    "frame_info_bottom_05": (LIBRARY_PLANT_TEXT_CELLS, (0, 0, 19, 108)),
    "frame_info_bottom_02": (SLOT_CELLS, (0, 0, 0, 0)),
    "header_base_info": (HEADER_CELLS, (0, 0, 0, 0)),
    "frame_info_bottom_03": (DEPARTURE_CELLS, (0, 80, 612, DEPARTURE_SUPPORT - DEPARTURE_ROW - 80)),
    "frame_05": (SETTING_CELLS, (0, 0, 0, 0)),
    "list_03": (UNIT_CARD_CELLS, (0, 0, 0, 0)),
    "list_09": (FRIEND_ROW_CELLS, (0, 0, 0, 0)),
    "list_05_a": (SHOP_ROW_CELLS, (0, 0, 0, 0)),
    "list_04_a": (DIAMOND_ROW_CELLS, (0, 0, 0, 0)),
    "list_11": (BINGO_REWARD_ROW_CELLS, (0, 0, 0, 0)),
    "list_07": (MAIL_ROW_CELLS, (0, 0, 0, 0)),
    "frame_info_04": (_user_info_cells(), (0, 0, 0, 0)),
    "pop_05": (LIST_WINDOW_CELLS, (0, 184, 750, 736)),
    "pop_16": (PAGE_WINDOW_CELLS, (0, 0, 0, 0)),
    "frame_10": (USER_INFO_FRAME_CELLS, (0, 0, 0, 0)),
    "scene_title_info": (HEADLINE_CELLS, (0, 0, 0, 0)),
    "navi_window": (NAVI_CELLS, (0, 0, 0, 0)),
    "list_01": (FLOOR_ROW_CELLS, (0, 0, 0, 0)),
    "command_02": ({"Widget_01": (251, 14, 248, 80)}, (0, 0, 0, 0)),
    # Cells of holders lose the 4-pixel margin place() keeps, so the cells below reach 4 past the holder.
    "pop_07": ({"ScrollView_01": (65, 92) + tuple(d + 8 for d in SETTINGS_VIEW),
                "Widget_02": (251, 0, 248, SETTINGS_ROW)}, (0, 808, 750, 72)),
    "pop_17": ({"Widget_01": (65, 92, 620, SETTINGS_PANEL + 8), "Widget_02": (251, 0, 248, SETTINGS_ROW)},
               (0, 500, 750, 200)),
    "pop_info_05": ({"Widget_01": (-4, 1044 - 2 * SETTINGS_PANEL - 8, 620, 2 * SETTINGS_PANEL + 8),
                     "Widget_02": (360, 128, 248, SETTINGS_ROW), "SysFont_06": (360, 24, 248, SETTINGS_ROW)},
                    (0, 0, 360, 236)),
    "pop_info_03": (_settings_sound_cells(), (0, 0, 0, 0)),
    "pop_info_04": (_settings_account_cells(), (0, 0, 0, 0)),
    "frame_01": ({"Widget_01": (65, 0, 620, 312), "Widget_02": (0, 0, 64, 40), "Widget_03": (0, 110, 112, 112),
                  "Widget_04": (638, 110, 112, 112)}, (0, 316, 750, 58)),
    # The town clear window: its three lines stacked under the guide's speech window, which stands over the
    # window's upper part; the pictures, the friend limits and the buttons share the band below them.
    "pop_12": ({"SysFont_01": (65, 360, 620, 36), "SysFont_02": (65, 320, 620, 36),
                "SysFont_03": (65, 280, 620, 36)}, (0, 0, 750, 276)),
    "frame_info_01": _town_cells(TOWN_PLANT_LIST, True),
    "frame_info_02": _town_cells(TOWN_ANIMAL_LIST, False),
}


def lay_out_fixed(stem, children, width, height):
    cells, (rest_x, rest_y, rest_w, rest_h) = FIXED_CELLS[stem]
    # A button over the whole layout comes first, drawn and hit under the others.
    children = sorted(children, key=lambda node: cells.get(node.name) != (0, 0, width, height))
    out = {}
    for node in children:
        if node.name in cells:
            x, y, w, h = cells[node.name]
            out[node.name] = place(node, w, h, x, y)
    for desc in lay_out([node for node in children if node.name not in cells], rest_w, rest_h):
        desc["position"] = [desc["position"][0] + rest_x, desc["position"][1] + rest_y]
        out[desc["name"]] = desc
    return [out[node.name] for node in children]


# The dialog window: its title and four text lines stacked one to a row over a band of button holders,
# one set for each button count (BUTTON_SETS).
DIALOG = "pop_01"


def lay_out_dialog(children, width, height):
    lines = [node for node in children if node.type in SIZED_BY_TEXT]
    out = {}
    for node in children:
        if node.name in BUTTON_SETS:
            out[node.name] = holder_desc(node, BUTTON_SETS[node.name])
        elif node not in lines:
            raise GeneratorError("%s: no place for %s" % (DIALOG, node.name))
    row = (height - BAND_HEIGHT) // max(1, len(lines))
    for i, node in enumerate(lines):
        out[node.name] = place(node, width, row, 0, height - (i + 1) * row)
    return [out[node.name] for node in children]


# Layouts whose children fill the grid from the right: the first child takes the right-hand cell.
RIGHT_TO_LEFT = {"sort_event_01"}


def lay_out_right_to_left(children, width, height):
    laid = {desc["name"]: desc for desc in lay_out(list(reversed(children)), width, height)}
    return [laid[node.name] for node in children]


# Panels the game hangs a centred menu on (the page marker's arrows and markers): they stand at the
# centre of their layout with no size, so the menu centres on the layout.
POINT_PANELS = {("page_01", "Panel_02")}
# Holders that stand, with no size, on the point their layout's content hangs on. The result screen's
# avatar and party stand each at the middle of a quarter of their row (a figure's origin is its middle); its
# 400-wide button (hung by its lower left corner) at the middle of its row; the treasure popup's capsule
# at the middle of its layout.
RESULT_PARTY = {"Widget_%02d" % (k + 1): (94 + 187 * k, 48) for k in range(4)}
HOLDER_POINTS = {("pop_temp_01", "Widget_02"): ITEM_POP_COMMANDS,
                 ("get_02", "Widget_01"): (67, 24), ("get_02", "Widget_02"): (443, 24),
                 **{("res_06", name): point for name, point in RESULT_PARTY.items()},
                 ("res_07", "Widget_01"): (175, 72),
                 ("get_01", "Widget_01"): (375, 380),
                 # A capsule cell's capsule (its origin is its middle) at the cell's middle; the pause menu's
                 # command button (400 x 96, hung by its lower left corner) in the middle of its row.
                 ("icon_list_02", "Widget_01"): (70, 70), ("command_01", "Widget_01"): (175, 6)}


# Windows that a layout carries behind its children, as a picture over its whole box (a sprite frame of the
# package's cell sheets): the popups whose frame animations have none. The world's popups open on the
# shared frames temp_anime_01 and temp_anime_02 (the dialog, the sort chooser, the confirmation, the
# quantity chooser, the friend search, the settings, the trade and town clear windows, the bingo how-to and
# stamp popups, the command lists, the item detail), the list and page windows on temp_anime_05, the login
# bonus on temp_anime_06; the dungeon's pause menu and continue offer on temp_anime_02 and temp_anime_01;
# the guides' speech window (the navigator's, over the first defeat's continue offer among others); the list
# frame of screen 33 (frame_04 on temp_anime_02: the stage detail's floor list over the world map and the
# bingo card, the history, the town list).
# Each layout's box is sized to hold its rows (its holders' button screens included), so the window is too.
POPUP_WINDOW = "window/popup"
WINDOW_PICTURES = {stem: POPUP_WINDOW for stem in (
    "ingame_pause", "pop_continue", "pop_01", "pop_02", "pop_03_a", "pop_03_b", "pop_04_a", "pop_04_b",
    "pop_04_c", "pop_04_d", "pop_05", "pop_06_a", "pop_06_b", "pop_07", "pop_08", "pop_09", "pop_10", "pop_11",
    "pop_12", "pop_13", "pop_14", "pop_15", "pop_16", "pop_17", "pop_18_a", "pop_18_b", "pop_18_c", "pop_19",
    "pop_20", "pop_command", "pop_ikimono", "pop_sort", "pop_temp_01", "navi_window", "frame_04")}


# The confirmation's figure groups, each figure on one line with its icon. The two pairs (Panel_02 and
# Panel_03, side by side) read icon, figure before, arrow, figure after: the owner sets the icon (Image_01)
# and shows the arrow (Image_02), whose picture the layout carries. The third group (Panel_04, three icons
# with a figure each) stands its pairs in three columns. A figure of up to five digits (26 points a digit
# pair) keeps clear of its neighbours. The groups take the rows between the texts and the button band: the
# second panel's layout has a fourth text, so its groups are lower. x and sizes of the centred children.
FIGURE_ARROW = "window/arrow"
FIGURE_PAIR = {"Image_01": (40, [56, 56]), "BMFont_01": (126, None), "Image_02": (202, [48, 40]),
               "BMFont_02": (286, None)}
FIGURE_TRIPLE = {**{"Image_%02d" % (k + 1): (22 + 122 * k, [40, 40]) for k in range(3)},
                 **{"BMFont_%02d" % (k + 1): (80 + 122 * k, None) for k in range(3)}}
FIGURE_CELLS = {"Panel_02": FIGURE_PAIR, "Panel_03": FIGURE_PAIR, "Panel_04": FIGURE_TRIPLE}
FIGURE_PANELS = {"pop_03_a": {"Panel_02": (4, 226, 367, 126), "Panel_03": (379, 226, 367, 126),
                              "Panel_04": (4, 92, 367, 126)},
                 "pop_03_b": {"Panel_02": (4, 204, 367, 112), "Panel_03": (379, 204, 367, 112),
                              "Panel_04": (4, 92, 367, 112)}}


def line_up_figures(stem, children):
    for group in children:
        box = FIGURE_PANELS.get(stem, {}).get(group["name"])
        if box is None:
            continue
        x, y, width, height = box
        group["position"], group["size"] = [x, y], [width, height]
        cells = FIGURE_CELLS[group["name"]]
        for child in group["children"]:
            if child["name"] not in cells:
                raise GeneratorError("%s: no place for %s/%s" % (stem, group["name"], child["name"]))
            column, size = cells[child["name"]]
            child["position"] = [column, height // 2]
            if size is not None:
                child["size"] = list(size)
            if cells is FIGURE_PAIR and child["name"] == "Image_02":
                child["resource"], child["picture"] = "frame", FIGURE_ARROW


def add_window(stem, width, height, children):
    if stem in WINDOW_PICTURES:
        children.insert(0, {"type": "ImageView", "name": "Image_window", "position": [width // 2, height // 2],
                            "size": [width - 8, height - 8], "resource": "frame", "picture": WINDOW_PICTURES[stem]})


def centre_point_panels(stem, width, height, children):
    for child in children:
        if (stem, child["name"]) in POINT_PANELS:
            child["position"] = [width // 2, height // 2]
            child["size"] = [0, 0]
        elif (stem, child["name"]) in HOLDER_POINTS:
            child["position"] = list(HOLDER_POINTS[(stem, child["name"])])
            child["size"] = [0, 0]


# Captions a layout carries for the owners that write none: the generic button closes what it is on unless
# its owner names it otherwise (the settings popup's close button), its two other texts name the two ways a
# pager turns (the town detail's block arrows show one of them in place of the caption), the wide button of
# the list and page windows (diamond shop, item chooser, web page, bingo how-to and rewards) only ever closes
# its window, the list button of a popup's command list closes it (the item detail's second row), the small
# button decides (the costume choosers), the sound panel's button resets, the present box's button takes
# every present, the departure panel's no-support line says what its support button does, and the continue
# offer's nothing-gathered line (shown in the grid's place) says so.
DEFAULT_TEXTS = {("button_05_font", "SysFont_01"): "とじる", ("button_05_font", "SysFont_02"): "まえのブロック",
                 ("button_05_font", "SysFont_03"): "つぎのブロック", ("button_07_font", "SysFont_01"): "決定",
                 ("button_08_font", "SysFont_01"): "とじる", ("button_11", "SysFont_01"): "とじる",
                 ("button_15", "SysFont_01"): "リセット",
                 ("button_14", "SysFont_01"): "すべて受け取る", ("frame_info_bottom_03", "SysFont_07"): "サポートをえらぶ",
                 ("pop_continue", "SysFont_06"): "なにもあつめていません"}
# Texts an owner shows instead of the caption: they stand where the caption does, hidden until it does.
CAPTION_ALTERNATIVES = {"button_05_font": ("SysFont_02", "SysFont_03")}


def _value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return '"%s"' % value
    return "[%s]" % ", ".join(str(v) for v in value)


# A bitmap-font figure is drawn in two layers, two labels named NAME_a and NAME_b under one parent that the
# game fills with one string: the edge behind (a, dark, SHADOW_OFFSET down and right) and the face in front
# (b). Both stand in one cell. Layouts whose _a and _b labels show two different values are not layered.
SHADOW_COLOUR = [40, 24, 16]
SHADOW_OFFSET = (2, -2)
NOT_LAYERED = {"frame_info_bottom_03", "pop_info_02_b"}


def fold_layers(stem, node):
    """Takes every face layer out of the tree, onto its edge layer's node, so that the pair takes one cell."""
    if stem in NOT_LAYERED:
        return
    by_name = {child.name: child for child in node.children}
    for child in list(node.children):
        edge = by_name.get(child.name[:-1] + "a") if child.name.endswith("_b") else None
        if edge is not None and edge.type == child.type == "TextBMFont":
            edge.face = child
            node.children.remove(child)
    for child in node.children:
        fold_layers(stem, child)


def stack_layers(desc, node):
    """Puts each folded face back in front of its edge, at the edge's cell; the edge moves to its offset."""
    nodes = {child.name: child for child in node.children}
    out = []
    for child in desc.get("children", []):
        out.append(child)
        below = nodes.get(child["name"])
        if below is None:
            continue
        stack_layers(child, below)
        face = getattr(below, "face", None)
        if face is not None:
            out.append({"type": face.type, "name": face.name, "position": list(child["position"])})
            child["position"] = [child["position"][0] + SHADOW_OFFSET[0], child["position"][1] + SHADOW_OFFSET[1]]
            child["color"] = SHADOW_COLOUR
    if "children" in desc:
        desc["children"] = out


def render(file, width, height, panel, anchor=(0, 0)):
    stem = os.path.splitext(os.path.basename(file))[0]
    fold_layers(stem, panel)
    root = {"type": "Node", "name": stem, "size": [width, height]}
    if stem == DIALOG:
        laid = lay_out_dialog(panel.children, width, height)
    elif stem == BINGO_CARD:
        laid = lay_out_bingo_card(panel.children)
    elif stem in FIXED_CELLS:
        laid = lay_out_fixed(stem, panel.children, width, height)
    elif stem in RIGHT_TO_LEFT:
        laid = lay_out_right_to_left(panel.children, width, height)
    elif is_banded(stem, panel.children):
        laid = lay_out_banded(stem, panel.children, width, height, 1 if stem in BANDED_ALONE else 2)
    else:
        laid = lay_out(panel.children, width, height)
    laid = fit_list_views(stem, width, height, panel.children, laid)
    root_panel = {"type": "Panel", "name": "Panel_01", "position": [0, 0], "size": [width, height],
                  "children": laid}
    centre_point_panels(stem, width, height, root_panel["children"])
    line_up_figures(stem, root_panel["children"])
    add_window(stem, width, height, root_panel["children"])
    stack_layers(root_panel, panel)
    by_name = {child["name"]: child for child in root_panel["children"]}
    for name in CAPTION_ALTERNATIVES.get(stem, ()):
        by_name[name]["position"] = list(by_name["SysFont_01"]["position"])
        by_name[name]["visible"] = False
    for child in root_panel["children"]:
        if (stem, child["name"]) in DEFAULT_TEXTS:
            child["text"] = DEFAULT_TEXTS[(stem, child["name"])]
    if stem in BLOCKING_BACKGROUNDS:
        root_panel["touchEnabled"] = True
    placed = "" if list(anchor) == [0, 0] else ', "anchor": %s' % _value(list(anchor))
    out = ["{", '  "version": 1,', '  "root": {"type": "Node", "name": "%s", "size": %s%s, "children": ['
           % (root["name"], _value(root["size"]), placed)]
    write_node(root_panel, "    ", out)
    out += ["  ]}", "}"]
    return "\n".join(out) + "\n"


def build():
    try:
        trees = layout_trees()
        anchors = layout_anchors(layout_sizes())
    except (OSError, widget_paths.SourceError, GeneratorError) as error:
        raise generator_cli.GeneratorError(str(error))
    return {os.path.basename(file): render(file, width, height, panel, anchors.get(file, (0, 0)))
            for file, (width, height, panel) in trees.items()}


def main():
    # Files of layouts no row loads any more would otherwise linger.
    return generator_cli.run(__doc__, DEFAULT_OUTPUT, build, owned=["*.csb"])


if __name__ == "__main__":
    sys.exit(main())
