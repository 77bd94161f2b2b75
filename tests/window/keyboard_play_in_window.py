#!/usr/bin/env python3
"""Plays level 1 with the keyboard only in the real window under Xvfb.

One click on the menu's Play opens level 1 of the game's own data; from
there on only keys, pressed with xdotool through the game's own SDL event
path: each turn Left or Right turns the aim from straight up toward the
lowest brick (a degree a press), Space fires, F fast-forwards the volley
(its badge shows under the top bar and goes at the end of the turn), until
the level is won; then R on the win panel replays the level, or, on a
build whose win panel has no Replay after a first win, Enter goes on to
level 2. Where the bricks stand is read back from the profile's preference
store.

Exits 0 when all of that happened; otherwise prints what was seen and exits 1.
"""
import math
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import (  # noqa: E402
    ACCENT, PANEL_SECONDS, PLAY_BUTTON, Failure, lowest_brick, near, read_prefs, run_test, saved_level, wait_for,
    won)

FAST_FORWARD_BADGE = (25, 180)   # the left end of the "x3" badge under the top bar

# Every win panel offers Replay once the end panel has it beside Next; until then a first win shows Next only
# and this test goes on with Enter instead. Set to True when the panel has Replay on every win.
REPLAY_ON_EVERY_WIN = True


def badge_shown(window):
    return near(window.pixel(FAST_FORWARD_BADGE), ACCENT)


def presses_toward(launch, target):
    """Left (positive) or Right (negative) presses from straight up to the aim at the target, a degree each."""
    degrees = math.degrees(math.atan2(target[1] - launch[1], target[0] - launch[0]))
    return round(degrees - 90.0)


def play_turn(window, game, profile, prefs, turn):
    target, launch = lowest_brick(prefs)
    presses = presses_toward(launch, target[:2])
    print(f"turn {turn}: launch ({launch[0]:.2f}, {launch[1]:.2f}) -> brick at ({target[0]:.2f}, {target[1]:.2f}): "
          f"{abs(presses)} x {'Left' if presses > 0 else 'Right'}", flush=True)
    if badge_shown(window):
        raise Failure(f"the fast-forward badge is still up when turn {turn} is aimed")
    for _ in range(abs(presses)):
        window.key("Left" if presses > 0 else "Right", pause=0.02)
    if turn == 1:
        window.screenshot("keyboard-aim.png")
    saved_before = prefs.get("h")
    window.key("space", pause=0.05)
    window.key("f", pause=0.0)
    fast = False
    try:
        wait_for(lambda: badge_shown(window), 1.5, game, "the fast-forward badge", interval=0.05)
        fast = True
        if turn == 1:
            window.screenshot("fast-forward.png")
    except Failure:
        if turn == 1:
            raise  # the first volley, aimed at the far end of the board, lasts long enough to see it
    wait_for(lambda: (lambda p: p if p and (won(p) or p.get("h") != saved_before) else None)(read_prefs(profile)),
             60.0, game, f"turn {turn} to end")
    return read_prefs(profile), fast


def play(args, session):
    profile = session.folder("brickvolley-profile-")
    game = session.launch(profile)
    window = session.window
    window.settle()
    window.tap(PLAY_BUTTON)  # the one click: the menu's Play opens level 1
    prefs = wait_for(lambda: saved_level(profile, 1), 30.0, game, "level 1 to start")
    window.settle()

    turns, fast_turns = 0, 0
    while not won(prefs):
        turns += 1
        if turns > args.max_turns:
            raise Failure(f"level 1 not won after {args.max_turns} turns")
        prefs, fast = play_turn(window, game, profile, prefs, turns)
        fast_turns += fast
        if not won(prefs):
            wait_for(lambda: not badge_shown(window), 5.0, game, "the badge to go at the end of the turn")
    time.sleep(PANEL_SECONDS)
    window.screenshot("keyboard-win.png")
    seen = f"won level 1 with the keys in {turns} turns, {fast_turns} of them fast-forwarded"

    if REPLAY_ON_EVERY_WIN:
        window.key("r")
        wait_for(lambda: saved_level(profile, 1), 15.0, game, "R on the win panel to replay level 1")
        return seen + "; R replayed it"
    # (Replay step not enabled: see REPLAY_ON_EVERY_WIN.) Enter goes on to the next level.
    window.key("Return")
    wait_for(lambda: saved_level(profile, 2), 15.0, game, "Enter on the win panel to start level 2")
    return seen + "; Enter started level 2 (the Replay step waits for Replay on every win)"


def arguments(parser):
    parser.add_argument("--max-turns", type=int, default=25)


if __name__ == "__main__":
    sys.exit(run_test(__doc__, play, "keyboard-game.log", arguments))
