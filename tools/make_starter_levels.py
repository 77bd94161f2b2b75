#!/usr/bin/env python3
"""Writes the starter levels data/mapdata1.txt ... mapdata10.txt and data/ball_starting.txt.

Each level is drawn top row first, as the player sees it. A cell is "." (empty),
"sN" a square brick with number N, "dN" a doubled square (shows 2N), "<N" ">N" "^N" "vN"
triangles (bottom-left, bottom-right, top-left, top-right), "hN" "vbN" "xN" "qN" bombs
(horizontal, vertical, cross, square), "LH" "LV" "LX" lasers, "+" an extra ball, "@" a rotator.
The lowest rows stay empty so the first steps never reach the danger line.
"""
import pathlib
import re

CODES = {"s": 1, "d": 2, "<": 3, ">": 4, "^": 6, "v": 5, "h": 7, "vb": 8, "x": 9, "q": 10}
ITEMS = {"LH": 18, "LV": 19, "LX": 20, "+": 21, "@": 24}

LEVELS = [
    (3, [
        ". . . s2 . s2 . . .",
        ". . . . s1 . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (4, [
        ". . s3 . . . s3 . .",
        ". <2 s2 . + . s2 >2 .",
        ". . . s1 s1 s1 . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (6, [
        "s4 . . . d3 . . . s4",
        ". s3 . s3 . s3 . s3 .",
        ". . ^2 . + . v2 . .",
        "s2 s2 . . . . . s2 s2",
        ". . . s3 s3 s3 . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (8, [
        ". s6 s6 . . . s6 s6 .",
        "s5 . . s5 h4 s5 . . s5",
        ". s4 + . . . + s4 .",
        ". . s4 s4 s4 s4 s4 . .",
        "<3 . . . . . . . >3",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (10, [
        "s8 s8 s8 . LH . s8 s8 s8",
        ". . . . . . . . .",
        "s6 ^5 . s6 + s6 . v5 s6",
        ". s5 s5 . vb5 . s5 s5 .",
        ". . . s4 s4 s4 . . .",
        ">4 . . . . . . . <4",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (12, [
        "d6 . s10 s10 s10 s10 s10 . d6",
        ". . . . @ . . . .",
        "s9 s9 . x6 . x6 . s9 s9",
        ". . s8 . + . s8 . .",
        "<7 s7 s7 s7 . s7 s7 s7 >7",
        ". . . . LV . . . .",
        ". s6 . s6 . s6 . s6 .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (14, [
        "s14 s14 . . q8 . . s14 s14",
        "s12 . . s12 s12 s12 . . s12",
        ". . + . . . + . .",
        "^10 s10 s10 . LX . s10 s10 v10",
        ". . . s9 s9 s9 . . .",
        "h8 . . . @ . . . h8",
        ". s8 s8 . . . s8 s8 .",
        ". . . s6 d4 s6 . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (17, [
        "s18 s18 s18 s18 s18 s18 s18 s18 s18",
        ". . . . . . . . .",
        "s16 <15 . . + . . >15 s16",
        "s15 s15 vb10 . . . vb10 s15 s15",
        ". . . LH . LH . . .",
        "s13 s13 s13 . @ . s13 s13 s13",
        ". . + s12 s12 s12 + . .",
        "^11 s11 . . . . . s11 v11",
        ". . s10 s10 q7 s10 s10 . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (20, [
        "x12 . s22 s22 s22 s22 s22 . x12",
        "s20 s20 . . LX . . s20 s20",
        ". . s19 d10 s19 d10 s19 . .",
        "<18 . . . + . . . >18",
        "s17 s17 s17 h12 s17 h12 s17 s17 s17",
        ". . . . @ . . . .",
        "s15 . s15 . s15 . s15 . s15",
        ". s14 . s14 + s14 . s14 .",
        "^13 . . LV . LV . . v13",
        ". . s12 s12 s12 s12 s12 . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
    (25, [
        "s30 s30 s30 q15 s30 q15 s30 s30 s30",
        ". . . . LX . . . .",
        "s28 <26 s28 . + . s28 >26 s28",
        "d14 . . s26 s26 s26 . . d14",
        ". s25 x15 . @ . x15 s25 .",
        "s24 s24 . . . . . s24 s24",
        ". . LH s22 s22 s22 LH . .",
        "^21 s21 . vb14 + vb14 . s21 v21",
        ". . s20 s20 s20 s20 s20 . .",
        "s18 . . . @ . . . s18",
        ". s16 h10 s16 . s16 h10 s16 .",
        ". . . . + . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    ]),
]


def cell(token):
    if token == ".":
        return 0, 0
    if token in ITEMS:
        return ITEMS[token], 0
    match = re.fullmatch(r"(vb|[sd<>^vhxq])(\d+)", token)
    if not match:
        raise ValueError(f"bad cell {token!r}")
    return CODES[match.group(1)], int(match.group(2))


def main():
    data = pathlib.Path(__file__).resolve().parent.parent / "data"
    data.mkdir(exist_ok=True)
    balls = []
    for number, (ball_count, rows) in enumerate(LEVELS, start=1):
        codes, values = [], []
        for row in rows:
            tokens = row.split()
            if len(tokens) != 9:
                raise ValueError(f"level {number}: row {row!r} has {len(tokens)} cells")
            pairs = [cell(token) for token in tokens]
            codes.append(",".join(f"{code:>2}" for code, _ in pairs))
            values.append(",".join(f"{value:>2}" for _, value in pairs))
        text = ",\n".join(codes) + "\n.\n" + ",\n".join(values) + "\n"
        (data / f"mapdata{number}.txt").write_text(text)
        balls.append(str(ball_count))
    (data / "ball_starting.txt").write_text("\n".join(balls) + "\n")


if __name__ == "__main__":
    main()
