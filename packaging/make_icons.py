#!/usr/bin/env python3
"""Draws the menu icons of both programs as pixel art and writes them as PNG files.

    make_icons.py OUTDIR           write OUTDIR/<N>x<N>/{vgaintro,vokapp}.png
    make_icons.py --check DIR      exit 1 when a PNG in DIR differs from the drawings

Each icon is a 16 x 16 drawing, enlarged by whole factors to every size, so every size shows
the same sharp pixels as the programs' screens do. The PNG files are committed in
packaging/icons/; change a drawing here, then write them again:

    python3 packaging/make_icons.py packaging/icons
"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 64, 128, 256)

# vgaintro: a monitor showing a sunset over the water, with the scroller along the bottom.
VGAINTRO = (
    {
        ".": None,
        "G": (0x50, 0x50, 0x5C),   # bezel edge
        "g": (0xA8, 0xA8, 0xB4),   # bezel
        "p": (0x3C, 0x1C, 0x64),   # sky, high
        "m": (0xA0, 0x2C, 0x74),   # sky, low
        "o": (0xF0, 0x78, 0x28),   # horizon
        "y": (0xFF, 0xD8, 0x40),   # sun
        "b": (0x10, 0x2C, 0x64),   # water
        "c": (0x48, 0xA0, 0xE8),   # light on the water
        "k": (0x00, 0x00, 0x00),   # scroller ground
        "w": (0xFF, 0xFF, 0xFF),   # scroller letters
    },
    (
        "................",
        ".GGGGGGGGGGGGGG.",
        ".GggggggggggggG.",
        ".GgppppppppppgG.",
        ".GgppppppppppgG.",
        ".GgmmmmyymmmmgG.",
        ".GgmmmyyyymmmgG.",
        ".GgoooyyyyooogG.",
        ".GgbbbccccbbbgG.",
        ".GgbcbbccbbcbgG.",
        ".GgwkwwkwkwwkgG.",
        ".GggggggggggggG.",
        ".GGGGGGGGGGGGGG.",
        "......GGGG......",
        "....GGGGGGGG....",
        "................",
    ),
)

# vokapp: a form in the blue and cyan of the text screen, fields, a cursor and two check boxes.
VOKAPP = (
    {
        ".": None,
        "k": (0x00, 0x00, 0x00),   # outline
        "c": (0x55, 0xFF, 0xFF),   # frame
        "B": (0x00, 0x00, 0xAA),   # background
        "w": (0xFF, 0xFF, 0xFF),   # labels
        "l": (0xAA, 0xAA, 0xAA),   # answers
        "y": (0xFF, 0xFF, 0x55),   # cursor and check mark
    },
    (
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kcccccccccccck.",
        ".kcBBBBBBBBBBck.",
        ".kcBwwwBllllBck.",
        ".kcBBBBBBBBBBck.",
        ".kcBwwBlllllBck.",
        ".kcBBBBBBBBBBck.",
        ".kcBwwwBlyBBBck.",
        ".kcBBBBBBBBBBck.",
        ".kcByBwwwwBBBck.",
        ".kcBBBBBBBBBBck.",
        ".kcBlBwwwBBBBck.",
        ".kcccccccccccck.",
        ".kkkkkkkkkkkkkk.",
        "................",
    ),
)

ICONS = {"vgaintro": VGAINTRO, "vokapp": VOKAPP}


def rgba_rows(icon, size):
    """The icon as rows of RGBA bytes, enlarged to size x size."""
    palette, drawing = icon
    factor = size // len(drawing)
    rows = []
    for line in drawing:
        row = bytearray()
        for symbol in line:
            colour = palette[symbol]
            pixel = bytes((0, 0, 0, 0)) if colour is None else bytes(colour) + b"\xff"
            row += pixel * factor
        rows.extend([bytes(row)] * factor)
    return rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(rows):
    height, width = len(rows), len(rows[0]) // 4
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)   # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)                    # filter 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def read_png(data):
    """The rows of a PNG as this script writes it (8-bit RGBA, filter 0), or None."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, header, idat = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None or header[2:] != (8, 6, 0, 0, 0):
        return None
    width, height = header[0], header[1]
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    if len(raw) != stride * height or any(raw[y * stride] != 0 for y in range(height)):
        return None
    return [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def main(argv):
    check = len(argv) == 3 and argv[1] == "--check"
    if not check and len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    out = Path(argv[-1])
    differing = []
    for size in SIZES:
        for name, icon in ICONS.items():
            path = out / f"{size}x{size}" / f"{name}.png"
            rows = rgba_rows(icon, size)
            if check:
                if not path.is_file() or read_png(path.read_bytes()) != rows:
                    differing.append(str(path))
            else:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(png(rows))
    for path in differing:
        print(f"make_icons: {path} is not what the drawings give; write the icons again", file=sys.stderr)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
