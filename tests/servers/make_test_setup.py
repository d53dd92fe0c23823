#!/usr/bin/env python3
"""Writes a 1 KiB 32-bit PE program (it does nothing) for signature tests: make_test_setup.py OUT."""

import struct
import sys


def build():
    file_align, sect_align = 0x200, 0x1000
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0xE0, 0x0102)
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 14, 0, file_align, 0, 0, 0x1000, 0x1000, 0x1000, 0x400000, sect_align, file_align,
        6, 0, 0, 0, 6, 0, 0, 0x2000, file_align, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x1000, 0x1000, file_align, file_align, 0, 0, 0, 0,
                          0x60000020)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section
    headers += bytes(file_align - len(headers))
    code = b"\xC3" + bytes(file_align - 1)  # ret
    return headers + code


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as handle:
        handle.write(build())
