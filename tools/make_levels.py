#!/usr/bin/env python3
"""Writes the level set: data/mapdata1.txt ... data/mapdata<N>.txt and data/ball_starting.txt.

The texts in data/ are the source of truth: this generator made them, the
auto-player proved them (see data/levels-report.md), and a level may be tuned
by hand afterwards. Run it again only to start a level over.

    tools/make_levels.py                    # every level, strengths from tools/level_strengths.json
    tools/make_levels.py --level 42         # only level 42
    tools/make_levels.py --level 42 --strength 1.3 --out /tmp/try

How a level is made (seeded by its number, so the same number gives the same level):

* A level is a stack of blocks read from the bottom up: a few empty rows first,
  so the opening turns are free, then shapes (a pyramid, a heart, an invader,
  pillars...) with breathing rows between them, never noise.
* The first levels teach one idea at a time: plain bricks (1-3), triangles
  (4-5), bombs by kind (6-8), lasers (9), extra balls (11-12), rotators (13-14).
  From level 15 on, levels mix what has been taught.
* Every tenth level is a boss: a big block of high numbers with the bombs and
  lasers that crack it.
* Numbers grow with the level and follow a saw: each ten rises from an easy
  level to a hard one, with a breather in the middle. `strength` scales every
  number of a level; the tuner (tools/tune_levels.py) sets it per level from
  what the auto-player manages, and keeps it in tools/level_strengths.json.
* Levels 1 to 5 have fixed three-star scores in the game (30, 60, 270, 550,
  780); they carry enough soft bricks that one good volley after another gets
  there.
"""
import argparse
import json
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent
STRENGTHS = pathlib.Path(__file__).resolve().parent / "level_strengths.json"
LEVEL_COUNT = 150
SEED = 2027

# Tile codes.
EMPTY, BRICK, DOUBLE = 0, 1, 2
TRI_BL, TRI_BR, TRI_TR, TRI_TL = 3, 4, 5, 6
BOMB_ROW, BOMB_COLUMN, BOMB_CROSS, BOMB_SQUARE = 7, 8, 9, 10
LASER_ROW, LASER_COLUMN, LASER_CROSS = 18, 19, 20
PLUS_BALL, ROTATOR = 21, 24
BOMBS = (BOMB_ROW, BOMB_COLUMN, BOMB_CROSS, BOMB_SQUARE)
LASERS = (LASER_ROW, LASER_COLUMN, LASER_CROSS)

