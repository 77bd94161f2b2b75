#!/usr/bin/env python3
"""Runs a command on an X server of its own: Xvfb on a display it picks itself (-displayfd).

xvfb-run -a looks for a free display by its lock files and can hand two tests started at the same moment
the same number; -displayfd cannot. Exits with the command's exit code.

    under_xvfb.py COMMAND [ARGUMENT ...]
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_kit import Failure, start_xvfb, stop  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryFile() as log:
        try:
            server, display = start_xvfb(log)
        except Failure as failure:
            log.seek(0)
            print(f"under_xvfb: {failure}\n{log.read().decode(errors='replace')}", file=sys.stderr)
            return 1
        try:
            return subprocess.run(sys.argv[1:], env=dict(os.environ, DISPLAY=display)).returncode
        finally:
            stop(server)


if __name__ == "__main__":
    sys.exit(main())
