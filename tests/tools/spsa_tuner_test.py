# The SPSA tuner (tools/tune/spsa.py): listings read, a dry run towards a known optimum, resuming, a failed match.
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