# Shapes, top row first, nine cells a row: '#' a brick, '.' nothing.
SHAPES = {
    "pair": ["...#.#..."],
    "three": ["...###..."],
    "steps": ["#........", "##.......", "###......"],
    "pyramid": ["....#....", "...###...", "..#####..", ".#######."],
    "small_pyramid": ["...###...", "..#####.."],
    "diamond": ["....#....", "...###...", "..#####..", "...###...", "....#...."],
    "twin_diamonds": ["..#...#..", ".###.###.", "..#...#.."],
    "heart": [".##...##.", "####.####", "#########", ".#######.", "..#####..", "...###...", "....#...."],
    "invader": ["..#...#..", "...#.#...", "..#####..", ".##.#.##.", "#########", "#.#####.#", "#.#...#.#",
                "...#.#..."],
    "checker": ["#.#.#.#.#", ".#.#.#.#.", "#.#.#.#.#", ".#.#.#.#."],
    "stripes": ["#########", ".........", "#########"],
    "band": ["#########", "#########"],
    "pillars": ["#..#.#..#", "#..#.#..#", "#..#.#..#", "#..#.#..#"],
    "twin_towers": [".##...##.", ".##...##.", ".##...##.", ".##...##.", ".##...##."],
    "chevron": ["#.......#", ".#.....#.", "..#...#..", "...#.#...", "....#...."],
    "arrow": ["....#....", "...###...", "..#.#.#..", "....#....", "....#...."],
    "hourglass": ["#########", ".#######.", "..#####..", "...###...", "..#####..", ".#######.", "#########"],
    "frame": ["#########", "#.......#", "#.......#", "#.......#", "#########"],
    "rings": ["#########", "#.......#", "#.#####.#", "#.#...#.#", "#.#####.#", "#.......#", "#########"],
    "cross": ["....#....", "....#....", "#########", "....#....", "....#...."],
    "x": ["#.......#", ".#.....#.", "..#...#..", "...#.#...", "..#...#..", ".#.....#.", "#.......#"],
    "wave": ["#...#...#", ".#.#.#.#.", "..#...#.."],
    "zigzag": ["##.......", ".##......", "..##.....", "...##....", "....##...", ".....##..", "......##.",
               ".......##"],
    "arch": ["#########", "##.....##", "#.......#", "#.......#"],
    "castle": ["#.#.#.#.#", "#########", "#########", "##..#..##"],
    "tree": ["....#....", "...###...", "..#####..", ".#######.", "....#....", "....#...."],
    "smile": [".#######.", "#.......#", "#.##.##.#", "#.......#", "#.#...#.#", "#..###..#", ".#######."],
    "funnel": ["#########", ".#######.", "..#####..", "...###..."],
    "ladder": ["#.......#", "#########", "#.......#", "#########", "#.......#"],
    "bridge": ["#########", "#.#.#.#.#"],
    "crown": ["#...#...#", "##.###.##", "#########", "#########"],
    "spiral": ["#########", "........#", "#######.#", "#.....#.#", "#.###.#.#", "#.#...#.#", "#.#####.#",
               "#.......#"],
    "moon": ["..####...", ".##......", "##.......", "##.......", ".##......", "..####..."],
    "flower": ["...#.#...", "..#####..", "...###...", "#...#...#", ".#..#..#.", "..#####..", "....#...."],
    "key": [".###.....", "#...#....", ".###.####", "......#.#"],
    "fish": ["..####..#", ".######.#", "#.######.", ".######.#", "..####..#"],
    "boss_block": ["#########", "#########", "#########", "#########", "#########"],
    "boss_ring": ["#########", "##.....##", "#.......#", "#.......#", "##.....##", "#########"],
    "boss_skull": [".#######.", "#########", "##..#..##", "##..#..##", "#########", "..#####..", "..#.#.#.."],
}

# What the early levels teach, one idea at a time, and their shapes (bottom block first).
TEACHING = {
    1: {"features": [], "shapes": ["three"]},
    2: {"features": [], "shapes": ["small_pyramid", "pair"]},
    3: {"features": [], "shapes": ["stripes", "pyramid"]},
    4: {"features": ["triangles"], "shapes": ["band", "diamond", "small_pyramid"]},
    5: {"features": ["triangles"], "shapes": ["heart", "band"]},
    6: {"features": ["row_bombs"], "shapes": ["band", "stripes", "band"]},
    7: {"features": ["column_bombs"], "shapes": ["pillars", "twin_towers"]},
    8: {"features": ["cross_bombs", "square_bombs"], "shapes": ["cross", "boss_block"]},
    9: {"features": ["lasers"], "shapes": ["checker", "frame"]},
    10: {"features": ["triangles", "bombs", "lasers"], "shapes": ["boss_ring"], "boss": True},
    11: {"features": ["plus"], "shapes": ["arch", "pyramid"]},
    12: {"features": ["plus", "triangles"], "shapes": ["twin_diamonds", "heart"]},
    13: {"features": ["rotators"], "shapes": ["wave", "castle"]},
    14: {"features": ["rotators", "lasers"], "shapes": ["frame", "tree"]},
}

ALL_FEATURES = ["triangles", "bombs", "lasers", "plus", "rotators"]
MIX_SHAPES = [name for name in SHAPES if not name.startswith("boss") and name not in ("pair", "three")]
BOSS_SHAPES = ["boss_block", "boss_ring", "boss_skull", "crown", "hourglass", "rings"]


def balls_for(level):
    """Balls a turn: 3 at level 1, one more a level up to 12 at level 10, then slowly up to 60."""
    if level <= 10:
        return 2 + level
    return min(60, round(12 + 0.35 * (level - 10)))


def default_strength(level):
    """The saw of difficulty: each ten rises, with a breather after the boss and in the middle."""
    if level <= 14:
        return 0.5 + 0.04 * level
    step = [0.6, 0.8, 0.95, 1.05, 0.75, 1.05, 1.15, 1.25, 1.35, 1.0][(level - 1) % 10]
    return step * (0.85 + level / 250)


