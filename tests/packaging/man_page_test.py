#!/usr/bin/env python3
"""The manual page and --help must not drift apart.

Every subcommand and every long option that `brickvolley --help` (and each subcommand's --help)
prints must appear in packaging/brickvolley.6, and every option the page names must be one the
program knows. The page must also render with groff without a warning.

    man_page_test.py --binary build/release/brickvolley --page packaging/brickvolley.6
"""
import argparse
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z0-9-]*")


def help_of(binary, words):
    done = subprocess.run([binary, *words, "--help"], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise SystemExit(f"`brickvolley {' '.join(words)} --help` exited {done.returncode}: {done.stderr}")
    return done.stdout


def subcommands(help_text):
    """The names listed under "Subcommands:" in CLI11's help."""
    names, inside = [], False
    for line in help_text.splitlines():
        if line.startswith("Subcommands:"):
            inside = True
        elif inside and re.match(r"^  [a-z]", line):
            names.append(line.split()[0])
        elif inside and line and not line.startswith(" "):
            inside = False
    return names


def walk(binary, words=()):
    """Yields (command words, options) for the program and every subcommand under it."""
    text = help_of(binary, list(words))
    options = {option for option in OPTION.findall(text) if option != "--help"}
    yield tuple(words), options
    for name in subcommands(text):
        yield from walk(binary, (*words, name))


def page_options(page):
    # In roff a minus is written \- ; the page's own comments (.\") say nothing the program must know.
    body = "\n".join(line for line in page.splitlines() if not line.startswith('.\\"'))
    return set(OPTION.findall(body.replace("\\-", "-"))), body.replace("\\-", "-")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--page", required=True)
    arguments = parser.parse_args()
    page = open(arguments.page, encoding="utf-8").read()
    named, body = page_options(page)
    failures = []

    known = set()
    for words, options in walk(arguments.binary):
        known |= options
        if words and " ".join(words) not in body:
            failures.append(f"the subcommand `{' '.join(words)}` is not in the manual page")
        for option in sorted(options - named):
            where = f"`{' '.join(words)}`" if words else "the program"
            failures.append(f"{option} of {where} is not in the manual page")
    for option in sorted(named - known - {"--help", "--version"}):
        failures.append(f"the manual page names {option}, which --help does not know")

    rendered = subprocess.run(["groff", "-man", "-ww", "-z", arguments.page], capture_output=True, text=True,
                              timeout=30)
    if rendered.returncode != 0 or rendered.stderr.strip():
        failures.append(f"groff warns about the page: {rendered.stderr.strip()}")

    for failure in failures:
        print("man page:", failure, file=sys.stderr)
    print(f"man page: {len(known)} options checked" if not failures else "man page: out of step with --help")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
