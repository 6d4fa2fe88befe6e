#!/usr/bin/env python3
"""Regenerates every generated table into a scratch folder and compares it
with the checked-in source; fails on any difference.

Exits 77 (a skip for CTest) when the Unicode data files are not installed, so
a machine without the unicode-data package still builds and tests.

Usage: check_generated.py --out-dir DIR [--ucd-dir DIR]
"""

import argparse
import difflib
import os
import subprocess
import sys

import ucd

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(os.path.dirname(HERE), "src")
SKIP = 77

# (generator, checked-in outputs under src/ (the first is its --output), data files it reads)
GENERATED = [
    ("gen_fold_table.py", ["fuzzy/fold_table.cpp"], [ucd.UNICODE_DATA, ucd.DERIVED_AGE]),
    ("gen_case_data.py", ["fuzzy/case_table.cpp"],
     [ucd.DERIVED_CORE_PROPERTIES, ucd.DERIVED_AGE]),
    ("gen_pinyin.py", ["pinyin/pinyin_table.cpp", "pinyin/pinyin_table.hpp"],
     [ucd.UNIHAN_READINGS, ucd.UNIHAN_OTHER_MAPPINGS]),
]


def same_text(checked_in, fresh):
    """Whether the two files are equal; prints the start of a diff if not."""
    with open(fresh, encoding="utf-8") as f:
        new = f.readlines()
    with open(checked_in, encoding="utf-8") as f:
        old = f.readlines()
    name = os.path.relpath(checked_in, os.path.dirname(SOURCES))
    if new == old:
        print(f"{name}: up to date")
        return True
    print(f"{name}: differs from a fresh run of its generator:")
    diff = difflib.unified_diff(old, new, name, fresh)
    sys.stdout.writelines(line for _, line in zip(range(40), diff))
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd-dir", default=ucd.DEFAULT_UCD_DIR)
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()

    needed = sorted({name for _, _, inputs in GENERATED for name in inputs})
    missing = [n for n in needed if not os.path.isfile(os.path.join(args.ucd_dir, n))]
    if missing:
        print(f"skipped: Unicode data files not installed in {args.ucd_dir} "
              f"({', '.join(missing)}); install the unicode-data package to check the tables")
        return SKIP

    failed = False
    for script, outputs, _ in GENERATED:
        fresh = [os.path.join(args.out_dir, output) for output in outputs]
        for path in fresh:
            if os.path.exists(path):
                os.remove(path)
        subprocess.run([sys.executable, os.path.join(HERE, script), "--ucd-dir", args.ucd_dir,
                        "--output", fresh[0]], check=True)
        for output, path in zip(outputs, fresh):
            if not same_text(os.path.join(SOURCES, output), path):
                failed = True
                print(f"  (regenerate it with tools/{script})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