class Level:
    """A level built bottom-up: rows[0] is the lowest row, each row 9 [code, number] cells, left to right
    as the player sees them. `roles` says what each brick is in its block: "shape" or "fill"."""

    def __init__(self):
        self.rows = []
        self.roles = []

    def add_empty(self, count):
        for _ in range(count):
            self.rows.append([[EMPTY, 0] for _ in range(9)])
            self.roles.append([None] * 9)

    def add_block(self, mask, style):
        """A shape drawn alone ("silhouette"), on a ground of softer bricks ("filled"), or cut out of a
        band of bricks as holes to aim through ("carved")."""
        start = len(self.rows)
        for line in reversed(mask):
            assert len(line) == 9, line
            row, roles = [], []
            for char in line:
                ink = char == "#"
                if style == "carved":
                    ink = not ink
                    role = "fill"
                else:
                    role = "shape" if ink else ("fill" if style == "filled" else None)
                    ink = ink or style == "filled"
                row.append([BRICK, 0] if ink else [EMPTY, 0])
                roles.append(role if ink else None)
            self.rows.append(row)
            self.roles.append(roles)
        return start, len(self.rows)

    def cell(self, row, column):
        if 0 <= row < len(self.rows) and 0 <= column < 9:
            return self.rows[row][column]
        return None

    def is_brick(self, row, column):
        cell = self.cell(row, column)
        return cell is not None and 1 <= cell[0] <= 10

    def symmetric(self, span):
        low, high = span
        return all((self.rows[r][c][0] == EMPTY) == (self.rows[r][8 - c][0] == EMPTY)
                   for r in range(low, high) for c in range(4))

    def mirror_left_half(self, span):
        """Copies the left half onto the right, triangles turned to face the other way."""
        turn = {TRI_BL: TRI_BR, TRI_BR: TRI_BL, TRI_TL: TRI_TR, TRI_TR: TRI_TL}
        low, high = span
        for row in range(low, high):
            for column in range(4):
                code, number = self.rows[row][column]
                self.rows[row][8 - column] = [turn.get(code, code), number]
                self.roles[row][8 - column] = self.roles[row][column]

    def text(self):
        """The level text: the top row first, codes, a full stop, numbers."""
        codes = [",".join(f"{code:>2}" for code, _ in row) for row in reversed(self.rows)]
        numbers = [",".join(f"{number:>2}" for _, number in row) for row in reversed(self.rows)]
        return ",\n".join(codes) + "\n.\n" + ",\n".join(numbers) + "\n"


def slope_corners(level, span, rng, share):
    """Turns a shape's outer corners into triangles, so its edges read as slopes."""
    low, high = span
    for row in range(low, high):
        for column in range(9):
            if level.rows[row][column][0] != BRICK or rng.random() > share:
                continue
            up = level.is_brick(row + 1, column)
            down = level.is_brick(row - 1, column)
            left = level.is_brick(row, column - 1)
            right = level.is_brick(row, column + 1)
            if not up and not right and (down or left):
                level.rows[row][column][0] = TRI_BL
            elif not up and not left and (down or right):
                level.rows[row][column][0] = TRI_BR
            elif not down and not right and (up or left):
                level.rows[row][column][0] = TRI_TL
            elif not down and not left and (up or right):
                level.rows[row][column][0] = TRI_TR


def place_bombs(level, span, rng, kinds, count, left_only):
    """Bombs where their blast finds the most: a row bomb in a full row, a column bomb in a tall column,
    a square bomb in a crowd."""
    low, high = span
    candidates = []
    for row in range(low, high):
        for column in range(5 if left_only else 9):
            if level.rows[row][column][0] != BRICK:
                continue
            in_row = sum(level.is_brick(row, c) for c in range(9))
            in_column = sum(level.is_brick(r, column) for r in range(low, high))
            around = sum(level.is_brick(row + dr, column + dc) for dr in (-1, 0, 1) for dc in (-1, 0, 1)) - 1
            for kind in kinds:
                reach = {BOMB_ROW: in_row, BOMB_COLUMN: in_column, BOMB_CROSS: in_row + in_column,
                         BOMB_SQUARE: around * 1.5}[kind]
                candidates.append((reach + 2.0 * rng.random(), row, column, kind))
    candidates.sort(reverse=True)
    # Kind by kind in turn, so a level that teaches two kinds shows both.
    used = []
    turn = rng.randrange(len(kinds))
    while len(used) < count:
        kind = kinds[turn % len(kinds)]
        turn += 1
        spot = next(((row, column) for _, row, column, k in candidates if k == kind
                     and not any(abs(row - r) <= 1 and abs(column - c) <= 2 for r, c in used)), None)
        if spot is None:
            if turn > 4 * len(kinds) + count:
                break
            continue
        level.rows[spot[0]][spot[1]][0] = kind
        used.append(spot)


