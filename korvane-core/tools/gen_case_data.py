#!/usr/bin/env python3
"""Generates the Uppercase and Lowercase tables (korvane-core/src/fuzzy/case_table.cpp).

Word starts are decided by the Uppercase and Lowercase properties as of
Unicode 14.0, while the data at hand is 15.0. Two things differ:

- characters assigned after 14.0 (DerivedAge) are neither upper- nor
  lower-case;
- five older code points gained Lowercase only in 15.0 (added to
  Other_Lowercase): U+10FC, U+A7F2, U+A7F3, U+A7F4 and U+AB69. They are not
  lower-case here.

Below U+0080 the answer is the ASCII rule: 'A'..'Z' upper-case, 'a'..'z'
lower-case (the same answer as the properties give).

Each property is stored as a two-level bitmap: an index by the high bits of
the code point (c >> 8) into a pool of 256-bit blocks shared by both
properties, so a test is two loads and a shift.

Usage: gen_case_data.py [--ucd-dir DIR] --output FILE
"""

import ucd

TABLE_VERSION = (14, 0)
GAINED_LOWERCASE_IN_15 = (0x10FC, 0xA7F2, 0xA7F3, 0xA7F4, 0xAB69)
CODE_POINTS = 0x110000
BLOCK_BITS = 256
WORDS = BLOCK_BITS // 64


def build_sets(ucd_dir):
    age = ucd.read_age(ucd_dir)
    props = ucd.read_core_properties(ucd_dir, ("Uppercase", "Lowercase"))
    upper = {cp for cp in props["Uppercase"] if cp >= 0x80 and age[cp] <= TABLE_VERSION}
    lower = {cp for cp in props["Lowercase"] if cp >= 0x80 and age[cp] <= TABLE_VERSION}
    for cp in GAINED_LOWERCASE_IN_15:
        if cp not in lower:
            ucd.fail(f"U+{cp:04X} is expected to be Lowercase in {ucd.UCD_VERSION}")
        lower.discard(cp)
    upper.update(range(ord("A"), ord("Z") + 1))
    lower.update(range(ord("a"), ord("z") + 1))
    return upper, lower


def blocks_of(members):
    """The bitmap of `members` as one tuple of 64-bit words per 256 code points."""
    words = [0] * (CODE_POINTS // 64)
    for cp in members:
        words[cp // 64] |= 1 << (cp % 64)
    return [tuple(words[i:i + WORDS]) for i in range(0, len(words), WORDS)]


def render(upper, lower):
    pool = [(0,) * WORDS]
    where = {pool[0]: 0}
    indexes = []
    for members in (upper, lower):
        index = []
        for block in blocks_of(members):
            if block not in where:
                where[block] = len(pool)
                pool.append(block)
            index.append(where[block])
        indexes.append(index)
    if len(pool) > 256:
        ucd.fail("more than 256 distinct blocks; widen the index type")

    out = [ucd.generated_header(
        "gen_case_data.py", [ucd.DERIVED_CORE_PROPERTIES, ucd.DERIVED_AGE], [
            "The Uppercase and Lowercase properties as of Unicode 14.0: characters",
            "assigned after 14.0 are neither, and U+10FC, U+A7F2, U+A7F3, U+A7F4 and",
            "U+AB69 (Lowercase only since 15.0) are not lower-case.",
        ])]
    out.append('#include "fuzzy/case_table.hpp"\n\n')
    out.append("namespace korvane::case_table {\n\n// clang-format off\n")
    out.append(f"const std::uint64_t BLOCKS[{len(pool)}][BLOCK_WORDS] = {{\n")
    for block in pool:
        out.append("    {" + ", ".join(f"0x{w:016X}" for w in block) + "},\n")
    out.append("};\n")
    for name, index in zip(("UPPERCASE_INDEX", "LOWERCASE_INDEX"), indexes):
        out.append(f"\nconst std::uint8_t {name}[BLOCK_COUNT] = {{\n")
        for start in range(0, len(index), 24):
            out.append("    " + ", ".join(str(i) for i in index[start:start + 24]) + ",\n")
        out.append("};\n")
    out.append("// clang-format on\n\n}  // namespace korvane::case_table\n")
    return "".join(out)


def main():
    ucd.generator_main(__doc__, lambda ucd_dir: render(*build_sets(ucd_dir)))


if __name__ == "__main__":
    main()
