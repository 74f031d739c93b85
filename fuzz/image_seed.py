#!/usr/bin/env python3
"""Writes a seed of the image fuzz target from a packed image directory.

usage: image_seed.py SHIPPED_DIR IMAGE_DIR ESC_BYTE OUT [FIELD=VALUE ...]

The seed has the layout that image_fuzz.cpp reads: the Esc byte, IntroData in the target's
order of byte ranges, then the picture palette. It always holds the settings, scroll text and
end screen, and the rest only as far as it differs from the shipped image (SHIPPED_DIR).
FIELD=VALUE sets a one-byte field first: PreEffect, EntryEffect, ExitEffect.
"""
import sys

INTRO_ORDER = [(20086, 20089), (20857, 30328), (0, 48), (48, 20086), (20089, 20857)]
BYTE_FIELDS = {"PreEffect": 21597, "EntryEffect": 21598, "ExitEffect": 21599}
PALETTE = (16, 16 + 768)


def seed(shipped_dir, image_dir, esc, fields):
    def read(d, name):
        with open(f"{d}/{name}", "rb") as f:
            return f.read()

    intro = bytearray(read(image_dir, "introdata.bin"))
    for name, value in fields.items():
        intro[BYTE_FIELDS[name]] = value
    shipped_intro = read(shipped_dir, "introdata.bin")
    ordered = b"".join(intro[b:e] for b, e in INTRO_ORDER)
    shipped_ordered = b"".join(shipped_intro[b:e] for b, e in INTRO_ORDER)
    ordered += read(image_dir, "picture.bin")[PALETTE[0]:PALETTE[1]]
    shipped_ordered += read(shipped_dir, "picture.bin")[PALETTE[0]:PALETTE[1]]
    end = sum(e - b for b, e in INTRO_ORDER[:2])
    for i in range(len(ordered) - 1, end - 1, -1):
        if ordered[i] != shipped_ordered[i]:
            end = i + 1
            break
    return bytes([esc]) + ordered[:end]


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    fields = {k: int(v, 0) for k, v in (a.split("=", 1) for a in argv[5:])}
    data = seed(argv[1], argv[2], int(argv[3], 0), fields)
    with open(argv[4], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
