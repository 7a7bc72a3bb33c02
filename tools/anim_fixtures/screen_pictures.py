"""Pictures of the screens outside the dungeon for the animation catalogue: the button plates, the
header's bar and gauges, the footer's buttons, the title, the splash logo, the opening, the loading
covers and the world map's ground and towers. Flat shapes only (pictures.Canvas), the same bytes on
every run.

Parts stand at their animation's origin, so a picture meant to lie elsewhere is placed in a larger source
box around the origin (placed()): the renderer centres the source box on the part and draws the trimmed
picture where it lies in it.
"""
import re

from pictures import Canvas, shade

INK = (40, 28, 20, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def placed(canvas, cx, cy):
    """(canvas, source w, source h, x, y) putting the canvas's centre at (cx, cy) from the part, y up."""
    sw = 2 * (abs(int(cx)) + (canvas.width + 1) // 2)
    sh = 2 * (abs(int(cy)) + (canvas.height + 1) // 2)
    return canvas, sw, sh, sw // 2 + int(cx) - canvas.width // 2, sh // 2 - int(cy) - canvas.height // 2


def centred(canvas):
    return canvas, canvas.width, canvas.height, 0, 0


def rounded(canvas, x, y, w, h, r, colour):
    """A box with round corners of radius r."""
    canvas.rect(x + r, y, w - 2 * r, h, colour)
    canvas.rect(x, y + r, w, h - 2 * r, colour)
    for cx, cy in ((x + r, y + r), (x + w - r - 1, y + r), (x + r, y + h - r - 1), (x + w - r - 1, y + h - r - 1)):
        canvas.ellipse(cx + 0.5, cy + 0.5, r, r, colour)


# --- Block letters -------------------------------------------------------------------------------------
# 5 x 7 cells, "#" filled, for the few words drawn into pictures.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "G": [".###.", "#....", "#....", "#.###", "#...#", "#...#", ".###."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def word_width(text, unit):
    return len(text) * 6 * unit - unit


def word(canvas, text, x, y, unit, colour, edge=None):
    """The text in block letters, its top-left corner at (x, y), each cell unit pixels; a dark edge one
    unit down and right when edge is given."""
    for layer, (dx, dy, c) in enumerate(((unit, unit, edge), (0, 0, colour))):
        if c is None:
            continue
        for k, letter in enumerate(text):
            for row, line in enumerate(GLYPHS[letter]):
                for col, mark in enumerate(line):
                    if mark == "#":
                        canvas.rect(x + dx + (6 * k + col) * unit, y + dy + row * unit, unit, unit, c)


# --- Button plates -------------------------------------------------------------------------------------
# One plate per look of the "ui_button" cell map, drawn PLATE big; every button project scales its face
# to its own box (button_scales). The first five follow the caption colours of the button font table
# (select, decide, cancel, link, plain); cell 8 is the locked look.
PLATE = (96, 48)
PLATE_COLOURS = [(236, 160, 60), (90, 180, 70), (110, 130, 180), (60, 170, 240), (250, 236, 200),
                 (220, 90, 80), (170, 110, 210), (70, 190, 180), (120, 120, 120)]


def plate_colour(k):
    if k < len(PLATE_COLOURS):
        return PLATE_COLOURS[k]
    base = PLATE_COLOURS[k % 8]
    return shade(base, 0.8 if (k // 8) % 2 else 1.1)


def button_plate(k):
    w, h = PLATE
    fill = rgba(plate_colour(k))
    canvas = Canvas(w, h)
    rounded(canvas, 0, 0, w, h, 12, shade(fill, 0.45))
    rounded(canvas, 2, 2, w - 4, h - 4, 10, fill)
    rounded(canvas, 5, 4, w - 10, h // 2 - 4, 7, shade(fill, 1.18))
    canvas.rect(10, h - 9, w - 20, 3, shade(fill, 0.75))
    return canvas


def button_scales(layout_table):
    """Animation id -> (sx, sy) bringing the plate to the box the layout rows give that button."""
    scales = {}
    for anime, w, h in re.findall(r'\{\d+, \d+, StateAnime, (\d+), "[^"]*", -?\d+, -?\d+, "[^"]*", (\d+), (\d+),',
                                  layout_table):
        scales.setdefault(int(anime), (int(w) / PLATE[0], int(h) / PLATE[1]))
    return scales


# --- Header and gauges ---------------------------------------------------------------------------------
GAUGE = (224, 22)        # the bar inside the 232 x 56 gauge box, its figures under it
GAUGE_COLOURS = {"gauge_exp": (250, 200, 60), "gauge_stamina": (90, 200, 90), "gauge_mana": (80, 150, 240),
                 "gauge_dungeon": (170, 110, 240)}
GAUGE_TROUGH = "gauge_frame"


def gauge_bar(cell):
    """The filled bar from the part rightwards: the gauge part stands at the box's left end and is
    scaled by the percentage."""
    w, h = GAUGE
    canvas = Canvas(w, h)
    fill = rgba(GAUGE_COLOURS[cell])
    canvas.rect(0, 2, w, h - 4, fill)
    canvas.rect(0, 4, w, 5, shade(fill, 1.25))
    canvas.rect(0, h - 7, w, 3, shade(fill, 0.7))
    return placed(canvas, w // 2, 0)


def gauge_trough():
    w, h = GAUGE[0] + 8, GAUGE[1] + 8
    canvas = Canvas(w, h)
    rounded(canvas, 0, 0, w, h, 8, (30, 22, 16, 255))
    rounded(canvas, 3, 3, w - 6, h - 6, 6, (70, 58, 48, 255))
    return placed(canvas, 0, 0)


def header_bar():
    """The header's 750 x 128 band along the top edge; the header's origin is the screen's centre. The
    header's figures are drawn before the animation parts (their global z is lower), so the band between
    its rims lets them through."""
    canvas = Canvas(750, 128, (92, 60, 36, 110))
    canvas.rect(0, 0, 750, 8, (130, 90, 55, 255))
    canvas.rect(0, 64, 750, 2, (70, 44, 26, 160))
    canvas.rect(0, 120, 750, 8, (50, 32, 18, 255))
    rounded(canvas, 8, 12, 180, 44, 10, (60, 38, 22, 255))   # the name plate
    return placed(canvas, 0, 667 - 64)


def coin_icon():
    canvas = Canvas(26, 26)
    canvas.ellipse(13, 13, 13, 13, (150, 100, 20, 255))
    canvas.ellipse(13, 13, 10, 10, (250, 200, 60, 255))
    canvas.rect(11, 7, 4, 12, (200, 150, 40, 255))
    return centred(canvas)


def diamond_icon():
    canvas = Canvas(26, 26)
    canvas.polygon([(13, 0), (26, 10), (13, 26), (0, 10)], (40, 120, 200, 255))
    canvas.polygon([(13, 3), (22, 10), (13, 22), (4, 10)], (120, 220, 250, 255))
    canvas.rect(8, 9, 10, 2, (230, 250, 255, 255))
    return centred(canvas)


def headline_band():
    """The scene headline's 750 x 128 band under the header (its origin 112 under the screen's centre)."""
    canvas = Canvas(750, 128, (128, 92, 60, 255))
    canvas.rect(0, 0, 750, 4, (170, 130, 90, 255))
    canvas.rect(0, 124, 750, 4, (70, 46, 28, 255))
    canvas.rect(24, 64, 360, 3, (170, 130, 90, 255))  # the rule between the title and its line
    return placed(canvas, 0, 587)


# --- Footer --------------------------------------------------------------------------------------------
# The footer's origin lies 533 under the screen's bottom edge, its buttons (142 x 60) in the layout's grid.
FOOTER_SLOTS = [(-300, 635), (-150, 635), (0, 635), (150, 635), (300, 635), (-300, 567)]
FOOTER_COLOURS = [(230, 120, 60), (80, 170, 90), (70, 140, 220), (200, 90, 160), (220, 180, 60), (100, 170, 180)]


def emblem(canvas, k, cx, cy, colour):
    """Footer button k's sign: the guardian, the towns, the shop, the items, the friends, the menu."""
    if k == 0:
        canvas.ellipse(cx, cy, 16, 14, colour)
        canvas.ellipse(cx - 13, cy - 12, 6, 6, colour)
        canvas.ellipse(cx + 13, cy - 12, 6, 6, colour)
    elif k == 1:
        canvas.rect(cx - 14, cy - 2, 28, 18, colour)
        canvas.polygon([(cx - 19, cy - 2), (cx, cy - 19), (cx + 19, cy - 2)], colour)
    elif k == 2:
        canvas.rect(cx - 15, cy - 8, 30, 24, colour)
        canvas.frame(cx - 8, cy - 18, 16, 14, 3, colour)
    elif k == 3:
        canvas.rect(cx - 16, cy - 14, 32, 30, colour)
        canvas.rect(cx - 16, cy - 4, 32, 3, shade(colour, 1.6))
    elif k == 4:
        canvas.ellipse(cx - 9, cy - 6, 8, 8, colour)
        canvas.ellipse(cx + 9, cy - 6, 8, 8, colour)
        canvas.rect(cx - 20, cy + 5, 40, 12, colour)
    else:
        for dy in (-12, -2, 8):
            canvas.rect(cx - 16, cy + dy, 32, 5, colour)


def footer_bar():
    canvas = Canvas(750, 136, (70, 46, 30, 255))
    canvas.rect(0, 0, 750, 6, (120, 84, 52, 255))
    return placed(canvas, 0, 533 + 68)


def footer_button(cell):
    k = int(cell[len("footer_"):len("footer_") + 2]) - 1
    state = cell.rsplit("_", 1)[1]
    fill = rgba(FOOTER_COLOURS[k])
    if state == "lock":
        fill = (110, 104, 98, 255)
    canvas = Canvas(142, 60)
    rounded(canvas, 0, 0, 142, 60, 12, shade(fill, 0.45))
    rounded(canvas, 3, 3, 136, 54, 10, shade(fill, 1.2) if state == "on" else fill)
    emblem(canvas, k, 71, 30, shade(fill, 0.5))
    if state == "on":
        canvas.frame(0, 0, 142, 60, 3, (255, 240, 160, 255))
    return placed(canvas, *FOOTER_SLOTS[k])


# --- Title, splash, opening and loading ----------------------------------------------------------------
VIEW = (750, 1334)


def sky(canvas, top, bottom):
    for row in range(canvas.height):
        t = row / max(1, canvas.height - 1)
        canvas.rect(0, row, canvas.width, 1, tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))


def hills(canvas, y, colour, seed):
    """A row of round hills whose tops lie near y, filled down to the bottom."""
    canvas.rect(0, y + 40, canvas.width, canvas.height - y - 40, colour)
    for k in range(-1, canvas.width // 150 + 2):
        cx = k * 150 + (seed * 37 + k * 53) % 90
        canvas.ellipse(cx, y + 60, 130, 70 + (seed + k * 29) % 40, colour)


def tower(canvas, cx, base, w, h, colour):
    canvas.rect(cx - w // 2, base - h, w, h, colour)
    canvas.polygon([(cx - w // 2 - 10, base - h), (cx, base - h - w), (cx + w // 2 + 10, base - h)],
                   shade(colour, 0.7))
    for wy in range(base - h + 20, base - 20, 36):
        canvas.rect(cx - 6, wy, 12, 16, (250, 230, 150, 255))


def title_picture():
    """The title screen: sky, hills, a tower and the game's name over them (the version and the settings
    button are the layout's)."""
    canvas = Canvas(*VIEW)
    sky(canvas, (90, 150, 230), (200, 230, 250))
    hills(canvas, 900, (110, 170, 90, 255), 1)
    hills(canvas, 1040, (80, 140, 70, 255), 2)
    tower(canvas, 520, 1000, 70, 260, (170, 150, 130, 255))
    unit = 14
    name = "TARVESSA"
    x = (VIEW[0] - word_width(name, unit)) // 2
    # Over the version line, which the layout writes 334 under the top edge.
    rounded(canvas, x - 30, 140, word_width(name, unit) + 60, 7 * unit + 60, 24, (60, 40, 90, 200))
    word(canvas, name, x, 170, unit, (255, 220, 90, 255), (120, 60, 20, 255))
    return centred(canvas)


def logo_picture():
    """The splash logo, a plain emblem and name, for the sprite the splash centres on the screen."""
    canvas = Canvas(400, 240)
    canvas.ellipse(200, 80, 64, 64, (240, 240, 240, 255))
    canvas.ellipse(200, 80, 48, 48, (230, 120, 50, 255))
    canvas.polygon([(200, 42), (236, 104), (164, 104)], (250, 240, 220, 255))
    word(canvas, "TARVESSA", (400 - word_width("TARVESSA", 5)) // 2, 176, 5, (240, 240, 240, 255))
    return canvas


def opening_picture(scene):
    """The opening's scenes: 0 the far town at dawn, 1 the road to the tower."""
    canvas = Canvas(*VIEW)
    if scene == 0:
        sky(canvas, (40, 40, 90), (240, 160, 110))
    else:
        sky(canvas, (70, 130, 220), (220, 230, 240))
    hills(canvas, 820, (70, 110, 70, 255), 3)
    tower(canvas, 375, 860, 90, 380, (150, 130, 120, 255))
    hills(canvas, 980, (100, 150, 80, 255), 4)
    canvas.polygon([(330, 1334), (360, 1030), (390, 1030), (420, 1334)], (200, 170, 120, 255))  # the road
    return centred(canvas)


def loading_picture():
    """The loading cover: a plain ground under a dark sky and a row of dots that reads as waiting."""
    canvas = Canvas(*VIEW)
    sky(canvas, (24, 30, 60), (60, 70, 110))
    canvas.rect(0, 1000, 750, 334, (50, 44, 40, 255))
    for k in range(5):
        canvas.ellipse(255 + 60 * k, 1160, 14, 14, (230, 220, 180, 255 - 35 * k))
    unit = 6
    text = "LOADING"
    word(canvas, text, (750 - word_width(text, unit)) // 2, 1060, unit, (230, 220, 180, 255))
    return centred(canvas)


# --- World map -----------------------------------------------------------------------------------------
# The ground blocks (480 wide) stand 2643 under the screen's bottom edge; the towers stand on anchors 3125
# over them and the characters walk in front of them, nearer the screen's lower edge.
GROUND_TOP = 3183


def ground_block():
    """One block of the ground: grass over soil, down to the screen's lower edge."""
    canvas = Canvas(480, 700)
    canvas.rect(0, 0, 480, 700, (150, 110, 70, 255))
    canvas.rect(0, 0, 480, 36, (90, 170, 70, 255))
    canvas.rect(0, 36, 480, 8, (70, 130, 55, 255))
    for k in range(8):
        canvas.rect(30 + 60 * k, 120 + (k * 70) % 200, 18, 10, (120, 88, 56, 255))
    return placed(canvas, 0, GROUND_TOP - 350)


def tower_picture(k, building):
    """Town k's tower (k from 0): its roof colour by the town; a building tower has scaffolding."""
    roof = [(200, 80, 70), (70, 120, 200), (90, 160, 80), (210, 170, 60), (160, 90, 190), (220, 120, 50),
            (70, 170, 170)][k % 7]
    canvas = Canvas(160, 360)
    body = (190, 175, 150, 255) if not building else (160, 150, 140, 255)
    canvas.rect(40, 100, 80, 260, body)
    canvas.rect(40, 100, 8, 260, shade(body, 0.8))
    canvas.polygon([(28, 100), (80, 20), (132, 100)], rgba(roof))
    canvas.rect(68, 300, 24, 60, INK)
    for wy in (140, 200):
        canvas.rect(72, wy, 16, 24, (250, 230, 150, 255))
    if building:
        for x in (30, 126):
            canvas.rect(x, 60, 4, 300, (120, 80, 40, 255))
        for y in range(90, 360, 60):
            canvas.rect(30, y, 100, 4, (120, 80, 40, 255))
    return placed(canvas, 0, 180)


def signboard():
    """A town's signboard, standing on its anchor until the town's tower is built."""
    canvas = Canvas(150, 150)
    canvas.rect(68, 60, 14, 90, (110, 72, 40, 255))
    rounded(canvas, 0, 0, 150, 72, 10, (110, 72, 40, 255))
    rounded(canvas, 5, 5, 140, 62, 8, (190, 140, 84, 255))
    for y in (24, 44):
        canvas.rect(20, y, 110, 4, (140, 96, 56, 255))
    return placed(canvas, 0, 75)


def hole():
    """The hole at a town's tower that leads down into its dungeon."""
    canvas = Canvas(200, 70)
    canvas.ellipse(100, 35, 100, 35, (90, 60, 36, 255))
    canvas.ellipse(100, 38, 84, 26, (20, 12, 8, 255))
    return placed(canvas, 0, 0)


def hole_arrow():
    """The arrow pointing down at the hole."""
    canvas = Canvas(80, 110)
    canvas.rect(26, 0, 28, 60, (250, 220, 60, 255))
    canvas.polygon([(0, 56), (80, 56), (40, 110)], (250, 220, 60, 255))
    return placed(canvas, 0, 170)
