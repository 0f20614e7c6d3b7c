#!/usr/bin/env python3
"""Makes the fonts the demo and the font tests use from the Debian package fonts-vlgothic.

velmora-gothic.ttf: printable ASCII, Latin-1 punctuation, the Japanese punctuation,
hiragana, katakana and full-width forms, the 2,965 kanji of JIS level 1 (the Shift_JIS
codes 0x889F-0x9872) and the 30 common-use kanji outside it, with the vertical
alternates ("vert") kept so that vertical text has its rotated brackets and small kana.
velmora-latin.ttf: printable ASCII only, a face that covers no Japanese.

Both are renamed so that they never shadow the installed faces in the system-face
tests. Needs python3-fonttools (scripts/install-deps). Run from the repository root:
    python3 tools/make-font-subset.py
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"
OUT_DIR = os.path.join("games", "demo", "fonts")


def jis_level1_kanji():
    chars = []
    for lead in range(0x88, 0x99):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            code = lead * 256 + trail
            if code < 0x889F or code > 0x9872:
                continue
            try:
                chars.append(ord(bytes([lead, trail]).decode("cp932")))
            except UnicodeDecodeError:
                pass
    return chars


# Kanji of the common-use list that lie outside JIS level 1; with them the face covers
# what fontconfig requires of a Japanese face.
COMMON_USE_OUTSIDE_LEVEL1 = [
    0x4E3C, 0x50B2, 0x5239, 0x54FA, 0x55A9, 0x55C5, 0x5632, 0x5F59, 0x6063, 0x60E7,
    0x6144, 0x61AC, 0x62C9, 0x646F, 0x66D6, 0x6977, 0x6BC0, 0x74A7, 0x760D, 0x7B8B,
    0x7C60, 0x7DFB, 0x7F9E, 0x8A03, 0x8AE7, 0x8CAA, 0x8E2A, 0x8FA3, 0x932E, 0x9B31,
]


def ranges(*pairs):
    out = []
    for first, last in pairs:
        out.extend(range(first, last + 1))
    return out


def rename(font, family):
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = family
        elif record.nameID == 6:
            record.string = family.replace(" ", "") + "-Regular"
        elif record.nameID == 3:
            record.string = family + " subset"


def make(unicodes, family, out_name):
    options = subset.Options()
    options.layout_features = ["vert", "vrt2"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    font = TTFont(SOURCE)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    rename(font, family)
    path = os.path.join(OUT_DIR, out_name)
    font.save(path)
    print(f"{path}: {len(font.getGlyphOrder())} glyphs, {os.path.getsize(path)} bytes")


def main():
    if not os.path.exists(SOURCE):
        sys.exit(f"{SOURCE} is missing: install fonts-vlgothic (scripts/install-deps)")
    japanese = ranges((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2026), (0x3000, 0x30FF), (0xFF01, 0xFF9F))
    make(japanese + jis_level1_kanji() + COMMON_USE_OUTSIDE_LEVEL1, "Velmora Gothic", "velmora-gothic.ttf")
    make(ranges((0x20, 0x7E)), "Velmora Latin", "velmora-latin.ttf")


if __name__ == "__main__":
    main()
