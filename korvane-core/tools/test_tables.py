#!/usr/bin/env python3
"""Checks what the generators do that the generated tables alone do not show:
what kind of change each folded entry is, and how a Unihan reading is
written as a toneless syllable.

Exits 77 (a skip for CTest) when the Unicode data files are not installed.
"""

import os
import sys
import unittest

import gen_fold_table
import gen_pinyin
import ucd

SKIP = 77
INPUTS = [ucd.UNICODE_DATA, ucd.DERIVED_AGE]


class FoldKinds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = ucd.UnicodeData(ucd.DEFAULT_UCD_DIR)
        age = ucd.read_age(ucd.DEFAULT_UCD_DIR)
        cls.table = [gen_fold_table.fold_of(cp, cls.data, age)
                     for cp in range(gen_fold_table.TABLE_SIZE)]

    def test_changed_entries_by_kind(self):
        kinds = {"lower-cased only": 0, "marks dropped": 0, "marks dropped and lower-cased": 0,
                 "singleton": 0, "singleton CJK compatibility ideograph": 0}
        for cp, folded in enumerate(self.table):
            if folded == cp:
                continue
            d = self.data.full_decomposition(cp)
            if d == (cp,):
                kinds["lower-cased only"] += 1
            elif len(d) == 1:
                kinds["singleton"] += 1
                if self.data.category[cp] == "Lo" and 0xF900 <= cp <= 0xFAFF:
                    kinds["singleton CJK compatibility ideograph"] += 1
            else:
                kinds["marks dropped"] += 1
                if folded != d[0]:
                    kinds["marks dropped and lower-cased"] += 1
        self.assertEqual(kinds, {"lower-cased only": 778, "marks dropped": 988,
                                 "marks dropped and lower-cased": 378, "singleton": 468,
                                 "singleton CJK compatibility ideograph": 453})

    def test_capitals_assigned_after_11_stay(self):
        later = [cp for cp, folded in enumerate(self.table)
                 if folded == cp and cp in self.data.lowercase]
        self.assertEqual(later, [0x2C2F, 0xA7BA, 0xA7BC, 0xA7BE, 0xA7C0, 0xA7C2, 0xA7C4, 0xA7C5,
                                 0xA7C6, 0xA7C7, 0xA7C9, 0xA7D0, 0xA7D6, 0xA7D8, 0xA7F5])


class TonelessSyllables(unittest.TestCase):
    def test_written_forms(self):
        cases = {
            "zhǎng": "zhang", "Chē": "che", "le": "le",
            "lǜ": "lv", "nǚ": "nv", "lüè": "lüe", "nüè": "nüe",  # ü as v, except before e
            "jú": "ju", "xué": "xue", "yuán": "yuan",
            "ń": "ń", "ň": "ń", "ǹ": "ń",  # syllabic n keeps a mark
            "ḿ": None, "m̀": None, "ńg": None, "hm": None, "hng": None, "ê̄": None,
            "dèn": None,  # not one of the written syllables
        }
        self.assertEqual({r: gen_pinyin.toneless(r) for r in cases}, cases)


if __name__ == "__main__":
    missing = [n for n in INPUTS if not os.path.isfile(os.path.join(ucd.DEFAULT_UCD_DIR, n))]
    if missing:
        print(f"skipped: Unicode data files not installed in {ucd.DEFAULT_UCD_DIR} "
              f"({', '.join(missing)}); install the unicode-data package")
        sys.exit(SKIP)
    unittest.main()
