#!/usr/bin/env python3
"""The platform services in the real game window under Xvfb.

On a fresh profile: the menu's Ranks button opens the leaderboard screen,
which signs the player in and lists the ranks; Escape closes it without the
menu seeing the key; the Rate button opens the rating prompt and Not now
closes it; Games opens the publisher's page and the prompt's Rate button the
game's store page, each handed to xdg-open as its one argument (a stand-in
xdg-open on PATH writes down what it was given), and Rate closes the prompt;
the reminders of the launch are kept in the profile with the log saying why
none will be posted here (no systemd user manager); the exit dialog's Quit
ends the game. Mouse and keys go through the game's own SDL
event path (xdotool); what the window shows is read from its pixels, what
happened from the game's debug log and the profile's files.

Exits 0 when every step happened as a player would expect; otherwise prints
what was seen and exits 1.
"""
import json
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import Failure, near, run_test, wait_for  # noqa: E402
from new_player_in_window import EXIT_QUIT  # noqa: E402

# Where things stand in the 720 x 1280 window.
RANKS_BUTTON = (60, 1090)
RATE_BUTTON = (170, 1090)
NOT_NOW_BUTTON = (360, 830)
PROMPT_RATE_BUTTON = (360, 714)
GAMES_BUTTON = (550, 1090)
LEADERBOARD_HEADER = (100, 140)      # the screen's green header, left of its title
PLAYER_ROW = (80, 1000)              # the last row, where a player past the tenth place stands
RATING_STAR = (200, 440)             # the first of the prompt's five stars

HEADER_GREEN = (0x1f, 0x8a, 0x4c)
ROW_SELF = (0xd4, 0xf0, 0xdd)
GOLD = (0xff, 0xd2, 0x3f)
# The middle of the menu, where the exit dialog and the rating prompt stand and nothing moves.
DIALOG_ROWS = (620, 800)

MORE_GAMES_PAGE = "https://brickvolley.example/more-games"
STORE_PAGE = "https://play.google.com/store/apps/details?id=io.github.brickvolley"

# Stands in for the desktop's xdg-open: one line per call, its arguments as a JSON list.
FAKE_XDG_OPEN = """#!/usr/bin/env python3
import json, os, sys
with open(os.environ["BRICKVOLLEY_TEST_OPENED"], "a") as out:
    out.write(json.dumps(sys.argv[1:]) + "\\n")
"""


def opened_links(path):
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line]


