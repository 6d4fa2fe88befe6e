#!/usr/bin/env python3
"""Draws the program's icon (a white magnifier on a blue rounded square) at any size.

  make_icons.py packaging DIR   writes the packaging icons into DIR: 32x32.png, 128x128.png,
                                128x128@2x.png, icon.icns, icon.ico and icon.png (512 x 512,
                                the tray image's source)
  make_icons.py raw DIR         writes window.rgba (48 x 48) and tray.rgba (512 x 512): raw
                                RGBA, 4 bytes a pixel, rows top to bottom; the build embeds them

Only the standard library is used, so the build needs nothing beyond python3.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (25, 118, 210)
WHITE = (255, 255, 255)


def coverage(distance):
    """Anti-aliased coverage of a pixel whose centre lies `distance` inside an edge."""
    return max(0.0, min(1.0, distance + 0.5))


def draw(size):
    s = size / 64.0  # the design is laid out on a 64 x 64 grid
    out = bytearray()
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s
            # Rounded square, corner radius 12, 2 units of margin.
            qx = max(abs(px - 32) - 18, 0.0)
            qy = max(abs(py - 32) - 18, 0.0)
            box = 12 - math.hypot(qx, qy)
            a_box = coverage(box * s)
            # Lens ring centred at (28, 28), radii 10..15.
            r = math.hypot(px - 28, py - 28)
            ring = min(r - 10, 15 - r)
            # Handle: a thick segment from (38, 38) to (48, 48), half width 3.5.
            t = max(0.0, min(1.0, ((px - 38) + (py - 38)) / 20))
            hx, hy = 38 + 10 * t, 38 + 10 * t
            handle = 3.5 - math.hypot(px - hx, py - hy)
            a_white = coverage(max(ring, handle) * s) * a_box
            rgb = [round(BLUE[i] * (1 - a_white) + WHITE[i] * a_white) for i in range(3)]
            out += bytes(rgb) + bytes([round(255 * a_box)])
    return bytes(out)


def png(size, rgba):
    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO file whose entries are PNG images, in the order given."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


def icns(images):
    """An ICNS file of PNG entries (type code, PNG bytes)."""
    body = b"".join(kind + struct.pack(">I", len(blob) + 8) + blob for kind, blob in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    mode, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    if mode == "raw":
        (folder / "window.rgba").write_bytes(draw(48))
        (folder / "tray.rgba").write_bytes(draw(512))
        return
    pngs = {size: png(size, draw(size)) for size in (16, 32, 48, 128, 256, 512)}
    (folder / "32x32.png").write_bytes(pngs[32])
    (folder / "128x128.png").write_bytes(pngs[128])
    (folder / "128x128@2x.png").write_bytes(pngs[256])
    (folder / "icon.png").write_bytes(pngs[512])
    (folder / "icon.ico").write_bytes(ico([(s, pngs[s]) for s in (48, 32, 16, 256)]))
    (folder / "icon.icns").write_bytes(icns([(b"ic07", pngs[128]), (b"ic08", pngs[256]),
                                             (b"ic09", pngs[512])]))


if __name__ == "__main__":
    main()
