#!/usr/bin/env python3
"""Writes the dungeon magics' parameter files of the fixture package: assets/res/csv/magicEffect/.

One file per row of the master table dungeon_magic, named by its "effect_file" ("magic%02d.csv", magic
type 0 to 8, tools/master_fixture). Each file is a header line naming the columns the game reads, then one
line per step of the cast in file order: "id" is the step's kind (0 wait, 1 empty step, 2 guardian cast
pose, 3 guardian window, 4 effect, 5 block destruction, 6 sound, 7 buff or bind), "iValue1" to "iValue5"
and "fValue1", "fValue2" its numbers (fractions where the kind reads seconds or a buff's value). A "memo"
column says what the row does; the game ignores it.

Usage: python3 tools/magic_fixtures/generate.py [--output DIR] [--check]
DIR (default: assets/res/csv/magicEffect/) gets magic00.csv .. magic08.csv. With --check nothing is
written; the exit status is 1 when a committed file differs from the output.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generator_cli  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "res" / "csv" / "magicEffect"

COLUMNS = ["id", "iValue1", "iValue2", "iValue3", "iValue4", "iValue5", "fValue1", "fValue2", "memo"]
WAIT, EMPTY, CAST, WINDOW, EFFECT, DESTROY, SOUND, BUFF = range(8)
# Destruction kinds and avatar buff types the game knows.
FIRE, SNOWSTORM, TREE = 0, 3, 6
POWER_UP, LIGHT, BARRIER, LIFE_GUARD, GOLD_UP = 1, 2, 4, 5, 8
# Sound effect ids (rows of the sound table).
SOUND_FIRE, SOUND_POWER, SOUND_SNOW, SOUND_BARRIER, SOUND_LIFE, SOUND_TREE, SOUND_BIND, SOUND_GOLD = (
    43, 78, 80, 40, 85, 47, 83, 86)


def row(kind, i1=0, i2=0, i3=0, i4=0, i5=0, f1=0.0, f2=0.0, memo=""):
    return [kind, i1, i2, i3, i4, i5, f1, f2, memo]


def opening(magic, sound):
    """The window opens, the guardian casts with its sound and the magic's effect shows at the avatar."""
    return [row(WINDOW, 0, memo="open the window"), row(WAIT, f1=0.5, memo="the window opens"),
            row(CAST, memo="cast pose"), row(SOUND, sound, memo="cast sound"),
            row(EFFECT, magic, 2, memo="effect at the avatar")]


def closing():
    return [row(WAIT, f1=1.5, memo="the effect plays out"), row(WINDOW, 1, memo="close the window")]


def destroying(magic, kind, sound, damage):
    return opening(magic, sound) + [row(WAIT, f1=0.25, memo="the effect reaches the blocks"),
                                    row(DESTROY, kind, damage, memo="destroy around the avatar")] + closing()


def buffing(magic, sound, buff, value):
    return opening(magic, sound) + [row(BUFF, 0, buff, 0, f1=value, memo="buff the avatar")] + closing()


def magics():
    return [
        destroying(0, FIRE, SOUND_FIRE, 3),
        buffing(1, SOUND_POWER, POWER_UP, 2.0),
        buffing(2, SOUND_GOLD, LIGHT, 2.5),
        destroying(3, SNOWSTORM, SOUND_SNOW, 2),
        buffing(4, SOUND_BARRIER, BARRIER, 1.0),
        buffing(5, SOUND_LIFE, LIFE_GUARD, 1.5),
        destroying(6, TREE, SOUND_TREE, 1),
        opening(7, SOUND_BIND) + [row(BUFF, 1, memo="bind the ghosts in play")] + closing(),
        buffing(8, SOUND_GOLD, GOLD_UP, 2.0) + [row(EMPTY, memo="nothing more")],
    ]


def text(value):
    if isinstance(value, float):
        return ("%.2f" % value).rstrip("0").rstrip(".") if value != int(value) else "%d.0" % value
    return str(value)


def build():
    files = {}
    for m, rows in enumerate(magics()):
        for r in rows:
            if "," in r[-1]:
                raise generator_cli.GeneratorError("a memo holds a comma: %r" % r[-1])
        lines = [",".join(COLUMNS)] + [",".join(text(v) for v in r) for r in rows]
        files["magic%02d.csv" % m] = "\n".join(lines) + "\n"
    return files


if __name__ == "__main__":
    sys.exit(generator_cli.run(__doc__, OUT, build, owned=["magic*.csv"]))
