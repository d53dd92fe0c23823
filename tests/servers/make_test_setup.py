#!/usr/bin/env python3
"""Writes a 1 KiB 32-bit PE program (it does nothing) for signature tests: make_test_setup.py OUT [SCRIPT].

With SCRIPT (shell commands ending in an exit), the file is also a shell script: its DOS stub carries
the commands, so a POSIX shell that is asked to run the file (the kernel refuses it as a program) runs
them; the lines before are a command that is not found and a comment. The PE parts stay valid, so the
file can be signed and verified as any setup program."""

import struct
import sys

FILE_ALIGN, SECT_ALIGN = 0x200, 0x1000
DOS_HEADER = 0x40


def build(script=b""):
    stub = b""
    if script:
        stub = b"\n" + script.rstrip(b"\n") + b"\n"
        stub += b"#" * (-len(stub) % 8)
    lfanew = DOS_HEADER + len(stub)
    dos = bytearray(DOS_HEADER)
    dos[0:2] = b"MZ"
    if script:
        # "MZ" alone on the first line, then a comment that swallows the rest of the header.
        dos[2:0x3C] = b"\n#" + b" " * (0x3C - 4)
    struct.pack_into("<I", dos, 0x3C, lfanew)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0xE0, 0x0102)
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 14, 0, FILE_ALIGN, 0, 0, 0x1000, 0x1000, 0x1000, 0x400000, SECT_ALIGN, FILE_ALIGN,
        6, 0, 0, 0, 6, 0, 0, 0x2000, FILE_ALIGN, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x1000, 0x1000, FILE_ALIGN, FILE_ALIGN, 0, 0, 0, 0,
                          0x60000020)
    headers = bytes(dos) + stub + b"PE\0\0" + coff + optional + section
    if len(headers) > FILE_ALIGN:
        raise SystemExit("make_test_setup.py: the script is %d bytes too long" % (len(headers) - FILE_ALIGN))
    headers += bytes(FILE_ALIGN - len(headers))
    code = b"\xC3" + bytes(FILE_ALIGN - 1)  # ret
    return headers + code


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as handle:
        handle.write(build(sys.argv[2].encode() if len(sys.argv) > 2 else b""))
