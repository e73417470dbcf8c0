#!/usr/bin/env python3
"""Builds the three built-in code page 437 fonts from Debian's console fonts.

The fonts come from the package console-setup-linux (PSF files with a Unicode table):

    cd /tmp && apt-get download console-setup-linux && dpkg-deb -x console-setup-linux_*.deb x
    python3 tools/fonts/make_font_data.py /tmp/x/usr/share/consolefonts

Each of the 256 code page 437 characters is mapped to its Unicode code point and its glyph
taken through the font's Unicode table. A font is a chain of console font files: the first
files are character sets of one typeface (tried in order), the fallback files are another
typeface of the same height that is used only where the first ones have no glyph; a
character that none of them has stays blank. Every character that did not come from the
first file is printed.

The VGA 8 x 8 console fonts lack five code page 437 characters and carry wrong bitmaps for
most of the Greek letters at E0h-EFh (other characters' glyphs: E3h shows the glyph of F0h,
EBh that of E4h, and so on, in every set). Those characters are drawn here instead, in the
same style (two-pel vertical strokes, seven rows and a descender row).

The smaller character sets lend a glyph to characters they lack (the double box lines drawn
as single lines, the triangles of 1Eh and 1Fh as arrows) by listing those characters after
the glyph's own. Only a glyph's first character is taken, so no such stand-in gets in.

The output is src/draw/font_data.inc: one byte array per font, the glyph height followed by
256 glyphs of that many bytes, one byte per row, the most significant bit the leftmost pel.
Sources and licences of the glyphs are recorded in NOTICE.
"""

import argparse
import gzip
import struct
import sys
from dataclasses import dataclass
from pathlib import Path

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x06
PSF1_SEPARATOR = 0xFFFF
PSF1_SEQUENCE = 0xFFFE
PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_SEQUENCE = 0xFE

# Code page 437 below 20h (and 7Fh) shows graphics, not control characters; code 0 is blank.
CP437_LOW = (
    "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
)
CP437_HOUSE = 0x2302

# Console fonts without the pointer shapes of 10h and 11h have the same triangles under
# neighbouring code points.
ALTERNATES = {
    0x25BA: (0x25B6, 0x25B8),
    0x25C4: (0x25C0, 0x25C2),
}


def cp437_code_point(code):
    """The Unicode code point of a code page 437 character, or None for the blank code 0."""
    if code == 0:
        return None
    if code < 0x20:
        return ord(CP437_LOW[code - 1])
    if code == 0x7F:
        return CP437_HOUSE
    return ord(bytes([code]).decode("cp437"))


@dataclass
class ConsoleFont:
    name: str
    height: int
    glyphs: list  # of bytes objects, one byte per row
    table: dict  # code point -> glyph index, for the first code point of each glyph only

    def find(self, code_point):
        """The glyph for a code point or its alternates and the code point it was found by."""
        for candidate in (code_point,) + ALTERNATES.get(code_point, ()):
            index = self.table.get(candidate)
            if index is not None:
                return self.glyphs[index], candidate
        return None, None

    def glyph(self, code_point):
        return self.find(code_point)[0]


def read_psf1(name, data):
    mode, height = data[2], data[3]
    count = 512 if mode & PSF1_MODE_512 else 256
    if not mode & PSF1_MODE_HAS_TABLE:
        raise ValueError(f"{name}: no Unicode table")
    glyph_end = 4 + count * height
    glyphs = [data[4 + i * height : 4 + (i + 1) * height] for i in range(count)]
    table = {}
    position = glyph_end
    for index in range(count):
        singles = []
        in_sequences = False  # after the sequence mark come combining sequences
        while True:
            if position + 2 > len(data):
                raise ValueError(f"{name}: Unicode table ends early")
            (value,) = struct.unpack_from("<H", data, position)
            position += 2
            if value == PSF1_SEPARATOR:
                break
            if value == PSF1_SEQUENCE:
                in_sequences = True
            elif not in_sequences:
                singles.append(value)
        if singles:
            table.setdefault(singles[0], index)
    return ConsoleFont(name, height, glyphs, table)


