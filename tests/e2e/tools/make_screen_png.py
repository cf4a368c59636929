#!/usr/bin/env python3
"""Writes a screenshot-like PNG: a light page of dark "text" lines that differ per seed.
make_screen_png.py WIDTH HEIGHT SEED OUT"""
import random
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    width, height, seed, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rng = random.Random(seed)
    paper, ink = b"\xf4\xf4\xf0", b"\x20\x24\x30"
    rows = []
    line = None
    for y in range(height):
        if y % 22 == 0:
            # A new line of "words": runs of ink and gaps of random lengths.
            pixels = bytearray()
            while len(pixels) < width * 3:
                pixels += ink * rng.randint(2, 9) + paper * rng.randint(1, 4)
                if rng.random() < 0.15:
                    pixels += paper * rng.randint(6, 14)
            line = bytes(pixels[: width * 3])
        text_row = 4 <= y % 22 <= 14
        rows.append(b"\x00" + (line if text_row else paper * width))
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
    data += chunk(b"IEND", b"")
    with open(out, "wb") as handle:
        handle.write(data)


if __name__ == "__main__":
    main()
