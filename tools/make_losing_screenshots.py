#!/usr/bin/env python3
"""Renders the README's screenshots of losing a level with the game's own script mode.

Three small levels of its own: two quick wins (five diamonds each), then a
level whose bricks stand in the lowest row. Straight shots up the empty middle
miss on purpose, so the bricks reach the danger line; the first continue is
paid, the second one cannot be, which leads through "not enough diamonds" to
the shop, and the offer then runs out into the loss.

    tools/make_losing_screenshots.py [--binary build/release/brickvolley] [--out docs/screenshots]
"""
import argparse
import pathlib
import subprocess
import sys
import tempfile

EMPTY = ",".join(["0"] * 9)


def level(rows_from_top, numbers_from_top):
    """Nine rows: the given ones at the top of the list are the board's highest rows."""
    return ",\n".join(rows_from_top) + "\n.\n" + ",\n".join(numbers_from_top) + "\n"


def write_levels(folder):
    stacked = [EMPTY] * 7 + ["0,0,0,0,1,0,0,0,0"] * 2
    danger_codes = ["3,1,1,0,0,0,1,1,4", EMPTY, "0,2,0,0,0,0,0,2,0", EMPTY, EMPTY,
                    "0,0,7,0,0,0,8,0,0", EMPTY, EMPTY, "1,1,0,0,0,0,0,1,1"]
    danger_numbers = ["24,31,18,0,0,0,22,35,27", EMPTY, "0,12,0,0,0,0,0,9,0", EMPTY, EMPTY,
                      "0,0,6,0,0,0,6,0,0", EMPTY, EMPTY, "14,21,0,0,0,0,0,17,11"]
    (folder / "ball_starting.txt").write_text("3\n3\n12\n")
    (folder / "mapdata1.txt").write_text(level(stacked, stacked))
    (folder / "mapdata2.txt").write_text(level(stacked, stacked))
    (folder / "mapdata3.txt").write_text(level(danger_codes, danger_numbers))


def miss():
    # Straight up the empty middle and back: nothing is hit, the turn ends, the board steps.
    return "press 0 3\nrelease\nwait 4\n"


def script(out):
    shot = lambda name: f"screenshot {out / name}\n"
    return "".join([
        "start 1\nwait 2.2\n",                            # past the start effect
        "press 0 3\nrelease\nwait 4.5\n", shot("first-win.png"),
        "click ControlEndgame.ButtonNext\nwait 1\n",
        "press 0 3\nrelease\nwait 4.5\n",
        "click ControlEndgame.ButtonNext\nwait 2.2\n", shot("warning.png"),
        "press 0 3\nrelease\nwait 5\n", shot("continue.png"),
        "click ControlContinue.ButtonContinue2\nwait 2\n",  # pays 5 of the 10
        miss(), miss(), miss(),
        "click ControlContinue.ButtonContinue2\nwait 0.6\n",  # 15 is too much: not enough diamonds
        "click NoDiamonds.OpenShopF\nwait 0.7\n", shot("shop.png"),
        "click Shop.CloseShop\nwait 9\n", shot("loss.png"),
        "dump\n",
    ])


def main():
    root = pathlib.Path(__file__).resolve().parents[1]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(root / "build" / "release" / "brickvolley"))
    parser.add_argument("--out", default=str(root / "docs" / "screenshots"))
    args = parser.parse_args()
    out = pathlib.Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="brickvolley-shots-") as work:
        folder = pathlib.Path(work)
        write_levels(folder)
        (folder / "run.script").write_text(script(out))
        result = subprocess.run([args.binary, "--data", str(folder), "--network", "online", "script",
                                 str(folder / "run.script")], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stderr, file=sys.stderr)
        return result.returncode
    print(f"screenshots in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