def place_items(level, span, rng, code, count, left_only):
    """Lasers where their line crosses many bricks; extra balls and rotators in the gaps of a shape."""
    low, high = span
    cells = [(row, column) for row in range(low, high) for column in range(5 if left_only else 9)
             if level.rows[row][column][0] == EMPTY]
    if not cells:
        return
    if code in LASERS:
        def reach(cell):
            row, column = cell
            in_row = sum(level.is_brick(row, c) for c in range(9))
            in_column = sum(level.is_brick(r, column) for r in range(low, high))
            return {LASER_ROW: in_row, LASER_COLUMN: in_column, LASER_CROSS: in_row + in_column}[code]
        cells.sort(key=lambda cell: (reach(cell) + 2.0 * rng.random()), reverse=True)
    else:
        rng.shuffle(cells)
    for row, column in cells[:count]:
        level.rows[row][column][0] = code


def assign_numbers(level, spans, rng, strength, balls, boss_span):
    """Numbers by block: shape bricks harder than their ground, a block's rows rising a little,
    higher blocks harder than lower ones, a boss four times as hard but for its keys. One number per
    role and row keeps a shape in one colour."""
    top = max(1, len(level.rows))
    for span in spans:
        low, high = span
        boss = span == boss_span
        lift = rng.choice([0.0, 0.04, 0.08])
        for row in range(low, high):
            height = row / top
            base = strength * balls * (0.7 + 0.6 * height) * (1.0 + lift * (row - low))
            for column in range(9):
                cell = level.rows[row][column]
                code = cell[0]
                if code == EMPTY or code >= 18:
                    continue
                role = level.roles[row][column]
                number = base * (1.35 if role == "shape" and level.roles[row].count("fill") else 1.0)
                if role == "fill" and any(r == "shape" for rs in level.roles[low:high] for r in rs):
                    number *= 0.6
                if boss and code == BRICK:
                    number *= 4.0
                if code in BOMBS:
                    number *= 0.5  # bombs are the keys: softer than the bricks around them
                number = max(1, round(number))
                if boss and code == BRICK and role == "shape" and number >= 40:
                    cell[0], number = DOUBLE, (number + 1) // 2
                cell[1] = number


def block_style(number, rng):
    """Silhouettes first; grounds and carved bands, which fill the board, as the levels go on."""
    if number <= 14:
        return "silhouette"
    filled = min(0.55, 0.1 + number / 300)
    carved = min(0.3, number / 400)
    roll = rng.random()
    return "filled" if roll < filled else "carved" if roll < filled + carved else "silhouette"


def place_boss_keys(level, span, rng):
    """A boss is cracked, not ground down: a soft row bomb in each of its rows, and two column lasers
    in the row under it whose beams run up through the whole block."""
    low, high = span
    for row in range(low, high):
        bricks = [column for column in range(9) if level.rows[row][column][0] == BRICK]
        if len(bricks) < 3:
            continue
        left = [column for column in bricks if column < 4] or bricks
        level.rows[row][rng.choice(left)][0] = BOMB_ROW
    if low > 0:
        for column in (2, 6):
            if level.rows[low - 1][column][0] == EMPTY:
                level.rows[low - 1][column][0] = LASER_COLUMN


