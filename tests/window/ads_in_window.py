#!/usr/bin/env python3
"""Shows an interstitial in the real game window under Xvfb and closes it.

Level 3 is prepared in the profile (no interstitial comes before level 3)
and entered from the menu with Play, under remote settings of a 5 s pacing
delay. The focus goes to a second window for half a minute and comes back,
which makes the game ask for an interstitial (a quicker look at another
window would not): the ad card
covers the game with its countdown, its close button appears when it may be
closed, a click on it takes the card away, and the banner stays under the
board. Screenshots of each step go to --shots.

Exits 0 when all of that was seen; anything else prints what was seen and exits 1.
"""
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import PLAY_BUTTON, Failure, near, run_test, wait_for  # noqa: E402

CARD = (0xF6, 0xF3, 0xEC)          # the ad card and the banner strip
CARD_POINT = (80, 700)             # on the card, beside its picture
CLOSE_BUTTON = (616, 214)          # the card's close button, top right
CLOSE_RING = (596, 214)            # on its dark ring, beside the cross
BANNER_POINT = (300, 1188)         # on the banner strip under the controls (and under the menu's footer)
PACING_SECONDS = 5.0
AWAY_SECONDS = 31.0                # a return to the game counts after half a minute in another window


def play(args, session):
    profile = session.folder("brickvolley-ads-profile-")
    other_profile = session.folder("brickvolley-ads-other-")
    # Level 3 in progress, saved in the profile by a headless run.
    session.script(profile, "prefs set b 3\nstart 1\nquit\n")
    settings = profile / "ads.json"
    settings.write_text(json.dumps({"interstitialSeconds": 3, "delay": 0.5}))
    remote = profile / "remote.json"
    remote.write_text(json.dumps({"delay_interstital_time": PACING_SECONDS}))

    game = session.launch(profile, "--ad-settings", str(settings), "--remote-settings", str(remote))
    window = session.window
    started = time.monotonic()
    game_window = window.window_ids()[0]
    card = lambda point, tolerance=12: near(window.pixel(point), CARD, tolerance)  # noqa: E731
    wait_for(lambda: card(BANNER_POINT), 15.0, game, "the banner")
    window.screenshot("menu.png")
    window.tap(PLAY_BUTTON)
    time.sleep(2.0)
    window.settle()
    window.screenshot("banner.png")

    # The focus leaves for another window long enough to count, and comes back once the pacing allows one.
    other = session.launch_other(other_profile)
    others = wait_for(lambda: [wid for wid in window.window_ids() if wid != game_window], 20.0, game,
                      "the second window")
    time.sleep(max(0.0, PACING_SECONDS + 1.0 - (time.monotonic() - started)))
    window.focus(others[0])
    time.sleep(AWAY_SECONDS)
    window.focus(game_window)
    # The other window has done its part; it need not run on.
    session.stop_other(other)

    wait_for(lambda: card(CARD_POINT), 5.0, game, "the interstitial")
    time.sleep(0.5)
    if not card(CLOSE_RING, 30):
        raise Failure("the close button shows before the ad may be closed")
    window.screenshot("interstitial.png")
    wait_for(lambda: not card(CLOSE_RING, 30), 5.0, game, "the close button")
    window.screenshot("interstitial-closable.png")

    window.tap(CLOSE_BUTTON)
    wait_for(lambda: not card(CARD_POINT), 5.0, game, "the interstitial to close")
    window.settle()
    window.screenshot("after-interstitial.png")
    if not card(BANNER_POINT):
        raise Failure("the banner is gone after the interstitial")
    if game.poll() is not None:
        raise Failure(f"the game exited with {game.returncode}")
    return "interstitial shown and closed"


if __name__ == "__main__":
    sys.exit(run_test(__doc__, play, "game.log"))
