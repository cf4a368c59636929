#!/usr/bin/env python3
"""Prints WIDTHxHEIGHT of the PNG read from standard input (nothing when it is no PNG)."""
import struct
import sys

data = sys.stdin.buffer.read()
if data.startswith(b"\x89PNG\r\n\x1a\n") and data[12:16] == b"IHDR":
    width, height = struct.unpack(">II", data[16:24])
    print(f"{width}x{height}")
