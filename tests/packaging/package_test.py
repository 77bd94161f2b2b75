#!/usr/bin/env python3
"""Builds the Debian package from a build folder and tries it as a packager and a player would.

CPack makes the .deb into a folder of its own; lintian must report no error (nor warning); the
package is unpacked into a throwaway root with dpkg -x; the installed metainfo and desktop file
validate; the installed binary prints its version and plays a turn of level 1 from the installed
levels, and a broken installed level stops it with the root's file named, so it is the package's
levels it reads and not the source tree's.

    package_test.py --build build/release
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

APP_ID = "io.github.brickvolley.Brickvolley"
EXPECTED = [
    "usr/games/brickvolley",
    "usr/share/brickvolley/ball_starting.txt",
    "usr/share/brickvolley/mapdata1.txt",
    "usr/share/brickvolley/mapdata150.txt",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    "usr/share/man/man6/brickvolley.6.gz",
    "usr/share/doc/brickvolley/copyright",
    "usr/share/doc/brickvolley/changelog.gz",
] + [f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png" for size in (16, 24, 32, 48, 64, 128, 256, 512)]


class Failure(Exception):
    pass


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **options)


def check(condition, message):
    if not condition:
        raise Failure(message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="a configured and built CMake folder")
    arguments = parser.parse_args()
    work = pathlib.Path(tempfile.mkdtemp(prefix="brickvolley-package-"))
    try:
        made = run(["cpack", "-G", "DEB", "-B", str(work / "out")], cwd=arguments.build)
        check(made.returncode == 0, f"cpack failed: {made.stdout}{made.stderr}")
        packages = list((work / "out").glob("brickvolley_*.deb"))
        check(len(packages) == 1, f"cpack made {packages}, not one brickvolley_*.deb")
        package = packages[0]

        fields = run(["dpkg-deb", "-f", str(package), "Package", "Version", "Section", "Depends"]).stdout
        print(fields.strip())
        check("Package: brickvolley" in fields and "Section: games" in fields, "the control fields are wrong")
        check("libsdl2-2.0-0" in fields and "libsdl2-ttf-2.0-0" in fields, "the dependencies were not worked out")

        if shutil.which("lintian"):
            # lintian warns that it runs as root; only its tags count.
            linted = run(["lintian", "--no-tag-display-limit", str(package)])
            tags = [line for line in linted.stdout.splitlines() if line[:2] in ("E:", "W:")]
            print("lintian:", "no errors or warnings" if not tags else "\n".join(tags))
            check(not tags, "lintian reports errors or warnings")

        root = work / "root"
        unpacked = run(["dpkg", "-x", str(package), str(root)])
        check(unpacked.returncode == 0, f"dpkg -x failed: {unpacked.stderr}")
        missing = [path for path in EXPECTED if not (root / path).is_file()]
        check(not missing, f"the package lacks {missing}")
        check(not (root / "usr/bin").exists(), "a game's binary belongs in /usr/games, not /usr/bin")

        if shutil.which("appstreamcli"):
            valid = run(["appstreamcli", "validate", "--no-net", str(root / f"usr/share/metainfo/{APP_ID}.metainfo.xml")])
            check(valid.returncode == 0, f"the installed metainfo does not validate: {valid.stdout}")
        if shutil.which("desktop-file-validate"):
            valid = run(["desktop-file-validate", str(root / f"usr/share/applications/{APP_ID}.desktop")])
            check(valid.returncode == 0 and not valid.stdout.strip(), f"the desktop file: {valid.stdout}")

        binary = root / "usr/games/brickvolley"
        version = run([str(binary), "--version"])
        check(version.returncode == 0 and version.stdout.startswith("brickvolley "), f"--version: {version}")
        print("installed:", version.stdout.strip())

        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   XDG_STATE_HOME=str(work / "state"), XDG_DATA_HOME=str(work / "data"))
        script = work / "one-level.script"
        script.write_text("start 1\npress 1.04 0.33\nrelease\nwait 8\ndump\n")
        played = run([str(binary), "script", str(script)], env=env)
        check(played.returncode == 0, f"the one-level script exited {played.returncode}: {played.stderr[-2000:]}")
        dump = json.loads(played.stdout.splitlines()[-1])
        check(dump["game"]["levelPlaying"] == 1 and dump["game"]["slMoveNext"] == 1,
              "the installed game did not play a turn of level 1")
        check(dump["game"]["score"] > 0, "the first volley of level 1 broke nothing")

        # Break the installed level 1: the installed game must stop on that file, in the root.
        level = root / "usr/share/brickvolley/mapdata1.txt"
        level.write_text("this is not a level\n")
        broken = run([str(binary), "script", str(script)], env=env)
        check(broken.returncode == 2 and str(level) in broken.stderr,
              f"a broken installed level should stop the run naming {level}: exit {broken.returncode}")
        print("package: the installed game reads the installed levels")
        return 0
    except Failure as failure:
        print("package:", failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
