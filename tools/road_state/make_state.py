#!/usr/bin/env python3
"""Makes a road's start state by playing runs against the loopback game server over its wire form.

    make_state.py BIN_DIR FROM_DIR TO_DIR RECIPE [--device NAME] [--time SECONDS]

FROM_DIR is a kept state (road.sh --keep: accounts.json and devices/NAME/); TO_DIR gets a copy of it with
the recipe's runs played by the device's account, as the game sends them: StartQuest and GetQuestResult
with the floor's experience from the master tables and the capsules the run found, the town clear the
world map reports once a town's last floor is won. The server keeps its own rules (stamina, the capsule
rotation, the places of a town), so the state is one a player could reach. Recipes:

    full-town   plant capsules found on the first town's first floor until the town's 45 places are taken
                (the next plant found does not fit: the trade)
    towns       every floor of the thirteen towns won, each town's clear reported (the bingo stage opens)
    level-ten   the first town's third floor won again and again until the player is level 10
    drinks      treasure boxes found on the first town's first floor until a stamina drink and a
                continue drink are held (the treasure rotation gives them in turn)

Prints one line a command with its result code and a summary; exits 1 when the server refuses a run.
"""
import argparse
import json
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import time
import urllib.request
import zlib

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
API_PATH = "/tarvessa/api/"
RESULT_STAMINA_SHORT = 29
TOWNS = 13
TOWN_PLACES = 45
SEASONED_LEVEL = 10
STAMINA_RECOVERY = 1
RECOVERY_USE = 2
MAX_RUNS = 200  # a recipe that has not reached its state by then never will: the server keeps refusing
STAMINA_DRINK = 12
CONTINUE_DRINK = 13


class Wire:
    """The game's envelope: JSON padded and AES-128-ECB encrypted; the reply gzipped, then encrypted."""

    def __init__(self, port, key, app_version):
        self.url = "http://127.0.0.1:%d%s" % (port, API_PATH)
        self.key = key.encode()
        self.app_version = app_version
        self.session = None
        self.sent = []

    def _encrypt(self, plain):
        padder = padding.PKCS7(128).padder()
        data = padder.update(plain) + padder.finalize()
        cipher = Cipher(algorithms.AES(self.key), modes.ECB()).encryptor()
        return cipher.update(data) + cipher.finalize()

    def _decrypt(self, body):
        cipher = Cipher(algorithms.AES(self.key), modes.ECB()).decryptor()
        plain = cipher.update(body) + cipher.finalize()
        # The padding stays behind the gzip member, as the game reads it.
        return zlib.decompressobj(16 + zlib.MAX_WBITS).decompress(plain)

    def send(self, command, data=None):
        request = {"app_version": self.app_version}
        if data:
            request["data"] = data
        if self.session is not None:
            request["session_id"] = self.session
        body = self._encrypt(json.dumps(request, ensure_ascii=False).encode())
        http = urllib.request.Request(self.url + command, data=body, method="POST",
                                      headers={"Content-Type": "application/octet-stream",
                                               "User-Agent": "Tarvessa-mobile/%s (Android)" % self.app_version})
        with urllib.request.urlopen(http, timeout=30) as reply:
            text = self._decrypt(reply.read())
        answer = json.loads(text)
        code = answer.get("result_code", 0)
        self.sent.append((command, code))
        print("command %s result %d" % (command, code))
        return code, answer.get("result", {})


def device_token(state, device):
    """The account token the device keeps in its settings (the one the game logs in with)."""
    path = os.path.join(state, "devices", device, "UserDefault.plist")
    try:
        with open(path, "rb") as f:
            token = plistlib.load(f).get("token")
    except (OSError, plistlib.InvalidFileException) as error:
        raise SystemExit("make_state: no settings in %s: %s" % (path, error))
    if not isinstance(token, str) or not token:
        raise SystemExit("make_state: no account token in %s" % path)
    return token


