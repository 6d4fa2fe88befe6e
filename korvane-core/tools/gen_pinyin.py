#!/usr/bin/env python3
"""Generates the pinyin map (korvane-core/src/pinyin/pinyin_table.cpp and .hpp).

Which characters have an entry, within U+39DF..U+F9E7 (the key range):
every character of the Table of General Standard Chinese Characters
(kTGHZ2013), every character of GB 2312 (kGB0) that has a Mandarin
reading, every head character of the Xiandai Hanyu Cidian (kXHC1983
entries whose location ends in 0; other final digits mark a traditional or
variant form given in brackets), and the characters of
pinyin_overrides.txt, less the ones it marks as having none.

A character's readings, in stored order: its kMandarin readings (the
mainland one, the most common, first), then those of the most modern
dictionary that lists it: kTGHZ2013, else kXHC1983, else kHanyuPinyin.
Each is made toneless and lower case; ü is written v in "lv" and "nv", kept
in "lüe" and "nüe", and u after j, q, x and y; the syllabic n of 嗯 is
written "ń". A reading outside the syllable list (m, n, ng, hm, hng, ê,
den, ...) is dropped, and so is a repeated one. pinyin_overrides.txt
replaces the readings of the characters it lists.

The generator stops with an error if a result breaks a property the lookup
relies on: keys in the key range with U+39DF lowest and U+F9E7 highest,
syllables from the list, no repeated reading, 16-bit offsets, every
kTGHZ2013 character and every GB 2312 character with a Mandarin reading in
the key range present.

Usage: gen_pinyin.py [--ucd-dir DIR] --output .../pinyin_table.cpp
"""

import os
import unicodedata

import ucd

FIRST_KEY, LAST_KEY = 0x39DF, 0xF9E7
OVERRIDES = "pinyin_overrides.txt"
SOURCES = ("kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin")
PER_LINE = 8

# The written forms a reading may take; the empty reading is allowed only as
# the one reading of a key.
SYLLABLES = frozenset("""
a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu
ca cai can cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong
chou chu chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai
dan dang dao de dei deng di dia dian diao die ding diu dong dou du duan dui dun
duo e ei en er fa fan fang fei fen feng fiao fo fou fu ga gai gan gang gao ge gei
gen geng gong gou gu gua guai guan guang gui gun guo ha hai han hang hao he hei
hen heng hong hou hu hua huai huan huang hui hun huo ji jia jian jiang jiao jie
jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke kei ken keng kong kou ku
kua kuai kuan kuang kui kun kuo la lai lan lang lao le lei leng li lia lian liang
liao lie lin ling liu long lou lu luan lun luo lv lüe ma mai man mang mao me mei
men meng mi mian miao mie min ming miu mo mou mu na nai nan nang nao ne nei nen
neng ni nian niang niao nie nin ning niu nong nou nu nuan nuo nv nüe o ou pa pai
pan pang pao pei pen peng pi pian piao pie pin ping po pou pu qi qia qian qiang
qiao qie qin qing qiong qiu qu quan que qun ran rang rao re ren reng ri rong rou
ru ruan rui run ruo sa sai san sang sao se sen seng sha shai shan shang shao she
shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su
suan sui sun suo ta tai tan tang tao te tei teng ti tian tiao tie ting tong tou tu
tuan tui tun tuo wa wai wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin
xing xiong xiu xu xuan xue xun ya yan yang yao ye yi yin ying yo yong you yu yuan
yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhen
zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu
zuan zui zun zuo ń
""".split())

TONE_MARKS = "\u0300\u0301\u0304\u030C"  # grave, acute, macron, caron


def toneless(reading):
    """The written form of one Unihan reading, or None when it is not one of
    the syllables."""
    nfd = unicodedata.normalize("NFD", reading.lower())
    if len(nfd) > 1 and nfd[0] == "n" and all(m in TONE_MARKS for m in nfd[1:]):
        return "ń"  # syllabic n: the mark keeps it apart from the letter n
    s = unicodedata.normalize("NFC", "".join(ch for ch in nfd if ch not in TONE_MARKS))
    if s in ("lü", "nü"):
        s = s[0] + "v"
    elif s[:1] in ("j", "q", "x", "y"):
        s = s.replace("ü", "u")
    return s if s in SYLLABLES else None


