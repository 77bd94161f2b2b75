#!/usr/bin/env python3
"""Proves the level set with the auto-player and writes data/levels-report.md and the difficulty plot.

    tools/levels_report.py [--binary build/release/brickvolley] [--data data] [--jobs 6]

Every level is played five times, each in its own `brickvolley autoplay` process: by the auto-player
(the best of --aims candidate aims a turn) twice with the same seed, by the human player (one aim a
turn, at the lowest brick, through a gap or off the wall, with a hand that is 1.5 degrees off at most),
and by the two blind baselines, which aim without looking (blind-shallow: slider 0.03 then 0.97;
blind-steep: 0.42 then 0.58). The report lists what each one managed and checks what the set promises:

* the auto-player wins every level, levels 1 to 30 without a continue and every level with at most 3;
* each blind baseline wins at most a third of levels 31 to 150;
* the human player wins at least two thirds of levels 31 to 150 with at most 3 continues, and no level
  has more than half its turns without a broken brick for it;
* levels 1 to 5 are won with three stars;
* the auto-player, run a second time with the same seed, ends every level the same way.

The plot (gnuplot) shows the auto-player's turns and continues against the level number. The exit
code is 0 when every promise holds.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
POLICIES = ("best", "human", "blind-shallow", "blind-steep")
BLOCK = 30
# The auto-player's run once more with the same seed: it must end the same way.
AGAIN = "again"
REPEATED = ("won", "turns", "continues", "score", "stars")


def autoplay(binary, data, level, policy, seed=1, aims=12, jobs=1, extra=()):
    """One level by one policy; the JSON line the auto-player prints."""
    command = [str(binary), "--data", str(data), "--seed", str(seed), "autoplay", "--level", str(level),
               "--policy", policy, "--aims", str(aims), "--jobs", str(jobs), *extra]
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    for line in done.stdout.splitlines():
        if line.startswith("{"):
            return json.loads(line)
    return {"level": level, "policy": policy, "won": False, "outcome": "error",
            "error": (done.stderr or done.stdout).strip()[-300:]}


def play_all(binary, data, levels, jobs, aims, seed):
    """Every level by every policy, `jobs` processes at once; results[policy][level]."""
    results = {policy: {} for policy in (*POLICIES, AGAIN)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(autoplay, binary, data, level, "best" if policy == AGAIN else policy, seed, aims):
                   (policy, level) for level in levels for policy in (*POLICIES, AGAIN)}
        for done, future in enumerate(concurrent.futures.as_completed(futures), start=1):
            policy, level = futures[future]
            results[policy][level] = future.result()
            if done % 30 == 0:
                print(f"  {done}/{len(futures)} runs", file=sys.stderr, flush=True)
    return results


def level_facts(data, level):
    """Rows and bricks of a level text, and its balls from ball_starting.txt."""
    text = (data / f"mapdata{level}.txt").read_text()
    codes = [int(token) for token in text.split(".")[0].replace("\n", "").split(",") if token.strip()]
    balls = (data / "ball_starting.txt").read_text().split("\n")[level - 1].strip()
    return {"rows": (len(codes) + 8) // 9, "bricks": sum(1 <= code <= 10 for code in codes), "balls": int(balls)}


def promises(results, levels):
    best = results["best"]
    checks = []
    lost = [level for level in levels if not best[level]["won"]]
    checks.append(("the auto-player wins every level", not lost, f"not won: {lost}" if lost else "all won"))
    early = [level for level in levels if level <= 30 and best[level].get("continues", 0) > 0]
    checks.append(("levels 1 to 30 without a continue", not early, f"with continues: {early}" if early else "none"))
    many = [level for level in levels if best[level].get("continues", 0) > 3]
    checks.append(("every level with at most 3 continues", not many, f"more: {many}" if many else "none"))
    late = [level for level in levels if level >= 31]
    for policy in ("blind-shallow", "blind-steep"):
        wins = [level for level in late if results[policy][level]["won"]]
        checks.append((f"{policy} wins at most a third of levels 31 to 150", len(wins) * 3 <= max(1, len(late)),
                       f"{len(wins)} of {len(late)}"))
    human = results["human"]
    won = [level for level in late if human[level]["won"] and human[level].get("continues", 0) <= 3]
    checks.append(("the human player wins at least two thirds of levels 31 to 150 with at most 3 continues",
                   len(won) * 3 >= 2 * len(late), f"{len(won)} of {len(late)}"))
    idle = [level for level in levels if 2 * human[level].get("turnsWithoutBreak", 0) > human[level].get("turns", 0)]
    checks.append(("no level has more than half its turns without a break for the human player", not idle,
                   f"more: {idle}" if idle else "none"))
    stars = [level for level in levels if level <= 5 and best[level].get("stars", 0) < 3]
    checks.append(("levels 1 to 5 won with three stars", not stars, f"fewer: {stars}" if stars else "all three"))
    errors = [f"{policy} {level}: {results[policy][level].get('error', '?')}" for policy in (*POLICIES, AGAIN)
              for level in levels if results[policy][level].get("outcome") == "error"]
    checks.append(("every run played its level to the end", not errors, "; ".join(errors) if errors else "all"))
    differ = [level for level in levels
              if any(best[level].get(key) != results[AGAIN][level].get(key) for key in REPEATED)]
    checks.append(("a seeded run gives the same turns and score twice", not differ,
                   f"differ: {differ}" if differ else "every level"))
    mismatches = sum(best[level].get("replayMismatches", 0) for level in levels)
    checks.append(("every chosen aim replayed exactly as its snapshot played it", mismatches == 0,
                   f"{mismatches} mismatches"))
    return checks


def blocks(results, levels, policy="human"):
    """The policy's figures per block of BLOCK levels: (first, last, played, won, won with at most 3 continues,
    continues of the won levels, turns, share of turns without a break)."""
    rows = []
    for first in range(min(levels), max(levels) + 1, BLOCK):
        block = [level for level in levels if first <= level < first + BLOCK]
        played = [results[policy][level] for level in block]
        won = [result for result in played if result.get("won")]
        turns = sum(result.get("turns", 0) for result in played)
        idle = sum(result.get("turnsWithoutBreak", 0) for result in played)
        rows.append((first, block[-1], len(block), len(won), sum(result.get("continues", 0) <= 3 for result in won),
                     sum(result.get("continues", 0) for result in won), turns, idle / turns if turns else 0.0))
    return rows


def block_lines(rows):
    lines = ["| levels | won | won, continues | turns | turns without a break |",
             "| --- | ---: | ---: | ---: | ---: |"]
    for first, last, count, won, _, continues, turns, idle in rows:
        lines.append(f"| {first} to {last} | {won} of {count} | {continues} | {turns} | {idle:.0%} |")
    return lines


def plot(results, levels, picture):
    best = results["best"]
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as table:
        for level in levels:
            table.write(f"{level} {best[level].get('turns', 0)} {best[level].get('continues', 0)}\n")
        name = table.name
    script = f"""
