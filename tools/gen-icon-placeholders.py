#!/usr/bin/env python3
"""Gives every icon that the built-in command-icon list (resources/styles/nyx.4id) names, and that has
no drawing of its own in resources/pics/svg/, the neutral placeholder glyph; also writes the transparent
resources/pics/blank.png that stands in for a missing tinted icon.

Run it after adding names to the icon list (tools/gen-config-defaults.py) and commit the new files.
Existing drawings are never overwritten.
    python3 tools/gen-icon-placeholders.py
"""

import pathlib
import struct
import xml.etree.ElementTree as ElementTree
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
PICS = ROOT / "resources" / "pics"
SVG = PICS / "svg"
ICON_LIST = ROOT / "resources" / "styles" / "nyx.4id"

# A rounded square with a dot: says "a command" without pretending to say which.
PLACEHOLDER = """<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
  <rect x="4" y="4" width="16" height="16" rx="3" fill="none" stroke="currentColor" stroke-width="2"/>
  <circle cx="12" cy="12" r="2" fill="currentColor"/>
</svg>
"""

BLANK_EDGE = 16


def svg_names():
    names = set()
    for icon in ElementTree.parse(ICON_LIST).getroot().iter("Icon"):
        name = icon.get("icon", "")
        if not name:
            continue
        stem = name[:-4] if name.lower().endswith((".svg", ".png")) else name
        names.add(stem)
    return sorted(names)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def transparent_png(edge):
    header = struct.pack(">IIBBBBB", edge, edge, 8, 6, 0, 0, 0)  # 8-bit RGBA
    rows = b"".join(b"\x00" + b"\x00\x00\x00\x00" * edge for _ in range(edge))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows))
            + png_chunk(b"IEND", b""))


def main():
    SVG.mkdir(parents=True, exist_ok=True)
    (SVG / "placeholder.svg").write_text(PLACEHOLDER, encoding="utf-8")
    for stem in svg_names():
        target = SVG / (stem + ".svg")
        if not target.exists():
            target.write_text(PLACEHOLDER, encoding="utf-8")
    blank = PICS / "blank.png"
    if not blank.exists():
        blank.write_bytes(transparent_png(BLANK_EDGE))


if __name__ == "__main__":
    main()