def source_readings(field, value):
    """The readings of one Unihan field value, in the order it gives them."""
    if field == "kMandarin":
        return value.split()
    # "location:reading[,reading...]" items separated by blanks.
    return [r for item in value.split() for r in item.split(":", 1)[1].split(",")]


def is_xhc_head(value):
    return any(loc.endswith("0") for item in value.split() for loc in item.split(":")[0].split(","))


def read_overrides(path):
    """{code point: list of readings, or None for no entry}."""
    overrides = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"{path}:{number}"
            if len(fields) < 3 or not fields[0].startswith("U+"):
                ucd.fail(f"{where}: expected 'U+XXXX <character> <readings>'")
            cp = int(fields[0][2:], 16)
            if fields[1] != chr(cp):
                ucd.fail(f"{where}: {fields[1]!r} is not {fields[0]}")
            if cp in overrides:
                ucd.fail(f"{where}: {fields[0]} listed twice")
            if fields[2:] == ["-"]:
                overrides[cp] = None
            else:
                overrides[cp] = ["" if r == '""' else r for r in fields[2:]]
    return overrides


def build_map(ucd_dir, overrides):
    unihan = ucd.read_unihan(ucd_dir, ucd.UNIHAN_READINGS, SOURCES)
    gb2312 = ucd.read_unihan(ucd_dir, ucd.UNIHAN_OTHER_MAPPINGS, ["kGB0"])["kGB0"]
    in_range = lambda cp: FIRST_KEY <= cp <= LAST_KEY
    general_standard = {cp for cp in unihan["kTGHZ2013"] if in_range(cp)}
    common = {cp for cp in gb2312 if in_range(cp) and cp in unihan["kMandarin"]}
    keys = general_standard | common
    keys |= {cp for cp, v in unihan["kXHC1983"].items() if in_range(cp) and is_xhc_head(v)}
    keys |= set(overrides)

    readings = {}
    for cp in sorted(keys):
        if cp in overrides:
            if overrides[cp] is not None:
                readings[cp] = overrides[cp]
            continue
        found = source_readings("kMandarin", unihan["kMandarin"].get(cp, ""))
        for field in SOURCES[1:]:
            if cp in unihan[field]:
                found += source_readings(field, unihan[field][cp])
                break
        written = []
        for r in found:
            s = toneless(r)
            if s is not None and s not in written:
                written.append(s)
        if written:
            readings[cp] = written
    check(readings, {"General Standard": general_standard, "GB 2312": common})
    return readings


def check(readings, required):
    for cp, rs in readings.items():
        name = f"U+{cp:04X} {chr(cp)}"
        if not FIRST_KEY <= cp <= LAST_KEY:
            ucd.fail(f"{name} lies outside the key range")
        if len(set(rs)) != len(rs):
            ucd.fail(f"{name} lists a reading twice: {rs}")
        for r in rs:
            if r not in SYLLABLES and not (r == "" and len(rs) == 1):
                ucd.fail(f"{name}: {r!r} is not one of the written syllables")
    if min(readings) != FIRST_KEY or max(readings) != LAST_KEY:
        ucd.fail(f"keys must run from U+{FIRST_KEY:04X} to U+{LAST_KEY:04X}")
    for name, characters in required.items():
        missing = sorted(characters - set(readings))
        if missing:
            ucd.fail(f"{name} characters without readings: "
                     + " ".join(f"U+{cp:04X}" for cp in missing))
    if sum(map(len, readings.values())) > 0xFFFF:
        ucd.fail("too many readings for 16-bit offsets")


# Names of the views of the syllables that are not plain ASCII words.
SPECIAL_NAMES = {"lüe": "lve", "nüe": "nve", "ń": "n_acute", "": "empty"}

