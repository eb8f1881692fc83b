# SPSA tuner of the modern search's parameters: engines perturbed both ways play mini-matches through a match runner.
"""SPSA over the modern search's hidden options.

Each iteration k draws a sign vector s, gives one engine theta + c_k s and the other theta - c_k s (as
hidden UCI options), lets them play a few games through the match runner and moves
theta += a_k * (wins - losses) / (2 c_k) * s, with a_k = a / (A + k)^alpha and c_k = c / k^gamma. Each
parameter's c and a come from its listing's c_end and r_end as OpenBench computes them, so that at the
last iteration c_k = c_end and the learning rate is r_end. The state is written after every iteration;
the same command continues a stopped run.
"""

import argparse
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OPENINGS = os.path.join(REPOSITORY, "data", "openings.txt")
STATE_VERSION = 1
LISTING_FIELDS = 7
# The runner's last summary line of the score, engine 1's wins, losses and draws.
SCORE_LINE = re.compile(r"^Score of .*: (\d+) - (\d+) - (\d+)", re.MULTILINE)
# Its count of illegal moves, crashes, time losses and the like: games that say nothing of the values.
ANOMALY_LINE = re.compile(r"^Anomalies: (\d+)", re.MULTILINE)
# The dry run's fake match: the engine nearer the optimum wins; the optimum sits this share of the range
# above the start, and a game's outcome is drawn from the two engines' distances to it.
DRY_RUN_TARGET_SHARE = 0.25
DRY_RUN_SHARPNESS = 40.0


class TunerError(Exception):
    pass


def parse_listing(text):
    """Parameters from lines 'NAME, int|float, DEFAULT, MIN, MAX, C_END, R_END' (OpenBench's SPSA input)."""
    params = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        fields = [field.strip() for field in line.split(",")]
        if len(fields) != LISTING_FIELDS:
            raise TunerError(f"line {number}: {LISTING_FIELDS} fields expected: {line}")
        name, kind = fields[0], fields[1]
        if not name or kind not in ("int", "float"):
            raise TunerError(f"line {number}: a name and int or float expected: {line}")
        try:
            default, low, high, c_end, r_end = (float(field) for field in fields[2:])
        except ValueError:
            raise TunerError(f"line {number}: numbers expected: {line}") from None
        if not low <= default <= high or c_end <= 0 or r_end <= 0:
            raise TunerError(f"line {number}: the default must lie in the range, c_end and r_end above 0: {line}")
        if any(p["name"] == name for p in params):
            raise TunerError(f"line {number}: {name} listed twice")
        params.append({"name": name, "int": kind == "int", "start": default, "value": default,
                       "min": low, "max": high, "c_end": c_end, "r_end": r_end})
    if not params:
        raise TunerError("the listing holds no parameter")
    return params


def read_listing(args):
    if args.params:
        with open(args.params) as listing:
            return parse_listing(listing.read())
    tool = args.tool or os.path.join(os.path.dirname(os.path.abspath(args.engine)), "tarzo-tool")
    run = subprocess.run([tool, "spsa"], capture_output=True, text=True)
    if run.returncode != 0:
        raise TunerError(f"{tool} spsa failed: {run.stderr.strip()}")
    return parse_listing(run.stdout)


def new_state(params, args):
    iterations = args.iterations
    big_a = args.a_ratio * iterations
    for p in params:
        # OpenBench's schedule: c_k reaches c_end and the rate a_k / c_k^2 reaches r_end at the last iteration;
        # a carries the 2 of the update's 2 c_k.
        p["c"] = p["c_end"] * iterations ** args.gamma
        p["a"] = 2 * p["r_end"] * p["c_end"] ** 2 * (big_a + iterations) ** args.alpha
    return {"version": STATE_VERSION, "iteration": 0, "iterations": iterations, "alpha": args.alpha,
            "gamma": args.gamma, "A": big_a, "seed": args.seed, "games": args.games, "params": params, "history": []}


def load_state(path):
    with open(path) as saved:
        state = json.load(saved)
    if state.get("version") != STATE_VERSION:
        raise TunerError(f"{path}: not a state this tuner wrote")
    return state


