#!/usr/bin/env python3
"""Sets each level's strength (how hard its numbers are) and layout from what the players manage.

    tools/tune_levels.py [--levels 31-60] [--jobs 6]

A level fits when

* the auto-player wins it, with seed 1 and with seed 2, levels 1 to 30 without a continue and later
  levels with at most one (two on a boss): the promise is at most three, the margin and the second
  seed keep the set honest when the game changes a little;
* the human player (one aim a turn, as a person aims), with seed 1 and with seed 2 (two hands, off
  in their own ways), breaks a brick in at least half its turns, and from level 31 on wins it with at
  most three continues;
* from level 31 on, both blind baselines lose it.

Levels 1 to 30 that already fit are left as they are. For a later level the tuner tries a few
layouts, each from the table's strength down, and keeps the hardest that fits. Where none fits it
keeps, for the set as a whole, what its promises allow: a level the human player wins though a blind
baseline does too while the blind players win at most a third of levels 31 to 150 (with a margin),
else the hardest level both blind players and the human player lose.

It writes the chosen level into data/ and its strength and layout into tools/level_strengths.json,
so tools/make_levels.py makes the same level again.
"""
import argparse
import concurrent.futures
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import levels_report  # noqa: E402
import make_levels  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
VARIANTS = 8
# The strengths tried, as shares of the table's strength, hardest first.
SHARES = (1.0, 0.85, 0.72, 0.62, 0.53, 0.45, 0.38, 0.32, 0.26)
SEEDS = (1, 2)
BLINDS = ("blind-shallow", "blind-steep")
# Blind wins and human wins kept away from the promises' edges (of 120 levels).
BLIND_MARGIN = 6
HUMAN_MARGIN = 6


def budget(level):
    if level <= 30:
        return 0
    return 2 if level % 10 == 0 else 1


def lively(result):
    """The human player broke a brick in at least half its turns."""
    return 2 * result.get("turnsWithoutBreak", 0) <= result.get("turns", 0)


def human_wins(result):
    return result["won"] and result.get("continues", 0) <= 3


def best_fits(binary, folder, level):
    results = [levels_report.autoplay(binary, folder, level, "best", seed) for seed in SEEDS]
    return all(result["won"] and result.get("continues", 0) <= budget(level) for result in results)


def explore(level, binary, scratch, start, variant):
    """Every (layout, strength) tried for `level` and what the cheap players did with it: a list of
    (layout, strength, human wins, human lively, blinds lose)."""
    folder = scratch / f"level{level}"
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(ROOT / "data" / "ball_starting.txt", folder / "ball_starting.txt")
    tried = []
    layouts = [variant] if level <= 30 else [variant, *[v for v in range(VARIANTS) if v != variant]]
    for layout in layouts:
        for share in SHARES:
            strength = round(start * share, 3)
            make_levels.write_level(folder, level, strength, layout)
            # Two hands, each a little off in its own way: a level one of them wins by luck does not count.
            humans = [levels_report.autoplay(binary, folder, level, "human", seed) for seed in SEEDS]
            wins = all(human_wins(human) for human in humans)
            busy = all(lively(human) for human in humans)
            blinds_lose = level <= 30 or not any(
                levels_report.autoplay(binary, folder, level, policy)["won"] for policy in BLINDS)
            tried.append((layout, strength, wins, busy, blinds_lose))
            # Softer numbers only help the blind players more.
            if (wins or level <= 30) and busy:
                break
    return folder, tried


def ranked(level, tried):
    """The fitting choices, best first: both promises, then a human win beside a blind one, then the hardest
    level nobody but the auto-player wins. Each list hardest first."""
    def hardest(entries):
        return sorted(entries, key=lambda entry: -entry[1])
    full = hardest([e for e in tried if e[3] and (e[2] or level <= 30) and e[4]])
    human_only = hardest([e for e in tried if e[3] and e[2] and not e[4]])
    nobody = hardest([e for e in tried if e[3] and not e[2] and e[4]])
    return full, human_only, nobody


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", type=pathlib.Path, default=ROOT / "build" / "release" / "brickvolley")
    parser.add_argument("--levels", default=f"1-{make_levels.LEVEL_COUNT}")
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()
    first, _, last = args.levels.partition("-")
    levels = range(int(first), int(last or first) + 1)
    table = make_levels.strengths()
    data = ROOT / "data"
    with tempfile.TemporaryDirectory() as scratch_name, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        scratch = pathlib.Path(scratch_name)
        # Early levels that already fit stay as they are.
        todo = []
        for level in levels:
            if level <= 30 and all(lively(levels_report.autoplay(args.binary, data, level, "human", seed))
                                   for seed in SEEDS):
                continue
            todo.append(level)
        futures = {}
        for level in todo:
            known = table.get(level, {})
            start = known.get("strength", make_levels.default_strength(level))
            futures[pool.submit(explore, level, args.binary, scratch, start, known.get("variant", 0))] = level
        options = {}
        for future in concurrent.futures.as_completed(futures):
            level = futures[future]
            folder, tried = future.result()
            options[level] = (folder, *ranked(level, tried))
            full, human_only, nobody = options[level][1:]
            print(f"level {level}: {len(tried)} tried, {len(full)} fit, {len(human_only)} human and blind, "
                  f"{len(nobody)} nobody", flush=True)

        # The set as a whole: the blind players' wins stay under a third of levels 31 to 150.
        late = [level for level in todo if level >= 31]
        blind_room = len(late) // 3 - BLIND_MARGIN
        human_need = (2 * len(late) + 2) // 3 + HUMAN_MARGIN
        human_count = sum(1 for level in late if options[level][1])
        choices = {}
        for level in todo:
            _, full, human_only, nobody = options[level]
            order = [full]
            if level >= 31 and not full:
                if human_only and blind_room > 0 and human_count < human_need:
                    order = [human_only, nobody]
                    blind_room -= 1
                    human_count += 1
                else:
                    order = [nobody, human_only]
            order.append([entry for entry in (full + human_only + nobody)])
            choices[level] = [entry for group in order for entry in group]

        # The auto-player checks the chosen level; where it cannot keep to its budget, the next choice.
        def settle(level):
            folder = options[level][0]
            for layout, strength, *_ in choices[level]:
                make_levels.write_level(folder, level, strength, layout)
                if best_fits(args.binary, folder, level):
                    return {"strength": strength, "variant": layout}
            return None

        for level, choice in zip(todo, pool.map(settle, todo)):
            if choice is None:
                print(f"level {level}: nothing fits, left as it was", flush=True)
                continue
            table[level] = choice
            make_levels.write_level(data, level, choice["strength"], choice["variant"])
            print(f"level {level}: strength {choice['strength']} layout {choice['variant']}", flush=True)
        make_levels.save_strengths(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
