#!/usr/bin/env python3
"""Fails on a quoted #include that goes against the layers, naming the file and line.

engine -> platform -> game (Classes) -> host; server apart (it shares only the wire codec and the name rule). Inside the
game, the common services (frame and utilities, server client, data model, animation, screen framework,
platform sessions) never include a scene subsystem; only the composition roots see every scene.
Usage: check_layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

SERVICES = ["Classes/Util", "Classes/net", "Classes/data", "Classes/anime", "Classes/ui",
            "Classes/startup/platform",
            # A manager, not a scene: the player record's merge fills its first-action flags.
            "Classes/startup/TutorialManager.h", "Classes/startup/TutorialManager.cpp"]
SCENES = ["Classes/dungeon", "Classes/world", "Classes/startup", "Classes/social", "Classes/menus",
          "Classes/shop", "Classes/event"]
# The scene table and the launch sequence build every scene by design.
COMPOSITION_ROOTS = ["Classes/Util/SceneManager.cpp", "Classes/Util/GameApplication.cpp"]
WIRE_CODEC = ["Classes/net/BodyCipher.h", "Classes/net/GZipCodec.h"]
# The rule for texts that show nothing, which the server applies to names as the game does.
SHARED_WITH_SERVER = WIRE_CODEC + ["Classes/Util/VisibleText.h"]

# Source layer -> the layers it may include (a layer is a folder prefix; the longest prefix names it).
RULES = {
    "engine": ["engine"],
    "platform": ["engine", "platform"],
    **{s: ["engine", "platform"] + SERVICES for s in SERVICES},
    **{s: ["engine", "platform"] + SERVICES + SCENES for s in SCENES},
    "host": ["engine", "platform", "Classes", "host"],
    "server": ["server"] + SHARED_WITH_SERVER,
}
CHECKED = ["engine", "platform", "Classes", "host", "server"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path, layers):
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def resolve(root, including, name):
    """The included file relative to root, searched as the build's include paths are."""
    for base in (os.path.dirname(including), "", "Classes"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
    all_layers = list(RULES) + ["Classes"]
    faults = []
    for top in CHECKED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                source = layer_of(path, RULES)
                if source is None or path in COMPOSITION_ROOTS:
                    continue
                allowed = RULES[source]
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, path, match.group(1))
                        if target is None:
                            continue
                        if target in allowed or layer_of(target, allowed) is not None:
                            continue
                        faults.append(f"{path}:{number}: {source} may not include {target} "
                                      f"({layer_of(target, all_layers) or 'outside the layers'})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} include(s) against the layers (tools/house/check_layers.py)")
        return 1
    print("layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