def save_state(state, path):
    # Written aside and renamed: a run stopped mid-write keeps the last whole state.
    partial = path + ".partial"
    with open(partial, "w") as out:
        json.dump(state, out, indent=1)
    os.replace(partial, path)


def gains(state, k):
    """Each parameter's c_k and a_k at iteration k (from 1)."""
    return [(p["c"] / k ** state["gamma"], p["a"] / (state["A"] + k) ** state["alpha"]) for p in state["params"]]


def clip(p, value):
    return min(p["max"], max(p["min"], value))


def perturb(state, k):
    """The signs and the two engines' values of iteration k, the same whenever k is replayed."""
    rng = random.Random(f"{state['seed']}:{k}")
    signs, plus, minus = [], [], []
    for p, (c_k, _) in zip(state["params"], gains(state, k)):
        sign = rng.choice((-1, 1))
        # Integers are rounded at random, the same draw for both sides: the expected shift stays c_k.
        shift = rng.random() if p["int"] else 0.0
        up, down = p["value"] + sign * c_k, p["value"] - sign * c_k
        if p["int"]:
            up, down = math.floor(up + shift), math.floor(down + shift)
        signs.append(sign)
        plus.append(clip(p, up))
        minus.append(clip(p, down))
    return signs, plus, minus


def update(state, k, signs, result):
    for p, sign, (c_k, a_k) in zip(state["params"], signs, gains(state, k)):
        p["value"] = clip(p, p["value"] + a_k * result / (2 * c_k) * sign)


def option_text(p, value):
    return str(int(value)) if p["int"] else repr(float(value))


def play_match(args, state, plus, minus, k):
    """Engine 1 (plus) against engine 2 (minus): its wins, losses and draws, and the games' anomalies."""
    engine = os.path.abspath(args.engine)
    command = [args.node, args.runner, "-1", engine, "-2", engine, "--proto1", "uci", "--proto2", "uci",
               "--name1", "plus", "--name2", "minus", "-n", str(state["games"]), "--concurrency", str(args.concurrency),
               "-q"]
    command += ["--nodes", str(args.nodes)] if args.nodes else []
    command += ["--tc", args.tc]
    if args.openings:
        # A seed of the iteration's own: each draws other openings, and a replayed iteration the same.
        opening_seed = state["seed"] * 100003 + k
        command += ["--openings", args.openings, "--openings-order", "random", "--seed", str(opening_seed)]
    for option in args.option:
        command += ["--option1", option, "--option2", option]
    for p, up, down in zip(state["params"], plus, minus):
        command += ["--option1", f"{p['name']}={option_text(p, up)}",
                    "--option2", f"{p['name']}={option_text(p, down)}"]
    with tempfile.TemporaryDirectory(prefix="spsa-") as scratch:
        command += ["--pgn", os.path.join(scratch, "games.pgn"), "--jsonl", os.path.join(scratch, "games.jsonl")]
        run = subprocess.run(command, capture_output=True, text=True, cwd=scratch)
    scores = SCORE_LINE.findall(run.stdout)
    if run.returncode != 0 or not scores:
        raise TunerError(f"the match runner failed (status {run.returncode}): {run.stderr.strip()[-2000:]}")
    wins, losses, draws = (int(n) for n in scores[-1])
    anomalies = ANOMALY_LINE.findall(run.stdout)
    return wins, losses, draws, int(anomalies[-1]) if anomalies else 0


def fake_match(args, state, plus, minus, k):
    """The dry run's match: no engine, an optimum a quarter of each range above the start."""
    def distance(values):
        total = 0.0
        for p, value in zip(state["params"], values):
            if not p["min"] <= value <= p["max"] or (p["int"] and value != int(value)):
                raise TunerError(f"{p['name']} = {value} is no value its row takes")
            target = p["start"] + DRY_RUN_TARGET_SHARE * (p["max"] - p["min"])
            total += ((value - target) / (p["max"] - p["min"])) ** 2
        return total
    advantage = distance(minus) - distance(plus)
    chance = 1 / (1 + math.exp(-DRY_RUN_SHARPNESS * advantage))
    rng = random.Random(f"dry:{state['seed']}:{k}")
    wins = sum(rng.random() < chance for _ in range(state["games"]))
    return wins, state["games"] - wins, 0, 0


