"""Reader of phone_widget_paths.txt, the source of the phone screens' widget path table.

Shared by the two generators: generate.py (the compiled-in table) and ../layout_fixtures/generate.py
(the layout files). The format is described at the top of the source file.
"""

import os
import re

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "phone_widget_paths.txt")

# Widget kinds by their word in the source, with the enumerator the game's code names them by.
KINDS = {
    "button": (0, "PartButton"),
    "loadingbar": (1, "PartLoadingBar"),
    "text": (2, "PartText"),
    "bmfont": (3, "PartBMFont"),
    "node": (4, "PartNode"),
    "image": (5, "PartImage"),
    "slider": (6, "PartSlider"),
}

MAX_PATH_NAMES = 3
_NAME = re.compile(r"^[A-Za-z0-9_]+$")
_NUMBERED = re.compile(r"^(.*_)(\d\d)$")
_FILE = re.compile(r"^csb/[A-Za-z0-9_]+\.csb$")


class SourceError(Exception):
    pass


class Fill:
    """One fill of a row: replaces its list, or (append) adds to its end."""

    def __init__(self, screen, row, file, append, line):
        self.screen = screen
        self.row = row
        self.file = file
        self.append = append
        self.line = line
        self.records = []  # (kind, [names]) in list order


class Table:
    def __init__(self):
        self.fills = []  # in fill order
        self.unlisted = []  # (screen, row, file) of layout rows without a list

    def layout_rows(self):
        """Every layout row the source names, (screen, row) -> (file, final widget list), rows ascending."""
        rows = {}
        for screen, row, file in self.unlisted:
            rows[(screen, row)] = (file, [])
        for fill in self.fills:
            if fill.append:
                rows[(fill.screen, fill.row)][1].extend(fill.records)
            else:
                rows[(fill.screen, fill.row)] = (fill.file, list(fill.records))
        return dict(sorted(rows.items()))


def _expand(token, where):
    if ".." not in token:
        if not _NAME.match(token):
            raise SourceError("%s: bad name %r" % (where, token))
        return [token]
    first, last = token.split("..", 1)
    a, b = _NUMBERED.match(first), _NUMBERED.match(last)
    if not a or not b or a.group(1) != b.group(1) or int(a.group(2)) >= int(b.group(2)):
        raise SourceError("%s: bad range %r" % (where, token))
    if not _NAME.match(first):
        raise SourceError("%s: bad name %r" % (where, first))
    return ["%s%02d" % (a.group(1), n) for n in range(int(a.group(2)), int(b.group(2)) + 1)]


def _row_line(words, where):
    if len(words) != 4:
        raise SourceError("%s: expected %s SCREEN ROW FILE" % (where, words[0]))
    try:
        screen, row = int(words[1]), int(words[2])
    except ValueError:
        raise SourceError("%s: screen and row must be numbers" % where)
    if not 0 <= screen <= 144 or row < 0:
        raise SourceError("%s: no phone screen %d row %d" % (where, screen, row))
    if not _FILE.match(words[3]):
        raise SourceError("%s: bad layout file %r" % (where, words[3]))
    return screen, row, words[3]


def read(path=SOURCE):
    table = Table()
    written = set()  # rows given a list or named as keeping none
    filled = {}  # (screen, row) -> file, for the rows given a list
    fill = None
    with open(path, encoding="utf-8") as source:
        for number, text in enumerate(source, 1):
            where = "%s:%d" % (os.path.basename(path), number)
            line = text.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] in ("fill", "append", "nolist"):
                screen, row, file = _row_line(words, where)
                key = (screen, row)
                if words[0] == "append":
                    if key not in filled:
                        raise SourceError("%s: append to screen %d row %d before its fill" % (where, screen, row))
                    if filled[key] != file:
                        raise SourceError("%s: screen %d row %d loads %s" % (where, screen, row, filled[key]))
                elif key in written:
                    raise SourceError("%s: screen %d row %d is given twice" % (where, screen, row))
                written.add(key)
                if words[0] == "nolist":
                    table.unlisted.append((screen, row, file))
                    fill = None
                else:
                    filled[key] = file
                    fill = Fill(screen, row, file, words[0] == "append", number)
                    table.fills.append(fill)
                continue
            if words[0] not in KINDS:
                raise SourceError("%s: unknown line %r" % (where, words[0]))
            if fill is None:
                raise SourceError("%s: a record outside a fill" % where)
            if len(words) < 3:
                raise SourceError("%s: expected KIND CHAIN NAME..." % where)
            chain = [] if words[1] == "-" else words[1].split("/")
            for name in chain:
                _expand(name, where)
            if chain and chain[0] != "Panel_01":
                raise SourceError("%s: a path begins with Panel_01" % where)
            for token in words[2:]:
                for name in _expand(token, where):
                    names = chain + [name]
                    if len(names) > MAX_PATH_NAMES or (not chain and name != "Panel_01"):
                        raise SourceError("%s: bad path %s" % (where, "/".join(names)))
                    fill.records.append((KINDS[words[0]][0], names))
    for fill in table.fills:
        if not fill.records:
            raise SourceError("line %d: fill of screen %d row %d has no record" % (fill.line, fill.screen, fill.row))
    return table
