#!/usr/bin/env python3
"""A level designer's round trip, ending in the real window under Xvfb.

A new level is written into a folder of its own beside two of the game's
levels, with the slips a hand-written text has (an empty cell between two
commas, blanks, trailing commas). Then, as a designer would:
  levels list DIR              the new level's row: rows, bricks, specials, balls;
  levels check DIR --level 3   passes, and names the empty cell by line and column;
  levels render 3 FILE         draws it and says how many rows it has;
  play --level 3 --data DIR    opens it in the window at once, its bricks where
                               the text puts them, and leaves no profile behind.

Exits 0 only when every step shows what it should; otherwise prints what was
seen and exits 1.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import (  # noqa: E402  (the shared helpers)
    Failure, Window, run, start_xvfb, stop, WIDTH, HEIGHT, START_EFFECT_SECONDS)

SOURCE_DATA = Path(__file__).resolve().parents[2] / "data"
PIXELS_PER_UNIT = 75.0
X_START, PITCH, Y_START = 4.16, 1.04, -2.27

# Level 3, top row first: a row of three bricks of 4 in the middle of the fifth row, a laser beside them, and an
# empty cell typed by mistake in that row (line 5), which takes no place.
LEVEL_ROWS = [
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,18, 1 ,,1,1,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
    "0,0,0,0,0,0,0,0,0,",
]
NUMBER_ROWS = [row.replace("18", "0").replace(" 1 ,,", "4,").replace("1", "4") for row in LEVEL_ROWS]
EMPTY_CELL = "mapdata3.txt:5:12: warning: empty code between two commas takes no place"
# The bricks: row 4 (the fifth from the top of nine), columns 5, 4 and 3; the laser in column 6.
BRICK_CELLS = [(4, 5), (4, 4), (4, 3)]
EMPTY_CELLS = [(4, 1), (2, 4), (6, 4)]
LEVEL_LINE = "playing level 3 of "


def to_window(wx, wy):
    return round(WIDTH / 2 + PIXELS_PER_UNIT * wx), round(HEIGHT / 2 - PIXELS_PER_UNIT * wy)


def cell_point(row, column):
    # Away from the brick's number, as a player's eye would find its colour.
    return to_window(X_START - PITCH * column + 0.3, Y_START + PITCH * row + 0.3)


def tool(binary, *arguments):
    result = subprocess.run([binary, *arguments], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def write_folder(folder):
    folder.mkdir()
    for name in ("mapdata1.txt", "mapdata2.txt"):
        shutil.copy(SOURCE_DATA / name, folder / name)
    counts = (SOURCE_DATA / "ball_starting.txt").read_text().splitlines()[:2] + ["6"]
    (folder / "ball_starting.txt").write_text("\n".join(counts) + "\n")
    (folder / "mapdata3.txt").write_text("\n".join(LEVEL_ROWS) + "\n.\n" + "\n".join(NUMBER_ROWS) + "\n")


def check_tools(binary, folder, picture, problems):
    code, out, err = tool(binary, "levels", "list", str(folder))
    row = next((line.split() for line in out.splitlines() if line.split()[:1] == ["3"]), None)
    if code != 0 or row != ["3", "9", "3", "1", "6", "4"]:
        problems.append(f"levels list: code {code}, row of level 3 {row}\n{out}{err}")

    code, out, err = tool(binary, "levels", "check", str(folder), "--level", "3")
    shown = out.replace(str(folder) + "/", "")
    if code != 0 or EMPTY_CELL not in shown.splitlines() or "level 3, 0 errors, 1 warnings" not in shown:
        problems.append(f"levels check --level 3: code {code}\n{shown}{err}")

    code, out, err = tool(binary, "--data", str(folder), "levels", "render", "3", str(picture))
    if code != 0 or "level 3: 9 rows (81 cells)" not in out or not picture.is_file():
        problems.append(f"levels render: code {code}\n{out}{err}")


def play_level(binary, folder, home, shots, log, problems):
    server, display = start_xvfb(log)
    game = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=str(home / "data"),
                   XDG_STATE_HOME=str(home / "state"), XDG_CACHE_HOME=str(home / "cache"))
        env.pop("SDL_VIDEODRIVER", None)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        game = subprocess.Popen([binary, "play", "--level", "3", "--data", str(folder), "--window",
                                 f"{WIDTH}x{HEIGHT}"], env=env, stdout=log, stderr=log, start_new_session=True)
        run(["xdotool", "search", "--sync", "--name", "^Brickvolley$"], env, timeout=30.0)
        window = Window(env, shots)
        time.sleep(START_EFFECT_SECONDS + 0.5)
        shot = window.screenshot("level-3-opened.png")
        frame = window.frame()

        def pixel(point):
            x, y = point
            at = (y * WIDTH + x) * 3
            return tuple(frame[at:at + 3])

        background = pixel(cell_point(*EMPTY_CELLS[0]))
        for row, column in EMPTY_CELLS:
            if pixel(cell_point(row, column)) != background:
                problems.append(f"cell ({row}, {column}) should be empty: {pixel(cell_point(row, column))}")
        for row, column in BRICK_CELLS:
            if pixel(cell_point(row, column)) == background:
                problems.append(f"no brick at cell ({row}, {column}) in {shot}")
        stop(game)
        if game.returncode != 0:
            problems.append(f"the game ended with code {game.returncode} on a quit")
    finally:
        stop(game)
        stop(server)
    log.flush()
    text = Path(log.name).read_text(errors="replace")
    if LEVEL_LINE not in text or "mapdata3.txt:5:12: warning" not in text:
        problems.append("the log does not show level 3 starting from the folder")
    if (home / "data" / "brickvolley" / "prefs.sqlite").exists():
        problems.append("a profile was written: trying a level must leave the player's progress alone")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    shots = Path(args.shots)
    shots.mkdir(parents=True, exist_ok=True)
    problems = []
    with tempfile.TemporaryDirectory(prefix="brickvolley-design-") as scratch:
        home = Path(scratch)
        folder = home / "levels"
        write_folder(folder)
        check_tools(args.binary, folder, shots / "level-3-render.png", problems)
        with open(home / "game.log", "w+") as log:
            try:
                play_level(args.binary, folder, home, shots, log, problems)
            except (Failure, subprocess.SubprocessError) as error:
                problems.append(str(error))
            if problems:
                log.seek(0)
                print(log.read()[-4000:], file=sys.stderr)
    if problems:
        print("FAILED:\n" + "\n".join(problems), file=sys.stderr)
        return 1
    print(f"designed, listed, checked, rendered and played: {shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