def read_psf2(name, data):
    _version, header_size, flags, count, glyph_bytes, height, width = struct.unpack_from("<7I", data, 4)
    if width > 8 or glyph_bytes != height:
        raise ValueError(f"{name}: glyphs are {width} pels wide, the system's fonts are 8")
    if not flags & PSF2_HAS_TABLE:
        raise ValueError(f"{name}: no Unicode table")
    glyphs = [data[header_size + i * height : header_size + (i + 1) * height] for i in range(count)]
    table = {}
    position = header_size + count * glyph_bytes
    for index in range(count):
        end = data.index(bytes([PSF2_SEPARATOR]), position)
        singles = data[position:end].split(bytes([PSF2_SEQUENCE]))[0].decode("utf-8")
        if singles:
            table.setdefault(ord(singles[0]), index)
        position = end + 1
    return ConsoleFont(name, height, glyphs, table)


def read_console_font(path):
    data = gzip.decompress(path.read_bytes()) if path.suffix == ".gz" else path.read_bytes()
    if data.startswith(PSF1_MAGIC):
        return read_psf1(path.name, data)
    if data.startswith(PSF2_MAGIC):
        return read_psf2(path.name, data)
    raise ValueError(f"{path.name}: not a PSF font")


def drawn(*rows):
    """A glyph drawn as text: one string per row, '#' a lit pel."""
    if len(rows) != 8 or any(len(r) != 8 or set(r) - set(".#") for r in rows):
        raise ValueError(f"bad drawing {rows}")
    return bytes(int(r.replace(".", "0").replace("#", "1"), 2) for r in rows)


