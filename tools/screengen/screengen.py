#!/usr/bin/env python3
"""Draws 80x50 binary text screens (.bin: character, attribute, row by row) from a
readable description. One description file per screen; see vokapp/screens/src/README.md
for the commands.

    screengen.py DESCRIPTION.txt OUTPUT.bin      draw one screen
    screengen.py --check DESCRIPTION.txt OUTPUT.bin   exit 1 when OUTPUT differs

Rows and columns count from 1, as on the DOS console.
"""
import shlex
import sys

COLS, ROWS = 80, 50
VISIBLE_ROWS = 25

# Light and dark shade of each word fade; the rest of a word is dark grey (8).
FADES = {"blue": (9, 1), "green": (10, 2), "red": (12, 4)}
PANEL_BG = 7
DARK_GREY = 8
PANEL_FILL = (PANEL_BG << 4) | DARK_GREY    # 78h: blank on the panel
EDGE_LIGHT = 0x7F    # top and left edges: white on light grey
EDGE_DARK = 0x78     # bottom and right edges: dark grey on light grey
SLOT = 0x87          # field slot: light grey on dark grey, bright background
FILLER = 250
MARKER = 254
ROLL_NAME = 0x70     # member handle: black on light grey
ROLL_BULLET = 0x7F   # bullet between handles: white on light grey

DEFAULT_GLYPHS = {"#": 219, "^": 223, "_": 220, "[": 221, "]": 222,
                  "1": 176, "2": 177, "3": 178}
TRANSPARENT = "~"


class Screen:
    def __init__(self):
        self.cells = [[(32, 0x07) for _ in range(COLS)] for _ in range(ROWS)]
        self.dark_letters = 2
        self.glyphs = dict(DEFAULT_GLYPHS)
        self.colours = {}

    def put(self, row, col, ch, attr):
        if not (1 <= row <= ROWS and 1 <= col <= COLS):
            raise ValueError(f"cell row {row} column {col} is off the screen")
        self.cells[row - 1][col - 1] = (ch, attr)

    def text(self, row, col, s, attr):
        for i, ch in enumerate(codes(s)):
            self.put(row, col + i, ch, attr)

    def fill(self, row, col1, col2, attr, ch=32):
        for c in range(col1, col2 + 1):
            self.put(row, c, ch, attr)

    def fade(self, row, col, s, scheme, dark_letters=None):
        light, dark = FADES[scheme]
        n_dark = self.dark_letters if dark_letters is None else dark_letters
        pos = 0
        for ch in codes(s):
            if ch == 32:
                self.put(row, col, 32, PANEL_FILL)
                pos = 0
            else:
                fg = light if pos == 0 else dark if pos <= n_dark else DARK_GREY
                self.put(row, col, ch, (PANEL_BG << 4) | fg)
                pos += 1
            col += 1

    def roll(self, row, col1, col2, handles):
        # Member handles on light grey, each whole name in black so that it reads as
        # one word, separated by white bullets.
        line = []
        for k, h in enumerate(handles):
            if k:
                line += [(32, ROLL_NAME), (249, ROLL_BULLET), (32, ROLL_NAME)]
            line += [(ch, ROLL_NAME) for ch in codes(h)]
        col = col1 + (col2 - col1 + 1 - len(line)) // 2
        if col < col1:
            raise ValueError("the handles do not fit between the columns")
        for ch, attr in line:
            self.put(row, col, ch, attr)
            col += 1

    def panel(self, col1, row1, col2, row2):
        for r in range(row1, row2 + 1):
            self.fill(r, col1, col2, PANEL_FILL)
        for c in range(col1 + 1, col2):
            self.put(row1, c, 196, EDGE_LIGHT)
            self.put(row2, c, 196, EDGE_DARK)
        for r in range(row1 + 1, row2):
            self.put(r, col1, 179, EDGE_LIGHT)
            self.put(r, col2, 179, EDGE_DARK)
        self.put(row1, col1, 218, EDGE_LIGHT)
        self.put(row1, col2, 191, EDGE_DARK)
        self.put(row2, col1, 192, EDGE_LIGHT)
        self.put(row2, col2, 217, EDGE_DARK)

    def divider(self, row, col1, col2):
        self.put(row, col1, 195, EDGE_LIGHT)
        for c in range(col1 + 1, col2):
            self.put(row, c, 196, EDGE_DARK)
        self.put(row, col2, 180, EDGE_DARK)

    def slot(self, row, col, width):
        self.fill(row, col, col + width - 1, SLOT, FILLER)

    def zip_mask(self, row, col):
        self.slot(row, col, 10)
        self.put(row, col + 5, ord("-"), SLOT)

    def phone_mask(self, row, col, separator):
        # "(" ddd ")" separator ddd "-" dddd
        self.slot(row, col, 14)
        self.put(row, col, ord("("), SLOT)
        self.put(row, col + 4, ord(")"), SLOT)
        if separator == "block":
            self.put(row, col + 5, 219, 0x07)
        elif separator == "blank":
            self.put(row, col + 5, 32, PANEL_FILL)
        else:
            raise ValueError(f"unknown telephone separator {separator!r}")
        self.put(row, col + 9, ord("-"), SLOT)

    def to_bytes(self):
        out = bytearray()
        for row in self.cells:
            for ch, attr in row:
                out += bytes((ch, attr))
        return bytes(out)