class Player:
    def __init__(self, wire, master):
        self.wire = wire
        self.master = master
        self.stage_info = {}
        self.items = {}
        self.plants = []
        self.level = 0
        self.runs = 0

    def take(self, result):
        if "user_info" in result:
            self.level = result["user_info"].get("level", self.level)
        if "user_stage_info" in result:
            self.stage_info = result["user_stage_info"]
        if "user_item_info" in result:
            self.items = {row["item_id"]: row.get("num", row.get("count", 0)) for row in result["user_item_info"]}
        if "world_plant_info" in result:
            self.plants = result["world_plant_info"]

    def call(self, command, data=None, allowed=(0,)):
        code, result = self.wire.send(command, data)
        if code not in allowed:
            raise SystemExit("make_state: %s answered %d" % (command, code))
        if code == 0:
            self.take(result)
        return code

    def login(self, token):
        code, result = self.wire.send("Login", {"system_info": {"token": token}})
        session = result.get("info", {}).get("session_id")
        if code != 0 or not session:
            raise SystemExit("make_state: Login answered %d with no session" % code)
        self.wire.session = session
        self.take(result)
        self.call("GetItemList")

    def floor_exp(self, stage, floor):
        return self.master["stage_detail"][stage]["exp"][floor]

    def floors(self, stage):
        return self.master["stage_detail"][stage]["floor"]

    def refill(self):
        # Short of stamina: the header's recovery for diamonds, then the refill it paid for.
        self.call("UseStone", {"use_type": RECOVERY_USE})
        self.call("SendStaminaResult", {"recovery": STAMINA_RECOVERY, "type": 0})

    def run(self, stage, floor, treasure=(), plants=()):
        self.runs += 1
        if self.runs > MAX_RUNS:
            raise SystemExit("make_state: no state after %d runs" % MAX_RUNS)
        start = {"stage": stage, "floor": floor, "assistant_user_id": 0, "pattern_no": 0}
        if self.call("StartQuest", start, allowed=(0, RESULT_STAMINA_SHORT)) == RESULT_STAMINA_SHORT:
            self.refill()
            self.call("StartQuest", start)
        ids = lambda rares: ",".join(str(r) for r in rares)
        self.call("GetQuestResult", {"stage": stage, "floor": floor, "exp": self.floor_exp(stage, floor),
                                     "gold": 0, "stb": 0, "treasure_box": ids(treasure),
                                     "animal_capsule": "", "plant_capsule": ids(plants)})

    def cleared(self, stage, floor):
        clear_stage = self.stage_info.get("clear_stage", 0)
        clear_floor = self.stage_info.get("clear_floor", -1)
        return stage < clear_stage or (stage == clear_stage and floor <= clear_floor)


def full_town(player):
    town = lambda: sum(1 for row in player.plants if row.get("stage") == 1)
    player.call("GetUserWorld", {"town_id": 0})
    while town() < TOWN_PLACES:
        player.run(1, 0, plants=(1,))


def towns(player):
    for stage in range(1, TOWNS + 1):
        for floor in range(player.floors(stage)):
            if not player.cleared(stage, floor):
                player.run(stage, floor)
        player.call("SetTownClear", {"stage": stage})


def level_ten(player):
    # The first town's third floor replayed until level 10 (the first town's last floor not yet won).
    while player.level < SEASONED_LEVEL:
        player.run(1, 2)


def drinks(player):
    for item, rare in ((STAMINA_DRINK, 1), (CONTINUE_DRINK, 2)):
        while player.items.get(item, 0) < 1:
            player.run(1, 0, treasure=(rare,))


RECIPES = {"full-town": full_town, "towns": towns, "level-ten": level_ten, "drinks": drinks}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bin_dir")
    parser.add_argument("from_dir")
    parser.add_argument("to_dir")
    parser.add_argument("recipe", choices=sorted(RECIPES))
    parser.add_argument("--device", default="a")
    parser.add_argument("--time", default=os.environ.get("ROAD_TIME", "1800000000"))
    args = parser.parse_args()

    with open(os.path.join(ROOT, "config", "tarvessa.json"), encoding="utf-8") as f:
        config = json.load(f)
    master = {}
    for table in ("stage_detail",):
        with open(os.path.join(ROOT, "assets", "master", table + ".json"), encoding="utf-8") as f:
            master[table] = json.load(f)

    if os.path.exists(args.to_dir):
        shutil.rmtree(args.to_dir)
    shutil.copytree(args.from_dir, args.to_dir, symlinks=True)
    token = device_token(args.to_dir, args.device)
    port_file = os.path.join(args.to_dir, ".port")
    log = open(os.path.join(args.to_dir, ".server.log"), "w")
    server = subprocess.Popen(
        [os.path.join(args.bin_dir, "server", "tarvessa-server"), "--assets", os.path.join(ROOT, "assets"),
         "--config", os.path.join(ROOT, "config", "tarvessa.json"),
         "--accounts", os.path.join(args.to_dir, "accounts.json"), "--time", str(args.time),
         "--port-file", port_file], stdout=log, stderr=subprocess.STDOUT)
    try:
        for _ in range(400):
            if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
                break
            if server.poll() is not None:
                raise SystemExit("make_state: the server did not start")
            time.sleep(0.025)
        with open(port_file, encoding="utf-8") as f:
            port = int(f.read().strip())
        player = Player(Wire(port, config["gameServerKey"], config["appVersion"]), master)
        player.login(token)
        RECIPES[args.recipe](player)
    finally:
        # The server writes the accounts file whole as it stops.
        server.send_signal(signal.SIGTERM)
        status = server.wait(timeout=60)
        log.close()
        for leftover in (port_file, os.path.join(args.to_dir, ".server.log")):
            if os.path.exists(leftover):
                os.remove(leftover)
    if status != 0:
        raise SystemExit("make_state: the server stopped with %d" % status)
    runs = sum(1 for command, _ in player.wire.sent if command == "GetQuestResult")
    print("make_state: %s: %d commands, %d runs" % (args.recipe, len(player.wire.sent), runs))


if __name__ == "__main__":
    main()