# fmt: off
DRAWN_8X8 = {
    0x9E: drawn("####....", "##.##...", "##.##...", "####.#..", "##..###.", "##...#..", "##...##.", "........"),  # Pts
    0xA9: drawn("........", "........", "........", "#######.", "##......", "##......", "........", "........"),  # reversed not
    0xE0: drawn("........", "........", ".###.##.", "##.###..", "##.##...", "##.###..", ".###.##.", "........"),  # alpha
    0xE2: drawn("#######.", "##...##.", "##......", "##......", "##......", "##......", "##......", "........"),  # Gamma
    0xE3: drawn("........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"),  # pi
    0xE4: drawn("#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"),  # Sigma
    0xE5: drawn("........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"),  # sigma
    0xE7: drawn("........", ".###.##.", "##.###..", "...##...", "...##...", "...##...", "...##...", "........"),  # tau
    0xE8: drawn("######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....", "######.."),  # Phi
    0xE9: drawn("..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"),  # Theta
    0xEA: drawn("..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"),  # Omega
    0xEB: drawn("...###..", "..##....", "...##...", ".#####..", "##..##..", "##..##..", ".####...", "........"),  # delta
    0xEC: drawn("........", "........", ".######.", "##.##.##", "##.##.##", ".######.", "........", "........"),  # infinity
    0xED: drawn("......##", ".....##.", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....", "##......"),  # phi
    0xEE: drawn("..###...", ".##.....", "##......", "######..", "##......", ".##.....", "..###...", "........"),  # epsilon
    0xEF: drawn("........", ".####...", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "........"),  # intersection
    0xF0: drawn("........", "#######.", "........", "#######.", "........", "#######.", "........", "........"),  # identical to
}
# fmt: on


@dataclass
class FontRecipe:
    symbol: str
    description: str
    height: int
    primary: tuple  # file names of one typeface, tried in order
    fallback: tuple  # file names of the fallback typeface
    drawn: dict = None  # characters drawn here, in place of the console fonts' glyphs


RECIPES = (
    FontRecipe(
        "kBuiltInFontHeavy14",
        "slot 0: 8 x 14, heavy strokes (Terminus Font Bold 14)",
        14,
        ("FullGreek-TerminusBold14.psf.gz", "Uni2-TerminusBold14.psf.gz"),
        ("Uni2-VGA14.psf.gz",),
    ),
    FontRecipe(
        "kBuiltInFont8",
        "slot 1: 8 x 8 (VGA 8)",
        8,
        ("FullGreek-VGA8.psf.gz", "Uni2-VGA8.psf.gz"),
        (),
        DRAWN_8X8,
    ),
    FontRecipe(
        "kBuiltInFontThin14",
        "slot 2: 8 x 14, thin strokes (Terminus Font 14)",
        14,
        ("FullGreek-Terminus14.psf.gz", "Uni2-Terminus14.psf.gz"),
        ("Uni2-VGA14.psf.gz",),
    ),
)


def load_chain(directory, names, height):
    fonts = [read_console_font(directory / name) for name in names]
    for font in fonts:
        if font.height != height:
            raise ValueError(f"{font.name}: {font.height} rows, expected {height}")
    return fonts


def build_font(directory, recipe, report):
    primary = load_chain(directory, recipe.primary, recipe.height)
    fallback = load_chain(directory, recipe.fallback, recipe.height)
    blank = bytes(recipe.height)
    glyphs = []
    for code in range(256):
        code_point = cp437_code_point(code)
        if code_point is None:
            glyphs.append(blank)
            continue
        if recipe.drawn and code in recipe.drawn:
            report.append(f"{recipe.symbol}: {code:02X}h U+{code_point:04X} drawn by this tool")
            glyphs.append(recipe.drawn[code])
            continue
        glyph = None
        for index, font in enumerate(primary):
            glyph, found = font.find(code_point)
            if glyph is not None:
                if found != code_point:
                    report.append(f"{recipe.symbol}: {code:02X}h U+{code_point:04X} as U+{found:04X}")
                if index > 0:
                    report.append(f"{recipe.symbol}: {code:02X}h U+{code_point:04X} from {font.name}")
                break
        if glyph is None:
            for font in fallback:
                glyph = font.glyph(code_point)
                if glyph is not None:
                    report.append(f"{recipe.symbol}: {code:02X}h U+{code_point:04X} from {font.name}")
                    break
        if glyph is None:
            report.append(f"{recipe.symbol}: {code:02X}h U+{code_point:04X} blank (no font has it)")
            glyph = blank
        glyphs.append(glyph)
    return glyphs


def character_label(code):
    if code == 0:
        return "blank"
    code_point = cp437_code_point(code)
    return f"U+{code_point:04X}"


def format_font(recipe, glyphs):
    size = 1 + 256 * recipe.height
    lines = [
        f"// {recipe.description}",
        f"inline constexpr std::array<std::uint8_t, {size}> {recipe.symbol} = {{",
        f"    {recipe.height},  // glyph height",
    ]
    for code, glyph in enumerate(glyphs):
        row_bytes = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"    {row_bytes},  // {code:02X}h {character_label(code)}")
    lines.append("};")
    return "\n".join(lines)


HEADER = """\
// Generated by tools/fonts/make_font_data.py from Debian's console fonts: do not edit.
// The built-in fonts: the glyph height, then 256 code page 437 glyphs of that many rows, one
// byte per row, the most significant bit the leftmost pel. Glyph sources and their licences
// (Terminus Font: SIL Open Font License 1.1; VGA console fonts: public domain) are in NOTICE.
#pragma once

#include <array>
#include <cstdint>

namespace talven::font_data {
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fontdir", type=Path, help="the consolefonts directory of console-setup-linux")
    parser.add_argument(
        "-o",
        "--output",
        type=Path,
        default=Path(__file__).resolve().parents[2] / "src" / "draw" / "font_data.inc",
    )
    args = parser.parse_args()

    report = []
    parts = [HEADER]
    for recipe in RECIPES:
        parts.append(format_font(recipe, build_font(args.fontdir, recipe, report)))
        parts.append("")
    parts.append("}  // namespace talven::font_data")
    args.output.write_text("\n".join(parts) + "\n", encoding="ascii")

    for line in report:
        print(line)
    print(f"wrote {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
