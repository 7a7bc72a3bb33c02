"""The server's record as a road's check (tests/e2e/NAME.check) reads it.

A check is run by road.sh as `python3 NAME.check BEFORE AFTER DUMPS`: the accounts file the run started
from, the one it ended with, and the folder of the run's scene dumps. It compares what moved in the record
with what the screens showed, and exits 1 naming each difference.
"""
import json
import os
import re
import sys


class Record:
    def __init__(self):
        if len(sys.argv) != 4:
            sys.exit("usage: %s BEFORE AFTER DUMPS" % sys.argv[0])
        self.before = self._accounts(sys.argv[1])
        self.after = self._accounts(sys.argv[2])
        self.dumps = sys.argv[3]
        self.faults = []

    @staticmethod
    def _accounts(path):
        with open(path, encoding="utf-8") as f:
            return {row["user_id"]: row for row in json.load(f)["accounts"]}

    def player(self, which):
        """The account of the road's player (the first one, device a's) before or after the run."""
        rows = self.before if which == "before" else self.after
        return rows[min(rows)] if rows else {}

    @staticmethod
    def item(row, item_id):
        return sum(count for held, count in row.get("items", []) if held == item_id)

    @staticmethod
    def town_plants(row, town):
        return sum(1 for plant in row.get("world_plants", []) if plant["stage"] == town)

    @staticmethod
    def stones(row):
        return row.get("free_stone", 0) + row.get("payment_stone", 0)

    def dump(self, number):
        """The text of the run's scene dump NN-*.txt."""
        prefix = "%02d-" % number
        for name in sorted(os.listdir(self.dumps)):
            if name.startswith(prefix) and name.endswith(".txt"):
                with open(os.path.join(self.dumps, name), encoding="utf-8") as f:
                    return f.read()
        self.faults.append("no scene dump %s*.txt" % prefix)
        return ""

    def last(self):
        """The number of the run's last scene dump."""
        numbers = [int(name[:2]) for name in os.listdir(self.dumps) if name[:2].isdigit() and name.endswith(".txt")]
        return max(numbers, default=0)

    @staticmethod
    def texts(dump, name):
        """Every text of the nodes of that name in a dump, in order."""
        return re.findall(r'"%s" tag=[^\n]* text="([^"]*)"' % re.escape(name), dump)

    def header(self, number):
        """The header's coins, diamonds and stamina ("now/max") in a dump (None for one not shown)."""
        dump = self.dump(number)
        at = dump.find('"header_base_info"')
        if at < 0:
            self.faults.append("dump %02d shows no header" % number)
            return None, None, None
        header = dump[at:]
        coins = self.texts(header, "BMFont_02")
        stones = self.texts(header, "BMFont_03")
        gauges = [text for text in self.texts(header, "BMFont_01_a") if re.fullmatch(r"\d+/\d+", text)]
        figure = lambda texts: int(texts[0].replace(",", "")) if texts and texts[0] else None
        return figure(coins), figure(stones), gauges[0] if gauges else None

    def expect(self, what, shown, held):
        if shown != held:
            self.faults.append("%s: %r, not %r" % (what, shown, held))

    def finish(self):
        for fault in self.faults:
            print("record: " + fault)
        sys.exit(1 if self.faults else 0)
