#!/usr/bin/env python3
"""Sets each level's strength (how hard its numbers are) from what the auto-player manages.

    tools/tune_levels.py [--levels 31-60] [--jobs 6]

For every level it starts from the generator's saw of difficulty and plays the level:

* the auto-player must win it, with seed 1 and with seed 2, levels 1 to 30 without a continue and
  later levels with at most one (two on a boss): the promise is at most three, the margin and the
  second seed keep the set honest when the game changes a little;
* from level 31 on, both blind baselines should lose it; if one wins, the numbers go up while the
  auto-player still wins, and when that fails another layout of the level is tried.

It writes the chosen level into data/ and its strength and layout into tools/level_strengths.json,
so tools/make_levels.py makes the same level again.
"""
import argparse
import concurrent.futures
import json
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import levels_report  # noqa: E402
import make_levels  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
VARIANTS = 4
STEPS = 7
SEEDS = (1, 2)


def budget(level):
    if level <= 30:
        return 0
    return 2 if level % 10 == 0 else 1


def tune(level, binary, folder, start, variant):
    """The strength and layout chosen for `level`, and what the players did with it."""
    tried = []
    for layout in range(variant, variant + VARIANTS):
        strength, passing, failing = start, None, None
        for _ in range(STEPS):
            strength = round(strength, 3)  # the strength as the table keeps it: a level is sensitive to it
            make_levels.write_level(folder, level, strength, layout)
            # The proof plays seed 1; a second seed must manage too, so that a small change to the game
            # (a random draw more or less, a ball path a hair apart) does not tip a level over.
            best, *others = [levels_report.autoplay(binary, folder, level, "best", seed) for seed in SEEDS]
            fits = all(result["won"] and result.get("continues", 0) <= budget(level) for result in [best, *others])
            blinds = []
            if fits and level >= 31:
                blinds = [levels_report.autoplay(binary, folder, level, policy)
                          for policy in ("blind-shallow", "blind-steep")]
            beaten = not any(result["won"] for result in blinds)
            tried.append((layout, strength, fits, beaten, best))
            if fits and beaten:
                return {"strength": round(strength, 3), "variant": layout}, best, blinds
            if fits:
                passing = strength
                strength = (strength + failing) / 2 if failing else strength * 1.3
            else:
                failing = strength
                strength = (strength + passing) / 2 if passing else strength * 0.7
            if failing and passing and failing - passing < 0.03 * passing:
                break
        if level < 31:
            break
    # No layout keeps the blind players out: the hardest strength the auto-player still managed.
    fitting = [entry for entry in tried if entry[2]]
    layout, strength, _, _, best = max(fitting, key=lambda entry: entry[1]) if fitting else min(tried, key=lambda e: e[1])
    return {"strength": round(strength, 3), "variant": layout}, best, []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", type=pathlib.Path, default=ROOT / "build" / "release" / "brickvolley")
    parser.add_argument("--levels", default=f"1-{make_levels.LEVEL_COUNT}")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--restart", action="store_true", help="start from the generator's saw, not the table")
    args = parser.parse_args()
    first, _, last = args.levels.partition("-")
    levels = range(int(first), int(last or first) + 1)
    table = make_levels.strengths()
    data = ROOT / "data"
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        shutil.copy(data / "ball_starting.txt", folder / "ball_starting.txt")
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {}
            for level in levels:
                known = table.get(level, {})
                start = make_levels.default_strength(level) if args.restart else known.get(
                    "strength", make_levels.default_strength(level))
                futures[pool.submit(tune, level, args.binary, folder, start, known.get("variant", 0))] = level
            for future in concurrent.futures.as_completed(futures):
                level = futures[future]
                choice, best, blinds = future.result()
                table[level] = choice
                make_levels.write_level(data, level, choice["strength"], choice["variant"])
                blind = " ".join(f"{r.get('policy', '?')}={'won' if r['won'] else r.get('outcome', 'lost')}"
                                 for r in blinds)
                print(f"level {level}: strength {choice['strength']} layout {choice['variant']}: "
                      f"won={best['won']} turns={best.get('turns')} continues={best.get('continues')} {blind}",
                      flush=True)
                make_levels.save_strengths(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