def codes(s):
    """Text of a description, \\xNN escapes allowed, as code page 437 codes."""
    out = []
    for ch in s.encode("latin-1").decode("unicode_escape"):
        if ord(ch) > 255:
            raise ValueError(f"character {ch!r} has no single-byte code")
        out.append(ord(ch))
    return out


def num(tok):
    return int(tok, 16) if tok.lower().startswith("0x") else int(tok)


def draw_art(scr, row, col, default_attr, lines, where):
    for dr, line in enumerate(lines):
        if not line.startswith(">"):
            raise ValueError(f"{where}: art lines start with '>'")
        chars, _, colours = line[1:].partition("|")
        for dc, g in enumerate(chars):
            if g == TRANSPARENT:
                continue
            code = scr.glyphs.get(g, ord(g))
            key = colours[dc] if dc < len(colours) else " "
            attr = scr.colours.get(key, default_attr) if key != " " else default_attr
            scr.put(row + dr, col + dc, code, attr)


def build(lines, name="description"):
    scr = Screen()
    i = 0
    while i < len(lines):
        where = f"{name}:{i + 1}"
        raw = lines[i]
        i += 1
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        t = shlex.split(raw, comments=True)
        cmd, a = t[0], t[1:]
        try:
            if cmd == "outside":          # outside ATTR: blanks over the whole screen
                attr = num(a[0])
                for r in range(1, ROWS + 1):
                    scr.fill(r, 1, COLS, attr)
            elif cmd == "darkletters":    # darkletters N: dark letters after a fade's first
                scr.dark_letters = num(a[0])
            elif cmd == "glyph":          # glyph C CODE
                scr.glyphs[a[0]] = num(a[1])
            elif cmd == "colour":         # colour C ATTR
                scr.colours[a[0]] = num(a[1])
            elif cmd == "fill":           # fill ROW COL1 COL2 ATTR [CODE]
                ch = num(a[4]) if len(a) > 4 else 32
                scr.fill(num(a[0]), num(a[1]), num(a[2]), num(a[3]), ch)
            elif cmd == "panel":          # panel COL1 ROW1 COL2 ROW2
                scr.panel(*map(num, a[:4]))
            elif cmd == "divider":        # divider ROW COL1 COL2
                scr.divider(*map(num, a[:3]))
            elif cmd == "fade":           # fade ROW COL SCHEME "text" [DARK]
                dark = num(a[4]) if len(a) > 4 else None
                scr.fade(num(a[0]), num(a[1]), a[3], a[2], dark)
            elif cmd == "field":          # field ROW "Label" COL SCHEME MARKER SLOT WIDTH
                row = num(a[0])
                scr.fade(row, num(a[2]), a[1], a[3])
                if a[4] != "-":
                    scr.put(row, num(a[4]), MARKER, PANEL_FILL)
                if a[5] != "-":
                    scr.slot(row, num(a[5]), num(a[6]))
            elif cmd == "slot":           # slot ROW COL WIDTH
                scr.slot(*map(num, a[:3]))
            elif cmd == "marker":         # marker ROW COL
                scr.put(num(a[0]), num(a[1]), MARKER, PANEL_FILL)
            elif cmd == "zip":            # zip ROW COL
                scr.zip_mask(num(a[0]), num(a[1]))
            elif cmd == "phone":          # phone ROW COL block|blank
                scr.phone_mask(num(a[0]), num(a[1]), a[2])
            elif cmd == "put":            # put ROW COL ATTR "text"
                scr.text(num(a[0]), num(a[1]), a[3], num(a[2]))
            elif cmd == "putc":           # putc ROW COL ATTR CODE [COUNT]
                count = num(a[4]) if len(a) > 4 else 1
                for k in range(count):
                    scr.put(num(a[0]), num(a[1]) + k, num(a[3]), num(a[2]))
            elif cmd == "roll":           # roll ROW COL1 COL2 "handle" ...: centred names
                scr.roll(num(a[0]), num(a[1]), num(a[2]), a[3:])
            elif cmd == "art":            # art ROW COL DEFAULTATTR, lines '>', then 'end'
                body = []
                while i < len(lines) and lines[i].strip() != "end":
                    if lines[i].strip() and not lines[i].lstrip().startswith("#"):
                        body.append(lines[i].lstrip(" "))
                    i += 1
                if i == len(lines):
                    raise ValueError("art block without 'end'")
                i += 1
                draw_art(scr, num(a[0]), num(a[1]), num(a[2]), body, where)
            else:
                raise ValueError(f"unknown command {cmd!r}")
        except (IndexError, ValueError, KeyError) as e:
            raise SystemExit(f"{where}: {e}: {raw.strip()}")
    for r in range(VISIBLE_ROWS + 1, ROWS + 1):
        for c in range(COLS):
            if scr.cells[r - 1][c][0] != 32:
                raise SystemExit(f"{name}: row {r} is hidden and must stay blank")
    return scr.to_bytes()


def main(argv):
    check = "--check" in argv
    args = [x for x in argv if x != "--check"]
    if len(args) != 2:
        raise SystemExit(__doc__)
    src, out = args
    with open(src, encoding="utf-8") as f:
        data = build(f.read().splitlines(), src)
    if check:
        with open(out, "rb") as f:
            if f.read() != data:
                raise SystemExit(f"{out} is not what {src} draws; run screengen.py again")
        return
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