def services(args, session):
    profile = session.folder("brickvolley-profile-")
    cache = session.folder("brickvolley-cache-")
    seen = []
    try:
        session.start_x()
        tools = cache / "bin"
        tools.mkdir()
        (tools / "xdg-open").write_text(FAKE_XDG_OPEN)
        (tools / "xdg-open").chmod(0o755)
        opened = cache / "opened.jsonl"
        session.env.update(XDG_CACHE_HOME=str(cache), PATH=f"{tools}:{session.env.get('PATH', '')}",
                           BRICKVOLLEY_TEST_OPENED=str(opened))
        game = session.launch(profile, "--network", "online")
        window = session.window
        pixel = window.pixel
        wait_for(lambda: session.logged("scene 2 loaded"), 30.0, game, "the menu")
        # A slow (sanitizer) build logs the scene before its first frame reaches the screen.
        wait_for(lambda: any(window.rows(window.frame(), *DIALOG_ROWS)), 30.0, game, "the menu on screen")
        window.settle()
        menu = window.rows(window.frame(), *DIALOG_ROWS)
        seen.append("menu")

        # Ranks: the service's screen comes first, the sign-in follows, the player's row is marked.
        window.tap(RANKS_BUTTON)
        wait_for(lambda: near(pixel(LEADERBOARD_HEADER), HEADER_GREEN), 10.0, game, "the leaderboard screen")
        wait_for(lambda: session.logged("leaderboard service: signed in as Player"), 10.0, game, "the sign-in")
        # A new player has reached level 1, the one level open.
        wait_for(lambda: session.logged("leaderboard service: reported 1 to"), 15.0, game, "the score report")
        wait_for(lambda: near(pixel(PLAYER_ROW), ROW_SELF), 5.0, game, "the player's own row")
        window.screenshot("leaderboard.png")
        seen.append("leaderboard signed in, reported, own row marked")

        # Escape closes the screen, and the menu does not also take it for its exit dialog.
        mark = session.log_size()
        window.key("Escape")
        wait_for(lambda: session.logged("leaderboard service: leaderboard screen closed", mark), 5.0, game,
                 "Escape to close the leaderboard")
        window.settle()
        if window.rows(window.frame(), *DIALOG_ROWS) != menu:
            window.screenshot("after-escape.png")
            raise Failure("after Escape the middle of the menu does not look as before (the exit dialog?)")
        seen.append("Escape closes it, the menu unchanged")

        # Rate: the prompt, then Not now closes it.
        window.tap(RATE_BUTTON)
        wait_for(lambda: near(pixel(RATING_STAR), GOLD), 5.0, game, "the rating prompt")
        window.screenshot("rating.png")
        window.tap(NOT_NOW_BUTTON)
        window.settle()
        if window.rows(window.frame(), *DIALOG_ROWS) != menu:
            window.screenshot("after-not-now.png")
            raise Failure("Not now did not close the rating prompt")
        seen.append("rating prompt opened and closed")

        # Games: the publisher's page, handed to xdg-open as one argument.
        window.tap(GAMES_BUTTON)
        wait_for(lambda: len(opened_links(opened)) >= 1, 10.0, game, "Games to open its page")
        if opened_links(opened) != [[MORE_GAMES_PAGE]]:
            raise Failure(f"Games handed xdg-open {opened_links(opened)}, not [[{MORE_GAMES_PAGE!r}]]")
        seen.append("Games opened the publisher's page")
        # After Games the back key only hides the cross-promotion panel: no exit dialog yet.
        window.key("Escape")
        window.settle()
        if window.rows(window.frame(), *DIALOG_ROWS) != menu:
            window.screenshot("after-games-escape.png")
            raise Failure("after Games, Escape changed the middle of the menu (the exit dialog?)")

        # The prompt's Rate button: the store page, and the prompt closes.
        window.tap(RATE_BUTTON)
        wait_for(lambda: near(pixel(RATING_STAR), GOLD), 5.0, game, "the rating prompt again")
        window.tap(PROMPT_RATE_BUTTON)
        wait_for(lambda: len(opened_links(opened)) >= 2, 10.0, game, "Rate to open the store page")
        if opened_links(opened)[1:] != [[STORE_PAGE]]:
            raise Failure(f"Rate handed xdg-open {opened_links(opened)[1:]}, not [[{STORE_PAGE!r}]]")
        window.settle()
        if window.rows(window.frame(), *DIALOG_ROWS) != menu:
            window.screenshot("after-rate.png")
            raise Failure("Rate did not close the rating prompt")
        seen.append("Rate opened the store page and closed the prompt")

        # The launch's reminders are kept; here nothing can post them, and the log says why.
        kept = json.loads((profile / "notifications.json").read_text())["reminders"]
        if len(kept) != 11:
            raise Failure(f"{len(kept)} reminders kept, not 11")
        if not session.logged("none will be posted"):
            raise Failure("the log does not say why no reminder will be posted")
        board = json.loads((profile / "leaderboard.json").read_text())
        if list(board["playerBest"].values()) != [1]:
            raise Failure(f"the board kept {board['playerBest']}, not the level reached (1)")
        seen.append("11 reminders kept, the board kept the player's 1")

        window.key("Escape")
        time.sleep(0.5)
        window.tap(EXIT_QUIT)
        try:
            code = game.wait(15.0)
        except subprocess.TimeoutExpired:
            raise Failure("the exit dialog's Quit did not end the game")
        if code != 0:
            raise Failure(f"the game quit with code {code}")
        seen.append("Quit")
        return "; ".join(seen)
    except Failure:
        print(f"seen: {seen}", file=sys.stderr)
        raise


if __name__ == "__main__":
    sys.exit(run_test(__doc__, services, "services-game.log"))