set terminal pngcairo size 1400,620 font "DejaVu Sans,11" background rgb "#161826"
set output "{picture}"
set border lc rgb "#9aa0bd"
set key top left textcolor rgb "#f1f2f6"
set title "Brickvolley levels: the auto-player's turns and continues" textcolor rgb "#f1f2f6"
set xlabel "level" textcolor rgb "#f1f2f6"
set ylabel "turns" textcolor rgb "#4cc9f0"
set y2label "continues" textcolor rgb "#ff4d6d"
set xrange [0:{max(levels) + 1}]
set yrange [0:*]
set y2range [0:4]
set y2tics 0,1,3 textcolor rgb "#ff4d6d"
set ytics nomirror textcolor rgb "#4cc9f0"
set xtics 10 textcolor rgb "#f1f2f6"
set grid xtics ytics lc rgb "#30344d"
set style fill solid 0.8
plot "{name}" using 1:3 axes x1y2 with boxes lc rgb "#ff4d6d" title "continues", \\
     "{name}" using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb "#4cc9f0" title "turns"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.unlink(name)


RENDERED = (1, 10, 50, 100, 150)


def render_levels(binary, data, folder, levels):
    """Pictures of a few levels, every row, as `brickvolley levels render` draws them."""
    folder.mkdir(parents=True, exist_ok=True)
    shown = [level for level in RENDERED if level in levels]
    for level in shown:
        subprocess.run([str(binary), "--data", str(data), "levels", "render", str(level),
                        str(folder / f"level{level}.png")], check=True)
    return shown


