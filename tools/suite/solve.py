#!/usr/bin/env python3
"""Runs a UCI engine through a test suite of positions and tells, for each, whether and when it found the move.

The suite's moves come from `tarzo-tool epd SUITE --list` (standard algebraic notation turned into
coordinates by Tarzo's own move reader), so any UCI engine can be scored on the same lines. A position
counts as found from the first report whose principal move is a best move (and no move to avoid) and
stays so until the engine answers; it counts as solved when the move the engine plays is such a move.
"""
import argparse
import queue
import shlex
import subprocess
import sys
import threading
import time


def read_suite(tool, suite):
    listing = subprocess.run([tool, "epd", suite, "--list"], capture_output=True, text=True)
    positions = []
    for line in listing.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) != 4:
            continue
        ident, fen, best, avoid = fields
        positions.append({"id": ident, "fen": fen, "best": best.split()[1:], "avoid": avoid.split()[1:]})
    if listing.returncode != 0 or not positions:
        sys.exit("cannot read the suite %s: %s" % (suite, (listing.stdout + listing.stderr).strip()[-300:]))
    return positions


def good(move, position):
    if move in position["avoid"]:
        return False
    return not position["best"] or move in position["best"]


class Engine:
    def __init__(self, command, options):
        self.process = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        self.ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, word):
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended before '%s'" % word)
            if line.split()[:1] == [word]:
                return line

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def solve(self, position, milliseconds, nodes):
        self.send("ucinewgame")
        self.ready()
        self.send("position fen " + position["fen"])
        self.send("go nodes %d" % nodes if nodes else "go movetime %d" % milliseconds)
        started = time.monotonic()
        found = None  # (milliseconds, depth) of the report from which the principal move stayed good
        depth = 0
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended during a search")
            words = line.split()
            if words[:1] == ["bestmove"]:
                played = words[1] if len(words) > 1 else "(none)"
                if not good(played, position):
                    found = None
                elif found is None:
                    found = (int((time.monotonic() - started) * 1000), depth)
                return played, found, depth
            if words[:1] != ["info"] or "pv" not in words:
                continue
            if "depth" in words:
                depth = int(words[words.index("depth") + 1])
            # An engine's own time is its clock; our reading is the fallback.
            spent = int(words[words.index("time") + 1]) if "time" in words else int((time.monotonic() - started) * 1000)
            principal = words[words.index("pv") + 1] if words.index("pv") + 1 < len(words) else ""
            if not good(principal, position):
                found = None
            elif found is None:
                found = (spent, depth)

    def quit(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("suite")
    parser.add_argument("--engine", required=True, help="the engine's command line")
    parser.add_argument("--option", action="append", default=[], help="NAME=VALUE, a UCI option (repeatable)")
    parser.add_argument("--ms", type=int, default=1000, help="milliseconds a position")
    parser.add_argument("--nodes", type=int, default=0, help="nodes a position instead of a time (load-independent)")
    parser.add_argument("--jobs", type=int, default=1, help="engines searching at once")
    parser.add_argument("--first", type=int, default=0, help="only the first N positions")
    parser.add_argument("--only", default="", help="only these ids, comma-separated")
    parser.add_argument("--name", default="", help="the label of the summary line")
    parser.add_argument("--tool", default="build/tarzo-tool", help="tarzo-tool, which reads the suite")
    args = parser.parse_args()

    positions = read_suite(args.tool, args.suite)
    if args.first:
        positions = positions[:args.first]
    if args.only:
        wanted = set(args.only.split(","))
        positions = [p for p in positions if p["id"] in wanted]
    options = [tuple(o.split("=", 1)) for o in args.option]
    work = queue.Queue()
    for index, position in enumerate(positions):
        work.put(index)
    results = [None] * len(positions)
    failures = []

    def worker():
        engine = Engine(args.engine, options)
        try:
            while True:
                try:
                    index = work.get_nowait()
                except queue.Empty:
                    return
                results[index] = engine.solve(positions[index], args.ms, args.nodes)
        except RuntimeError as error:
            failures.append(str(error))
        finally:
            engine.quit()

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        sys.exit("engine failure: " + failures[0])

    solved = 0
    for position, (played, found, depth) in zip(positions, results):
        ok = good(played, position)
        solved += ok
        when = "found %d ms depth %d" % found if found else "not found"
        print("%s\t%s\t%s\t%s\tlast depth %d" % (position["id"], "solved" if ok else "missed", played, when, depth))
    budget = "%d nodes" % args.nodes if args.nodes else "%d ms" % args.ms
    print("%s: %d of %d solved at %s" % (args.name or args.engine, solved, len(positions), budget))


if __name__ == "__main__":
    main()