def make_level(number, strength, variant=0):
    rng = random.Random(f"{SEED}-{number}" + (f"-{variant}" if variant else ""))
    balls = balls_for(number)
    boss_block = None
    if number in TEACHING:
        plan = TEACHING[number]
        features = plan["features"]
        shapes = plan["shapes"]
        styles = ["filled" if plan.get("boss") else "silhouette"] * len(shapes)
        if plan.get("boss"):
            boss_block = 0
    else:
        features = rng.sample(ALL_FEATURES, k=rng.randint(2, 4))
        if number % 10 == 0:
            # A warm-up block, then the boss itself, and from level 50 on a guard above it.
            shapes = [rng.choice(["band", "stripes", "pyramid", "castle"]), rng.choice(BOSS_SHAPES)]
            styles = ["silhouette", "filled"]
            boss_block = 1
            if number >= 50:
                shapes.append(rng.choice(["crown", "funnel", "arch", "bridge"]))
                styles.append(block_style(number, rng))
        else:
            blocks = 2 + min(3, number // 35) + (1 if rng.random() < 0.3 else 0)
            shapes = rng.sample(MIX_SHAPES, k=blocks)
            styles = [block_style(number, rng) for _ in shapes]

    level = Level()
    # Empty rows at the bottom: the first turns are free, fewer of them as levels get harder.
    level.add_empty(5 if number <= 3 else max(2, 5 - number // 30))
    spans = []
    for index, (name, style) in enumerate(zip(shapes, styles)):
        if index:
            level.add_empty(rng.choice([1, 1, 2]) if number > 20 else 2)
        mask = SHAPES[name]
        if rng.random() < 0.5:
            mask = [line[::-1] for line in mask]
        spans.append(level.add_block(mask, style))

    for index, span in enumerate(spans):
        symmetric = level.symmetric(span)
        if index == boss_block:
            place_boss_keys(level, span, rng)
            if symmetric:
                level.mirror_left_half(span)
            continue
        if "triangles" in features:
            slope_corners(level, span, rng, 1.0 if number in (4, 5) else 0.5)
        kinds = []
        for feature, kind in (("row_bombs", BOMB_ROW), ("column_bombs", BOMB_COLUMN),
                              ("cross_bombs", BOMB_CROSS), ("square_bombs", BOMB_SQUARE)):
            if feature in features:
                kinds.append(kind)
        if "bombs" in features:
            kinds = list(BOMBS)
        size = span[1] - span[0]
        if kinds:
            # A level that teaches bombs shows each kind it teaches in every block.
            count = max(1, size // 3, len(kinds) if number in TEACHING else 1)
            place_bombs(level, span, rng, kinds, count, symmetric)
        if "lasers" in features:
            place_items(level, span, rng, rng.choice(LASERS) if number > 9 else LASER_ROW, 1, symmetric)
            if number == 9:
                place_items(level, span, rng, LASER_COLUMN, 1, symmetric)
        if "plus" in features:
            place_items(level, span, rng, PLUS_BALL, 1, symmetric)
        if "rotators" in features:
            place_items(level, span, rng, ROTATOR, 1, symmetric)
        if symmetric:
            level.mirror_left_half(span)
    assign_numbers(level, spans, rng, strength, balls, spans[boss_block] if boss_block is not None else None)
    return level, balls


def strengths():
    """The tuned strength and layout of each level: {level: {"strength": s, "variant": v}}."""
    if not STRENGTHS.exists():
        return {}
    return {int(key): value for key, value in json.loads(STRENGTHS.read_text()).items()}


def save_strengths(table):
    ordered = {str(level): table[level] for level in sorted(table)}
    STRENGTHS.write_text(json.dumps(ordered, indent=0).replace("\n", "").replace("},", "},\n") + "\n")


def write_level(folder, number, strength, variant=0):
    level, balls = make_level(number, strength, variant)
    (folder / f"mapdata{number}.txt").write_text(level.text())
    return balls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--level", type=int, help="write only this level")
    parser.add_argument("--strength", type=float, help="the strength of that level (default: the table's)")
    parser.add_argument("--count", type=int, default=LEVEL_COUNT, help="levels in the set")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "data", help="folder to write")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    table = strengths()
    numbers = [args.level] if args.level else range(1, args.count + 1)
    for number in numbers:
        known = table.get(number, {})
        strength = args.strength if args.strength is not None else known.get("strength", default_strength(number))
        write_level(args.out, number, strength, known.get("variant", 0))
    balls = [str(balls_for(number)) for number in range(1, args.count + 1)]
    (args.out / "ball_starting.txt").write_text("\n".join(balls) + "\n")


if __name__ == "__main__":
    main()
