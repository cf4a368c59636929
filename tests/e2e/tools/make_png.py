#!/usr/bin/env python3
"""Writes a PNG of one colour with a contrasting band: make_png.py WIDTH HEIGHT RRGGBB OUT."""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    width, height, colour, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rgb = bytes.fromhex(colour)
    band = bytes(255 - c for c in rgb)
    rows = []
    for y in range(height):
        pixel = band if height // 3 <= y < height // 3 + 12 else rgb
        rows.append(b"\x00" + pixel * width)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    with open(out, "wb") as handle:
        handle.write(data)


if __name__ == "__main__":
    main()
