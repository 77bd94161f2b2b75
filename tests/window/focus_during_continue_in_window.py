#!/usr/bin/env python3
"""Switches to another window during the continue offer and comes back to the same offer.

On levels of its own (level 2's bricks stand at both edges of the lowest
row), level 2 is missed straight up, so its bricks reach the danger line
and the continue offer counts down. While it does, the focus goes to a
second window for longer than the whole countdown and then comes back:
the offer is still there with the time it had when the focus left, no
Game Over came meanwhile, and its countdown runs on once the player is
back. The countdown's bar is measured in the window's pixels.

Exits 0 when all of that holds; otherwise prints what was seen and exits 1.
"""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import (  # noqa: E402
    PLAY_BUTTON, START_EFFECT_SECONDS, STRAIGHT_UP, Failure, near, run, run_test, saved_level, wait_for,
    write_losing_levels)

BAR_ROW = 570                    # the countdown's bar across the offer's card
BAR_LEFT, BAR_WIDTH = 124, 472
DANGER = (0xff, 0x4d, 0x6d)      # the bar's fill
PAY_BUTTON = (540, 880)          # on the offer's gold Pay button, right of its label
GOLD = (0xff, 0xd2, 0x3f)
AWAY_SECONDS = 9.0               # longer than the offer's 7 s countdown


def countdown(window):
    """The share of the countdown left, from the bar's red length, or None when no offer is shown."""
    frame = window.frame()
    if not near(window.pixel(PAY_BUTTON, frame), GOLD):
        return None
    red = sum(1 for x in range(BAR_LEFT, BAR_LEFT + BAR_WIDTH)
              if near(window.pixel((x, BAR_ROW), frame), DANGER, 50))
    return red / BAR_WIDTH


def play(args, session):
    profile = session.folder("brickvolley-profile-")
    other_profile = session.folder("brickvolley-other-")
    data = profile / "levels"
    write_losing_levels(data)
    session.script(profile, "prefs set b 2\nquit\n", "--data", str(data))
    game = session.launch(profile, "--data", str(data), "--network", "online")
    window = session.window
    game_window = window.window_ids()[0]
    window.settle()
    window.tap(PLAY_BUTTON)  # the newest level: 2
    wait_for(lambda: saved_level(profile, 2), 30.0, game, "level 2 to start")
    time.sleep(START_EFFECT_SECONDS)

    # A miss up the empty middle: the bricks step down to the danger line.
    window.drag(STRAIGHT_UP)
    wait_for(lambda: countdown(window) is not None, 20.0, game, "the continue offer")
    other = session.launch_other(other_profile)
    others = wait_for(lambda: [wid for wid in window.window_ids() if wid != game_window], 20.0, game,
                      "the second window")
    # With no window manager the second window opens over the middle of the offer: move it to the top left
    # corner, clear of the countdown's bar and the Pay button the test reads.
    # Once it is on the screen (moved before, SDL would put it back in the middle as it shows it), every window
    # the search finds for it is moved to the corner: SDL's top-level window and what it holds.
    def shown_others():
        out = run(["xdotool", "search", "--onlyvisible", "--name", "^Brickvolley$"], window.env, check=False)
        return [wid for wid in out.split() if wid != game_window]

    others = wait_for(shown_others, 20.0, game, "the second window on the screen")
    time.sleep(0.5)
    for other_id in others:
        run(["xdotool", "windowmove", "--sync", other_id, "0", "0"], window.env, check=False)
    # The game draws again what the second window had covered: the video button's left end (under where the
    # second window opened) has the colour of its right end (never covered) once more.
    def offer_clear():
        frame = window.frame()
        return near(window.pixel((250, 740), frame), window.pixel((555, 740), frame), 12)

    wait_for(offer_clear, 10.0, game, "the offer clear of the second window")
    left_at = countdown(window)
    if left_at is None or left_at <= 0.05:
        raise Failure(f"the offer ran out before the focus could leave ({left_at})")
    window.screenshot("offer-before-leaving.png")
    window.focus(others[0])
    print(f"the offer had {left_at:.2f} of its time; away for {AWAY_SECONDS:.0f} s", flush=True)
    time.sleep(AWAY_SECONDS)
    window.focus(game_window)
    session.stop_other(other)
    time.sleep(0.2)

    back_at = countdown(window)
    window.screenshot("offer-after-coming-back.png")
    if back_at is None:
        raise Failure("the offer is gone after the focus came back (the level was lost meanwhile)")
    if abs(back_at - left_at) > 0.12:
        raise Failure(f"the offer had {left_at:.2f} of its time when the focus left and {back_at:.2f} on coming back")
    time.sleep(1.5)
    later = countdown(window)
    if later is None or later >= back_at:
        raise Failure(f"the countdown does not run on once the player is back ({back_at:.2f}, then {later})")
    return f"the offer held at {left_at:.2f} while away and ran on from {back_at:.2f} to {later:.2f}"


if __name__ == "__main__":
    sys.exit(run_test(__doc__, play, "focus-game.log"))
