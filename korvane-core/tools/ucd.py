"""Readers for the Unicode Character Database files the table generators use.

Only the Python standard library is used, so the generators run wherever
Python 3 does. Every reader takes the folder that holds the data files
(Debian's unicode-data package installs them in /usr/share/unicode).
"""

import argparse
import bz2
import os
import re
import sys

DEFAULT_UCD_DIR = "/usr/share/unicode"

# The data version the checked-in tables were made from. A generator refuses
# other versions: a silent change of data would change the tables.
UCD_VERSION = "15.0.0"

UNICODE_DATA = "UnicodeData.txt"
DERIVED_AGE = "DerivedAge.txt"
DERIVED_CORE_PROPERTIES = "DerivedCoreProperties.txt"
UNIHAN_READINGS = "Unihan_Readings.txt.bz2"
UNIHAN_OTHER_MAPPINGS = "Unihan_OtherMappings.txt.bz2"


def fail(message):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {message}")


def data_path(ucd_dir, name):
    path = os.path.join(ucd_dir, name)
    if not os.path.isfile(path):
        fail(f"missing data file {path} (install the unicode-data package)")
    return path


def _check_version(path, first_lines, pattern):
    """Fails unless one of `first_lines` matches `pattern` with UCD_VERSION."""
    for line in first_lines:
        m = re.search(pattern, line)
        if m:
            if m.group(1) != UCD_VERSION:
                fail(f"{path} is version {m.group(1)}, expected {UCD_VERSION}")
            return
    fail(f"{path} does not name its version")


def _head(path, count=12):
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as f:
        return [f.readline() for _ in range(count)]


class UnicodeData:
    """The fields of UnicodeData.txt that the generators need.

    UnicodeData.txt carries no version line of its own; it is checked through
    DerivedAge.txt of the same folder, which the callers read as well.
    """

    def __init__(self, ucd_dir):
        self.category = {}  # code point -> General_Category
        self.decomposition = {}  # code point -> canonical mapping (tuple)
        self.lowercase = {}  # code point -> simple lowercase mapping
        path = data_path(ucd_dir, UNICODE_DATA)
        range_start = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split(";")
                cp = int(fields[0], 16)
                name, category = fields[1], fields[2]
                if name.endswith(", First>"):
                    range_start = cp
                    continue
                if name.endswith(", Last>"):
                    for c in range(range_start, cp + 1):
                        self.category[c] = category
                    range_start = None
                    continue
                self.category[cp] = category
                mapping = fields[5]
                # Tagged mappings (<compat>, <font>, <wide>, ...) are
                # compatibility mappings, never canonical ones.
                if mapping and not mapping.startswith("<"):
                    self.decomposition[cp] = tuple(int(x, 16) for x in mapping.split())
                if fields[13]:
                    self.lowercase[cp] = int(fields[13], 16)

    # Hangul syllables decompose by arithmetic (Unicode Standard, section 3.12).
    S_BASE, L_BASE, V_BASE, T_BASE = 0xAC00, 0x1100, 0x1161, 0x11A7
    V_COUNT, T_COUNT, S_COUNT = 21, 28, 11172

    def full_decomposition(self, cp):
        """The canonical decomposition of `cp`, applied recursively (NFD)."""
        s = cp - self.S_BASE
        if 0 <= s < self.S_COUNT:
            parts = [self.L_BASE + s // (self.V_COUNT * self.T_COUNT),
                     self.V_BASE + (s % (self.V_COUNT * self.T_COUNT)) // self.T_COUNT]
            if s % self.T_COUNT:
                parts.append(self.T_BASE + s % self.T_COUNT)
            return tuple(parts)
        mapping = self.decomposition.get(cp)
        if mapping is None:
            return (cp,)
        result = ()
        for part in mapping:
            result += self.full_decomposition(part)
        return result


def _property_lines(path):
    """(code points, value) for every `start[..end] ; value` line of a UCD
    property file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            cps, value = (x.strip() for x in line.split(";")[:2])
            lo, _, hi = cps.partition("..")
            yield range(int(lo, 16), int(hi or lo, 16) + 1), value


def read_ranges(path, wanted):
    """{value: set of code points} for the values in `wanted` of a property file."""
    result = {value: set() for value in wanted}
    for cps, value in _property_lines(path):
        if value in result:
            result[value].update(cps)
    return result


def read_age(ucd_dir):
    """{code point: (major, minor)} of every assigned code point."""
    path = data_path(ucd_dir, DERIVED_AGE)
    _check_version(path, _head(path), r"DerivedAge-(\d+\.\d+\.\d+)\.txt")
    age = {}
    for cps, value in _property_lines(path):
        version = tuple(int(x) for x in value.split("."))
        age.update(dict.fromkeys(cps, version))
    return age


def read_core_properties(ucd_dir, wanted):
    path = data_path(ucd_dir, DERIVED_CORE_PROPERTIES)
    _check_version(path, _head(path), r"DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt")
    return read_ranges(path, wanted)


def read_unihan(ucd_dir, name, fields):
    """{field: {code point: value text}} for the given fields of the Unihan
    file `name` (UNIHAN_READINGS, UNIHAN_OTHER_MAPPINGS)."""
    path = data_path(ucd_dir, name)
    _check_version(path, _head(path), r"Unicode version: (\d+\.\d+\.\d+)")
    result = {field: {} for field in fields}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            if field in result:
                result[field][int(cp[2:], 16)] = value
    return result


def write_if_changed(path, text):
    """Writes `text` to `path` unless it already holds exactly that."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generator_main(doc, render):
    """The command line of a generator. `render(ucd_dir)` gives
    the text of --output, or {suffix: text} for --output and the files beside
    it that share its stem (".cpp" and ".hpp")."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--ucd-dir", default=DEFAULT_UCD_DIR)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    result = render(args.ucd_dir)
    if isinstance(result, str):
        write_if_changed(args.output, result)
        return
    stem = os.path.splitext(args.output)[0]
    for suffix, text in result.items():
        write_if_changed(stem + suffix, text)


def generated_header(script, inputs, comment_lines=(), local_inputs=()):
    """The opening comment of a generated C++ source: the script, the data
    files from the Unicode Character Database and their version, and any
    input kept beside the script."""
    lines = [
        f"// Generated by korvane-core/tools/{script}; do not edit.",
        f"// Inputs: {', '.join(inputs)}",
        f"// from the Unicode Character Database {UCD_VERSION}",
    ]
    if local_inputs:
        lines[-1] += ","
        lines.append(f"// and {', '.join('korvane-core/tools/' + n for n in local_inputs)}.")
    else:
        lines[-1] += "."
    lines += [f"// {line}" if line else "//" for line in comment_lines]
    return "\n".join(lines) + "\n"
