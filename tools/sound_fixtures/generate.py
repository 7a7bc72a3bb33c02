#!/usr/bin/env python3
"""Writes the fixture package's sound files: one short silent file for every row of the game's sound tables.

The tables are read from Classes/Util/Kob_SoundManager.cpp (its effect rows and music rows), so every path the
sound manager preloads or plays exists under assets/res/audio/. Effects are 8-bit mono WAV files of 50 ms of
silence; music tracks are a single silent MPEG-1 Layer III frame. Files of the folders that no row names any
more are removed. Run from anywhere: python3 tools/sound_fixtures/generate.py [--output DIR] [--check]
"""
import pathlib
import re
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generator_cli  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = ROOT / "Classes/Util/Kob_SoundManager.cpp"
AUDIO = ROOT / "assets/res/audio"


def table(text, name):
    """The quoted file names of one table of the source, in order."""
    match = re.search(name + r"\[[^\]]*\]\s*=\s*\{(.*?)\n\};", text, re.S)
    if not match:
        raise generator_cli.GeneratorError(f"no table {name} in {SOURCE}")
    return re.findall(r'"([^"]+)"', match.group(1))


def silent_wav():
    rate, samples = 8000, 400
    data = bytes([0x80]) * samples
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    return header + fmt + b"data" + struct.pack("<I", len(data)) + data


def silent_mp3():
    # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono, no CRC: a 417-byte frame whose side information is all
    # zeros, so it decodes to silence.
    return bytes([0xFF, 0xFB, 0x90, 0xC4]) + bytes(413)


def build():
    text = SOURCE.read_text(encoding="utf-8")
    effects = table(text, "kEffects")
    music = table(text, "kMusic")
    if len(effects) != 105 or len(music) != 9:
        raise generator_cli.GeneratorError(
            f"expected 105 effects and 9 tracks, read {len(effects)} and {len(music)}")
    files = {f"se/{name}": silent_wav() for name in effects}
    files.update({f"bgm/{name}": silent_mp3() for name in music})
    return files


def main():
    return generator_cli.run(__doc__, AUDIO, build, owned=["se/*", "bgm/*"])


if __name__ == "__main__":
    sys.exit(main())
