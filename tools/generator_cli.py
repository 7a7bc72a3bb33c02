"""The command line every generator under tools/ shares.

    generate.py [--output DIR] [--check]

--output DIR   where the files go (default: their folder in the source tree, whatever the current folder)
--check        write nothing; compare with what DIR holds and exit 1 naming each file that differs, is
               missing or is left over
Any other argument is refused (exit 2).
"""
import argparse
import pathlib
import sys

sys.dont_write_bytecode = True  # the source tree stays clean


def run(description, default_output, build, owned=()):
    """Parses the command line, calls build() for {relative path: str or bytes} and writes or checks it.

    owned: glob patterns, relative to the output folder, of the files the generator alone makes there; a
    matching file it no longer makes is removed (or, with --check, reported).
    """
    parser = argparse.ArgumentParser(description=description.strip().splitlines()[0])
    parser.add_argument("--output", type=pathlib.Path, default=pathlib.Path(default_output),
                        help="folder to write into (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the folder's files instead of writing; exit 1 on a difference")
    args = parser.parse_args()
    try:
        files = build()
    except GeneratorError as error:
        sys.exit("%s: %s" % (pathlib.Path(sys.argv[0]).name, error))
    out = args.output.resolve()
    differs = []
    for relative, content in sorted(files.items()):
        data = content.encode("utf-8") if isinstance(content, str) else content
        path = out / relative
        current = path.read_bytes() if path.is_file() else None
        if current == data:
            continue
        if args.check:
            differs.append(relative + (" (missing)" if current is None else ""))
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    for pattern in owned:
        for path in sorted(out.glob(pattern)):
            relative = path.relative_to(out).as_posix()
            if not path.is_file() or relative in files:
                continue
            if args.check:
                differs.append(relative + " (no longer made)")
            else:
                path.unlink()
    if args.check:
        for relative in differs:
            print("out of date: %s" % (out / relative), file=sys.stderr)
        return 1 if differs else 0
    print("%d files under %s" % (len(files), out))
    return 0


class GeneratorError(Exception):
    """A generator's input is not what it needs; reported as one line, exit 1."""