def write_report(results, levels, data, report, picture, args, checks, rendered):
    best = results["best"]
    facts = {level: level_facts(data, level) for level in levels}
    wall = [best[level].get("wallSeconds", 0.0) for level in levels]
    lines = [
        "# The level set, proved",
        "",
        "Written by `make levels-report` (`tools/levels_report.py`): every level played by the auto-player",
        f"(`brickvolley autoplay`, seed {args.seed}, {args.aims} candidate aims a turn, each tried in a forked",
        "snapshot of the game) and by the two blind baselines, which aim without looking: `blind-shallow`",
        "(slider 0.03, then 0.97) and `blind-steep` (0.42, then 0.58). Every player may take up to three",
        "continues, paid with the 50 diamonds it is given. The human player aims once a turn as a person would",
        "(`--policy human`: at the lowest brick, through a gap or off the wall, 1.5 degrees off at most).",
        "",
        "## What the set promises",
        "",
        "| promise | holds | |",
        "| --- | --- | --- |",
    ]
    for text, holds, detail in checks:
        lines.append(f"| {text} | {'yes' if holds else '**no**'} | {detail} |")
    lines += [
        "",
        f"Auto-player wall time on this machine ({os.cpu_count()} cores, one candidate at a time per level, "
        f"{args.jobs} levels at once): {sum(wall):.1f} s for the whole set, {sum(wall) / len(wall):.2f} s a level "
        f"on average, {max(wall):.2f} s at most (level {levels[wall.index(max(wall))]}).",
        "",
        "The human player, block by block (continues: of the levels it won):",
        "",
        *block_lines(blocks(results, levels)),
        "",
        "![turns and continues against the level number](../docs/levels-difficulty.png)",
        "",
        "Levels " + ", ".join(str(level) for level in rendered) + " as `brickvolley levels render` draws them "
        "(the framed rows stand on the board at the start; the rest enter from the top):",
        "",
        "| " + " | ".join(f"level {level}" for level in rendered) + " |",
        "| " + " | ".join("---" for _ in rendered) + " |",
        "| " + " | ".join(f"![level {level}](../docs/levels/level{level}.png)" for level in rendered) + " |",
        "",
        "## Every level",
        "",
        "turns / continues / stars for each player; a dash: not won. The human player's turns without a break",
        "follow its turns.",
        "",
        "| level | balls | rows | bricks | auto-player | score | wall s | human | idle | blind-shallow | blind-steep |",
        "| ---: | ---: | ---: | ---: | --- | ---: | ---: | --- | ---: | --- | --- |",
    ]

    def cell(result):
        played = f"{result.get('turns', 0)} / {result.get('continues', 0)} / {result.get('stars', 0)}"
        return played if result.get("won") else f"- ({result.get('outcome', '?')} after {result.get('turns', 0)})"

    for level in levels:
        result = best[level]
        lines.append(f"| {level} | {facts[level]['balls']} | {facts[level]['rows']} | {facts[level]['bricks']} | "
                     f"{cell(result)} | {result.get('score', 0)} | {result.get('wallSeconds', 0):.2f} | "
                     f"{cell(results['human'][level])} | {results['human'][level].get('turnsWithoutBreak', 0)} | "
                     f"{cell(results['blind-shallow'][level])} | {cell(results['blind-steep'][level])} |")
    report.write_text("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", type=pathlib.Path, default=ROOT / "build" / "release" / "brickvolley")
    parser.add_argument("--data", type=pathlib.Path, default=ROOT / "data")
    parser.add_argument("--jobs", type=int, default=6, help="autoplay processes at once")
    parser.add_argument("--aims", type=int, default=12)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--levels", default=None, help="A-B: only these levels (the report is not written)")
    parser.add_argument("--report", type=pathlib.Path, default=ROOT / "data" / "levels-report.md")
    parser.add_argument("--plot", type=pathlib.Path, default=ROOT / "docs" / "levels-difficulty.png")
    args = parser.parse_args()
    count = sum(1 for line in (args.data / "ball_starting.txt").read_text().splitlines() if line.strip())
    levels = list(range(1, count + 1))
    if args.levels:
        first, _, last = args.levels.partition("-")
        levels = list(range(int(first), int(last or first) + 1))
    results = play_all(args.binary, args.data, levels, args.jobs, args.aims, args.seed)
    checks = promises(results, levels)
    for text, holds, detail in checks:
        print(f"{'ok  ' if holds else 'FAIL'} {text}: {detail}")
    print("\n".join(block_lines(blocks(results, levels))))
    if not args.levels:
        plot(results, levels, args.plot)
        rendered = render_levels(args.binary, args.data, args.plot.parent / "levels", levels)
        write_report(results, levels, args.data, args.report, args.plot, args, checks, rendered)
        print(f"wrote {args.report} and {args.plot}")
    return 0 if all(holds for _, holds, _ in checks) else 1


if __name__ == "__main__":
    sys.exit(main())
