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
import argparse
import json
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import play_level_in_window as base  # noqa: E402  (the shared Xvfb and xdotool helpers)

WIDTH, HEIGHT = base.WIDTH, base.HEIGHT
CARD = (0xF6, 0xF3, 0xEC)          # the ad card and the banner strip
CARD_POINT = (80, 700)             # on the card, beside its picture
CLOSE_BUTTON = (616, 214)          # the card's close button, top right
CLOSE_RING = (596, 214)            # on its dark ring, beside the cross
BANNER_POINT = (300, 1188)         # on the banner strip under the controls (and under the menu's footer)
PLAY_BUTTON = base.PLAY_BUTTON     # the menu's Play: the newest level
PACING_SECONDS = 5.0
AWAY_SECONDS = 31.0                # a return to the game counts after half a minute in another window


def pixel(frame, x, y):
    start = (y * WIDTH + x) * 3
    return tuple(frame[start:start + 3])


def near(color, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(color, expected))


def window_id(env, name, timeout=30.0):
    out = base.run(["xdotool", "search", "--sync", "--name", name], env, timeout=timeout)
    return out.split()[0]


def play(args, shots, log):
    profile = Path(tempfile.mkdtemp(prefix="brickvolley-ads-profile-"))
    other_profile = Path(tempfile.mkdtemp(prefix="brickvolley-ads-other-"))
    xvfb, game, other = None, None, None
    window = None
    try:
        # Level 3 in progress, saved in the profile by a headless run.
        seed = profile / "seed.script"
        seed.write_text("prefs set b 3\nstart 1\nquit\n")
        subprocess.run([args.binary, "--profile", str(profile), "script", str(seed)], check=True, timeout=30,
                       stdout=log, stderr=log)
        settings = profile / "ads.json"
        settings.write_text(json.dumps({"interstitialSeconds": 3, "delay": 0.5}))
        remote = profile / "remote.json"
        remote.write_text(json.dumps({"delay_interstital_time": PACING_SECONDS}))

        xvfb, display = base.start_xvfb(log)
        env = dict(base.os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        window = base.Window(env, shots)
        game = subprocess.Popen([args.binary, "play", "--profile", str(profile), "--ad-settings", str(settings),
                                 "--remote-settings", str(remote), "--window", f"{WIDTH}x{HEIGHT}"], env=env, stdout=log, stderr=log,
                                start_new_session=True)
        started = time.monotonic()
        game_window = window_id(env, "^Brickvolley$")
        base.wait_for(lambda: near(pixel(window.frame(), *BANNER_POINT), CARD), 15.0, game, "the banner")
        window.screenshot("menu.png")
        window.move(*PLAY_BUTTON)
        window.button("click")
        time.sleep(2.0)
        base.settle(window)
        window.screenshot("banner.png")

        # The focus leaves for another window long enough to count, and comes back once the pacing allows one.
        other = subprocess.Popen([args.binary, "play", "--profile", str(other_profile), "--window", "300x533"],
                                 env=env, stdout=log, stderr=log, start_new_session=True)

        def other_window():
            ids = base.run(["xdotool", "search", "--name", "^Brickvolley$"], env, check=False).split()
            return [wid for wid in ids if wid != game_window]

        others = base.wait_for(other_window, 20.0, game, "the second window")
        time.sleep(max(0.0, PACING_SECONDS + 1.0 - (time.monotonic() - started)))
        base.run(["xdotool", "windowfocus", "--sync", others[0]], env)
        time.sleep(AWAY_SECONDS)
        base.run(["xdotool", "windowfocus", "--sync", game_window], env)
        # The other window has done its part; it need not run on.
        base.stop(other)
        other = None

        base.wait_for(lambda: near(pixel(window.frame(), *CARD_POINT), CARD), 5.0, game, "the interstitial")
        time.sleep(0.5)
        if not near(pixel(window.frame(), *CLOSE_RING), CARD, 30):
            raise base.Failure("the close button shows before the ad may be closed")
        window.screenshot("interstitial.png")
        base.wait_for(lambda: not near(pixel(window.frame(), *CLOSE_RING), CARD, 30), 5.0, game,
                      "the close button")
        window.screenshot("interstitial-closable.png")

        window.move(*CLOSE_BUTTON)
        window.button("click")
        base.wait_for(lambda: not near(pixel(window.frame(), *CARD_POINT), CARD), 5.0, game,
                      "the interstitial to close")
        base.settle(window)
        window.screenshot("after-interstitial.png")
        if not near(pixel(window.frame(), *BANNER_POINT), CARD):
            raise base.Failure("the banner is gone after the interstitial")
        if game.poll() is not None:
            raise base.Failure(f"the game exited with {game.returncode}")
        print(f"interstitial shown and closed; screenshots in {shots}", flush=True)
        return True
    except (base.Failure, subprocess.SubprocessError, OSError, ValueError) as error:
        print(f"FAILED: {error}", file=sys.stderr)
        if window is not None and xvfb is not None and xvfb.poll() is None:
            try:
                window.screenshot("failure.png")
            except (base.Failure, subprocess.SubprocessError, OSError):
                pass
        return False
    finally:
        base.stop(other)
        base.stop(game)
        base.stop(xvfb)
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(other_profile, ignore_errors=True)


def main():
    root = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(root / "build" / "release" / "brickvolley"))
    parser.add_argument("--shots", help="folder for the screenshots (default: a new temporary folder)")
    args = parser.parse_args()
    shots = Path(args.shots) if args.shots else Path(tempfile.mkdtemp(prefix="brickvolley-ad-shots-"))
    shots.mkdir(parents=True, exist_ok=True)
    log_path = shots / "game.log"
    with open(log_path, "w") as log:
        ok = play(args, shots, log)
    if not ok:
        print(f"game and X server output: {log_path}", file=sys.stderr)
        print(log_path.read_text()[-3000:], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
