#!/usr/bin/env python3
"""Fails when a C++ file differs from the committed .clang-format, naming each file.

Walks the source folders (engine, platform, Classes, host, server, tests, bench, fuzz) and runs
clang-format --dry-run --Werror on every .h/.cpp. Fix a failure with: clang-format -i FILE
Usage: check_format.py [SOURCE_ROOT] [CLANG_FORMAT]
"""
import os
import shutil
import subprocess
import sys

FOLDERS = ["engine", "platform", "Classes", "host", "server", "tests", "bench", "fuzz"]
EXTENSIONS = (".h", ".cpp")
BATCH = 200


def sources(root):
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(base, name)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.getcwd())
    tool = sys.argv[2] if len(sys.argv) > 2 else shutil.which("clang-format")
    if not tool:
        print("check_format: clang-format not found (scripts/deps installs it)")
        return 1
    files = list(sources(root))
    if not files:
        print(f"check_format: no sources under {root}")
        return 1
    failed = []
    for start in range(0, len(files), BATCH):
        batch = files[start:start + BATCH]
        run = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + batch,
                             cwd=root, capture_output=True, text=True)
        if run.returncode != 0:
            for path in batch:
                if f"{path}:" in run.stderr:
                    failed.append(os.path.relpath(path, root))
            if not failed:
                print(run.stderr.strip())
                return 1
    for path in failed:
        print(f"check_format: {path} differs from .clang-format (clang-format -i {path})")
    print(f"check_format: {len(files)} files, {len(failed)} to format")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