def values_line(state):
    return " ".join(f"{p['name']}={p['value']:.2f}" for p in state["params"])


def run(args):
    if os.path.exists(args.state):
        state = load_state(args.state)
        done = state["iteration"] >= state["iterations"]
        print(f"{args.state}: all {state['iterations']} iterations played" if done else
              f"continuing {args.state} at iteration {state['iteration'] + 1} of {state['iterations']}")
    else:
        state = new_state(read_listing(args), args)
        save_state(state, args.state)
    match = fake_match if args.dry_run else play_match
    last = state["iterations"]
    if args.stop_after:
        last = min(last, state["iteration"] + args.stop_after)
    while state["iteration"] < last:
        k = state["iteration"] + 1
        signs, plus, minus = perturb(state, k)
        wins, losses, draws, anomalies = match(args, state, plus, minus, k)
        update(state, k, signs, wins - losses)
        state["iteration"] = k
        state["history"].append({"iteration": k, "wins": wins, "losses": losses, "draws": draws,
                                 "anomalies": anomalies})
        save_state(state, args.state)
        remark = f" ({anomalies} anomalies: see the runner's summary)" if anomalies else ""
        print(f"{k}/{state['iterations']} +{wins} -{losses} ={draws}{remark}: {values_line(state)}", flush=True)
    print("values (name, value, start):")
    for p in state["params"]:
        value = round(p["value"]) if p["int"] else p["value"]
        print(f"{p['name']}, {value}, {option_text(p, p['start'])}")
    return 0


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", help="the engine to tune (its UCI hidden options)")
    parser.add_argument("--runner", help="the match runner, match.mjs")
    parser.add_argument("--state", required=True,
                        help="the state file: written after each iteration, continued if it exists")
    parser.add_argument("--tool",
                        help="the program whose 'spsa' lists the parameters (default: tarzo-tool beside the engine)")
    parser.add_argument("--params", help="read the parameters from this listing file instead")
    parser.add_argument("--iterations", type=int, default=40, help="iterations of the whole run (40)")
    parser.add_argument("--games", type=int, default=2, help="games per iteration, an even number (2)")
    parser.add_argument("--tc", default="4+0.04", help="the runner's time control (4+0.04)")
    parser.add_argument("--nodes", type=int, default=0, help="fixed nodes per move instead of the clock")
    parser.add_argument("--concurrency", type=int, default=1, help="games at once (1)")
    parser.add_argument("--openings", default=DEFAULT_OPENINGS,
                        help="openings file (the repository's data/openings.txt)")
    parser.add_argument("--option", action="append", default=[], help="NAME=VALUE for both engines, repeatable")
    parser.add_argument("--alpha", type=float, default=0.602)
    parser.add_argument("--gamma", type=float, default=0.101)
    parser.add_argument("--a-ratio", type=float, default=0.1, help="A as a share of the iterations (0.1)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--node", default="node", help="the program that runs the runner (node)")
    parser.add_argument("--stop-after", type=int, default=0,
                        help="play at most this many iterations now (0: to the end)")
    parser.add_argument("--dry-run", action="store_true", help="a fake match instead of games: no engine, no runner")
    args = parser.parse_args(argv)
    if args.iterations < 1 or args.games < 2 or args.games % 2 or args.concurrency < 1 or args.stop_after < 0:
        parser.error("--iterations and --concurrency must be at least 1, --games an even number from 2, "
                     "--stop-after not below 0")
    if not args.dry_run and not (args.engine and args.runner):
        parser.error("--engine and --runner are needed, unless --dry-run")
    if not args.params and not args.engine and not args.tool and not os.path.exists(args.state):
        parser.error("the parameters come from --params, --tool or the tool beside --engine")
    return args


def main(argv=None):
    args = parse_arguments(sys.argv[1:] if argv is None else argv)
    try:
        return run(args)
    except (TunerError, OSError) as error:
        print(f"spsa.py: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
