#!/usr/bin/env python3
"""Generates FOLD_TABLE (korvane-core/src/fuzzy/fold_table.cpp).

The fold of a code point c from U+0000 to U+FFFE, for case- and
accent-insensitive comparison:

1. d = the full canonical decomposition of c (NFD: canonical mappings applied
   recursively, Hangul syllables split into jamo; compatibility mappings are
   never used).
2. If d is not c itself and every code point of d after the first is a
   nonspacing mark (General_Category Mn), the base b is the first code point
   of d; this includes singleton decompositions. Otherwise b = c.
3. If b lies outside the Basic Multilingual Plane, the fold is c itself.
4. Otherwise the fold is the simple lowercase mapping of b, or b.

The table is that of Unicode 11.0. Decompositions and marks of assigned
characters never change between versions, so later data gives the same
table except for characters assigned after 11.0: they (the capitals with
lowercase mappings among them) stay identities.

Usage: gen_fold_table.py [--ucd-dir DIR] --output FILE
"""

import ucd

TABLE_VERSION = (11, 0)
TABLE_SIZE = 0xFFFF  # U+0000..U+FFFE; U+FFFF has no entry
PER_LINE = 8


def fold_of(cp, data, age):
    if age.get(cp, (99, 0)) > TABLE_VERSION:
        return cp  # unassigned, or assigned after the table's version
    d = data.full_decomposition(cp)
    base = cp
    if d != (cp,) and all(data.category.get(m) == "Mn" for m in d[1:]):
        base = d[0]
    if base > 0xFFFF:
        return cp
    folded = data.lowercase.get(base, base)
    if age.get(folded, (99, 0)) > TABLE_VERSION:
        return cp
    return folded


def build_table(ucd_dir):
    age = ucd.read_age(ucd_dir)
    data = ucd.UnicodeData(ucd_dir)
    return [fold_of(cp, data, age) for cp in range(TABLE_SIZE)]


def render(table):
    out = [ucd.generated_header("gen_fold_table.py", [ucd.UNICODE_DATA, ucd.DERIVED_AGE], [
        "The fold of every code point U+0000..U+FFFE as of Unicode 11.0: its",
        "canonical decomposition with nonspacing marks dropped, then its simple",
        "lowercase mapping. Each line starts with the code point in its comment.",
    ])]
    out.append('#include "fuzzy/fold.hpp"\n\nnamespace korvane {\n\n// clang-format off\n')
    out.append(f"const std::uint16_t FOLD_TABLE[0x{TABLE_SIZE:X}] = {{\n")
    for start in range(0, TABLE_SIZE, PER_LINE):
        row = ", ".join(f"0x{v:04X}" for v in table[start:start + PER_LINE])
        out.append(f"    /* {start:04X} */ {row},\n")
    out.append("};\n// clang-format on\n\n}  // namespace korvane\n")
    return "".join(out)


def main():
    ucd.generator_main(__doc__, lambda ucd_dir: render(build_table(ucd_dir)))


if __name__ == "__main__":
    main()
