#!/usr/bin/env python3
"""Derives openings.txt, the source of Tarzo's default opening book, from the ECO opening tables.

Usage: make_openings.py TABLE_DIR [OUTPUT]
TABLE_DIR holds a.tsv ... e.tsv (columns eco, name, pgn); OUTPUT defaults to openings.txt beside
this script. Every opening becomes one opening line under a "[ECO name]" header, all of them in the
starting section, so each position of every line enters the book and moves shared by many openings
weigh most.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "openings.txt")

# The engine generates queen promotions only: a line stops before any other promotion.
UNDERPROMOTION = re.compile(r"=[NBRnbr]")
# Characters that would open or close a header or a comment inside the book text.
BOOK_MARKUP = str.maketrans({"[": "(", "]": ")", "{": "(", "}": ")"})


def moves_of(pgn):
    words = []
    for word in pgn.split():
        if UNDERPROMOTION.search(word):
            break
        words.append(word)
    return " ".join(words)


def opening_lines(table_dir):
    for name in sorted(os.listdir(table_dir)):
        if not name.endswith(".tsv"):
            continue
        with open(os.path.join(table_dir, name), encoding="utf-8") as table:
            for row in table:
                fields = row.rstrip("\r\n").split("\t")
                if len(fields) != 3 or fields[0] == "eco":
                    continue
                eco, title, pgn = fields
                moves = moves_of(pgn)
                if moves:
                    yield f"{eco} {title}".translate(BOOK_MARKUP), moves


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[2])
    table_dir = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    count = 0
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write("[Starting book]\n")
        for header, moves in opening_lines(table_dir):
            out.write(f"[{header}]\n{moves}\n")
            count += 1
    print(f"{count} opening lines written to {output}", file=sys.stderr)


if __name__ == "__main__":
    main()