# The C++ keywords a syllable could spell; such a name takes a trailing "_".
CPP_KEYWORDS = frozenset("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq
""".split())


def syllable_name(s):
    name = SPECIAL_NAMES.get(s, s)
    return name + "_" if name in CPP_KEYWORDS else name


def render(readings):
    inputs = [ucd.UNIHAN_READINGS, ucd.UNIHAN_OTHER_MAPPINGS]
    about = [
        "The toneless pinyin readings of the Han characters U+39DF..U+F9E7: the",
        "readings of all characters back to back in code point order, and a table",
        "over the key range that gives each character's (offset, count) in them.",
        "",
        "Each reading is a view of one shared string that holds every distinct",
        "syllable once, given with its length, so that the compiler evaluates no",
        "string length and keeps no literal per reading: the table compiles in",
        "seconds and is constant-initialized.",
    ]
    header = ucd.generated_header("gen_pinyin.py", inputs, about, [OVERRIDES])
    string_count = sum(map(len, readings.values()))

    sizes = ["The sizes of the pinyin tables of pinyin_table.cpp."]
    hpp = [ucd.generated_header("gen_pinyin.py", inputs, sizes, [OVERRIDES]),
           "#pragma once\n\n#include <cstddef>\n\nnamespace korvane {\n\n"]
    hpp.append(f"inline constexpr std::size_t PINYIN_SYLLABLE_COUNT = {string_count};\n")
    hpp.append(f"inline constexpr std::size_t PINYIN_KEY_COUNT = {len(readings)};\n")
    hpp.append("\n}  // namespace korvane\n")

    distinct = sorted({r for rs in readings.values() for r in rs})
    names = [syllable_name(r) for r in distinct]
    if len(set(names)) != len(names) or any(not n.isascii() or not n.isidentifier() for n in names):
        ucd.fail(f"syllable names must be distinct ASCII identifiers: {names}")

    cpp = [header, '#include "pinyin/pinyin.hpp"\n\nnamespace korvane {\n\n// clang-format off\n']
    cpp.append("namespace {\n\n")
    cpp.append("constexpr char LETTERS[] =\n")
    at = {}
    offset = 0
    line = []
    for r in distinct:
        at[r] = offset
        offset += len(r.encode("utf-8"))
        if r:
            line.append(r)
        if len(line) == PER_LINE * 2 or (r == distinct[-1] and line):
            cpp.append('    "' + "".join(line) + '"\n')
            line = []
    cpp.append("    ;\n\n")
    for r, name in zip(distinct, names):
        size = len(r.encode("utf-8"))
        cpp.append(f"constexpr std::string_view {name}{{LETTERS + {at[r]}, {size}}};"
                   f"{'  // ' + (r or 'the empty reading') if name != r else ''}\n")
    cpp.append("\n}  // namespace\n\n")

    cpp.append("const std::string_view PINYIN_SYLLABLES[PINYIN_SYLLABLE_COUNT] = {\n")
    entries = {}
    offset = 0
    for cp, rs in sorted(readings.items()):
        entries[cp] = (offset, len(rs))
        offset += len(rs)
        cpp.append(f"    /* {cp:04X} {chr(cp)} */ {', '.join(syllable_name(r) for r in rs)},\n")
    cpp.append("};\n\n")
    cpp.append("const PinyinEntry PINYIN_MAP[PINYIN_LAST_KEY - PINYIN_FIRST_KEY + 1] = {\n")
    for start in range(FIRST_KEY, LAST_KEY + 1, PER_LINE):
        row = []
        for cp in range(start, min(start + PER_LINE, LAST_KEY + 1)):
            row.append("{%d, %d}" % entries[cp] if cp in entries else "{}")
        cpp.append(f"    /* {start:04X} */ {', '.join(row)},\n")
    cpp.append("};\n// clang-format on\n\n}  // namespace korvane\n")
    return {".cpp": "".join(cpp), ".hpp": "".join(hpp)}


def main():
    overrides = read_overrides(os.path.join(os.path.dirname(os.path.abspath(__file__)), OVERRIDES))
    ucd.generator_main(__doc__, lambda ucd_dir: render(build_map(ucd_dir, overrides)))


if __name__ == "__main__":
    main()
