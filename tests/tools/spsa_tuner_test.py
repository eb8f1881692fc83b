# The SPSA tuner (tools/tune/spsa.py): listings read, a dry run towards a known optimum, resuming, the runner called.
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "tune"))
import spsa  # noqa: E402

# Three parameters with a rate high enough to show their way in a few hundred iterations; Edge starts near
# its maximum, so that its optimum (a quarter of the range above the start) lies beyond it.
LISTING = """Margin, int, 100, 0, 400, 20, 0.02
Depth, int, 4, 0, 16, 1, 0.02
Edge, int, 9, 0, 10, 1, 0.02
"""


def run_quietly(arguments):
    with contextlib.redirect_stdout(io.StringIO()) as out, contextlib.redirect_stderr(io.StringIO()) as err:
        status = spsa.main(arguments)
    return status, out.getvalue(), err.getvalue()


class TunerTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="spsa-test-")
        self.listing = os.path.join(self.scratch.name, "params.txt")
        with open(self.listing, "w") as out:
            out.write(LISTING)

    def tearDown(self):
        self.scratch.cleanup()

    def state_file(self, name):
        return os.path.join(self.scratch.name, name)

    def dry_run(self, state, iterations, more=()):
        status, out, err = run_quietly(["--dry-run", "--params", self.listing, "--state", state,
                                        "--iterations", str(iterations), "--seed", "7", *more])
        self.assertEqual(status, 0, err)
        with open(state) as saved:
            return json.load(saved), out

    def test_the_engines_listing_parses_and_bad_lines_are_refused(self):
        tool = os.environ.get("TARZO_TOOL_BINARY")
        if tool:
            import subprocess
            listing = subprocess.run([tool, "spsa"], capture_output=True, text=True, check=True).stdout
            params = spsa.parse_listing(listing)
            self.assertEqual(len(params), len(listing.splitlines()))
            self.assertTrue(all(p["int"] and p["min"] <= p["value"] <= p["max"] for p in params))
        for bad in ["Margin, int, 100, 0, 400, 20",            # a field short
                    "Margin, bool, 100, 0, 400, 20, 0.002",    # no such kind
                    "Margin, int, 500, 0, 400, 20, 0.002",     # default out of range
                    "Margin, int, 100, 0, 400, 0, 0.002",      # no step
                    "Margin, int, wide, 0, 400, 20, 0.002",    # no number
                    "Margin, int, 1, 0, 4, 1, 0.002\nMargin, int, 1, 0, 4, 1, 0.002",  # twice
                    ""]:
            with self.subTest(bad=bad), self.assertRaises(spsa.TunerError):
                spsa.parse_listing(bad)

    def test_a_dry_run_moves_every_value_towards_the_optimum_within_its_range(self):
        # The fake match refuses any value out of its range or not whole: each iteration checks both engines.
        state, out = self.dry_run(self.state_file("dry.json"), 300)
        self.assertEqual(state["iteration"], 300)
        self.assertEqual(len(out.splitlines()), 300 + 1 + len(state["params"]))
        for p in state["params"]:
            with self.subTest(name=p["name"]):
                target = min(p["max"], p["start"] + spsa.DRY_RUN_TARGET_SHARE * (p["max"] - p["min"]))
                self.assertLessEqual(p["min"], p["value"])
                self.assertLessEqual(p["value"], p["max"])
                self.assertLess(abs(p["value"] - target), 0.5 * abs(p["start"] - target))

    def test_a_run_stopped_and_started_again_ends_as_one_run_does(self):
        whole, _ = self.dry_run(self.state_file("whole.json"), 30)
        parts = self.state_file("parts.json")
        stopped, _ = self.dry_run(parts, 30, ["--stop-after", "12"])
        self.assertEqual(stopped["iteration"], 12)
        resumed, out = self.dry_run(parts, 30)
        self.assertTrue(out.startswith("continuing"), out)
        self.assertEqual(resumed, whole)

    def test_a_match_sets_every_value_on_both_engines_and_its_score_is_read(self):
        # A stand-in runner: it keeps its arguments and prints the summary lines the real one ends with.
        runner = os.path.join(self.scratch.name, "runner.py")
        calls = os.path.join(self.scratch.name, "calls.jsonl")
        with open(runner, "w") as out:
            out.write("import json, os, sys\n"
                      "with open(os.environ['SPSA_TEST_CALLS'], 'a') as log:\n"
                      "    log.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                      "print('Score of plus vs minus: +3 =2 -1')\n"
                      "print('Anomalies: 1')\n"
                      "print('Score of plus vs minus: 3 - 1 - 2  [0.667] 6')\n")
        state = self.state_file("match.json")
        arguments = ["--engine", "engine", "--runner", runner, "--node", sys.executable, "--params", self.listing,
                     "--state", state, "--iterations", "2", "--games", "6", "--option", "Hash=8"]
        parsed = spsa.parse_arguments(arguments)
        _, plus, minus = spsa.perturb(spsa.new_state(spsa.read_listing(parsed), parsed), 1)
        os.environ["SPSA_TEST_CALLS"] = calls
        try:
            status, out, err = run_quietly(arguments)
        finally:
            del os.environ["SPSA_TEST_CALLS"]
        self.assertEqual(status, 0, err)
        with open(state) as saved:
            history = json.load(saved)["history"]
        self.assertEqual(history[0], {"iteration": 1, "wins": 3, "losses": 1, "draws": 2, "anomalies": 1})
        self.assertIn("1 anomalies", out)
        with open(calls) as log:
            argv = json.loads(log.readline())
        self.assertEqual(argv[argv.index("-n") + 1], "6")
        self.assertEqual(argv.count(os.path.abspath("engine")), 2)
        # Engine 1 plays the values plus the perturbation, engine 2 those minus it: the update's sign rests on it.
        for engine, values in (("--option1", plus), ("--option2", minus)):
            options = dict(argv[i + 1].split("=") for i, word in enumerate(argv) if word == engine)
            self.assertEqual(options.pop("Hash"), "8")
            names = [p["name"] for p in spsa.parse_listing(LISTING)]
            self.assertEqual(options, {name: str(int(value)) for name, value in zip(names, values)})

    def test_a_failed_match_leaves_the_state_as_it_was(self):
        state = self.state_file("failed.json")
        status, _, err = run_quietly(["--engine", "/bin/true", "--runner", "none.mjs", "--node", "/bin/false",
                                      "--params", self.listing, "--state", state, "--iterations", "5"])
        self.assertEqual(status, 1)
        self.assertIn("the match runner failed", err)
        with open(state) as saved:
            self.assertEqual(json.load(saved)["iteration"], 0)


if __name__ == "__main__":
    unittest.main()
