#!/usr/bin/python3
# Fits the win-draw-loss model to the lines of tarzo-tool selfplay --wdl-output, by maximum likelihood, and prints its figures.
"""usage: tools/wdl/fit.py [--degree N (default 3)] [--max-score CP (default 2000)] FILE_OR_DIRECTORY...

Reads "score material ply result" lines (result W, D or L for the side to move), keeps whole games only,
holds every tenth game out, and fits
    P(win)  = 1 / (1 + exp((a(x) - s) / b(x)))
    P(loss) = 1 / (1 + exp((a(x) + s) / b(x)))
    P(draw) = 1 - P(win) - P(loss)
with a and b polynomials in x = clamp(material, 3, 78) / 78. Prints the coefficients as C++ constants,
the held-out log-likelihood against other degrees, and the calibration by score and by material.
Needs numpy (Debian: python3-numpy)."""
import argparse
import glob
import os
import sys

import numpy as np

MATERIAL_MIN = 3  # below this the curves are held where they are at 3: bare kings and lone minors are drawn
MATERIAL_MAX = 78  # the start position's material; promotions beyond it are held there too
HELD_OUT_EVERY = 10


def read_games(paths):
    """Whole games only, as lists of (score, material, ply, result); a file cut mid-game loses its tail."""
    files = []
    for path in paths:
        files += sorted(glob.glob(os.path.join(path, "chunk-*.txt*"))) if os.path.isdir(path) else [path]
    games = []
    for name in files:
        current = []
        with open(name) as handle:
            for line in handle:
                fields = line.split()
                if not fields:
                    continue
                if fields[0] == "end":
                    games.append(current)
                    current = []
                else:
                    current.append((int(fields[0]), int(fields[1]), int(fields[2]), "WDL".index(fields[3])))
    return games, len(files)


def to_arrays(games, max_score):
    rows = [p for game in games for p in game if abs(p[0]) <= max_score]
    data = np.array(rows, dtype=np.int64).reshape(-1, 4)
    # Identical (score, material, result) rows counted once with a weight: the fit runs on far fewer rows.
    keys, counts = np.unique(data[:, [0, 1, 3]], axis=0, return_counts=True)
    return keys[:, 0].astype(float), keys[:, 1].astype(float), keys[:, 2], counts.astype(float)


def material_x(material):
    return np.clip(material, MATERIAL_MIN, MATERIAL_MAX) / MATERIAL_MAX


def sigmoid(z):
    return 0.5 * (1.0 + np.tanh(0.5 * z))


def probabilities(theta, degree, score, material):
    powers = np.vstack([material_x(material) ** i for i in range(degree + 1)])
    a = theta[: degree + 1] @ powers
    b = theta[degree + 1 :] @ powers
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, np.maximum(1.0 - win - loss, 1e-12), loss, a, b, powers


def negative_log_likelihood(theta, degree, score, material, result, count):
    """Mean over positions, and its gradient in the coefficients."""
    win, draw, loss, a, b, powers = probabilities(theta, degree, score, material)
    if np.any(b <= 0):
        return np.inf, np.zeros_like(theta)
    u = (score - a) / b
    v = (-score - a) / b
    dwin = win * (1 - win)
    dloss = loss * (1 - loss)
    # Derivatives of each outcome's probability in a and b.
    win_a, win_b = -dwin / b, -dwin * u / b
    loss_a, loss_b = -dloss / b, -dloss * v / b
    chosen = np.choose(result, [win, draw, loss])
    d_a = np.choose(result, [win_a, -win_a - loss_a, loss_a]) / chosen
    d_b = np.choose(result, [win_b, -win_b - loss_b, loss_b]) / chosen
    total = count.sum()
    value = -(count * np.log(chosen)).sum() / total
    gradient = -np.concatenate([powers @ (count * d_a), powers @ (count * d_b)]) / total
    return value, gradient


def minimise(function, theta):
    """BFGS with a backtracking line search: a handful of coefficients, a smooth likelihood."""
    value, gradient = function(theta)
    inverse = np.eye(len(theta)) * 100.0
    for _ in range(2000):
        step = -inverse @ gradient
        if gradient @ step >= 0:
            inverse = np.eye(len(theta)) * 100.0
            step = -inverse @ gradient
        length = 1.0
        while True:
            trial = theta + length * step
            trial_value, trial_gradient = function(trial)
            if trial_value <= value + 1e-4 * length * (gradient @ step) or length < 1e-12:
                break
            length *= 0.5
        s, y = trial - theta, trial_gradient - gradient
        theta, value, gradient = trial, trial_value, trial_gradient
        if np.abs(gradient).max() < 1e-9:
            break
        if s @ y > 1e-16:
            rho = 1.0 / (s @ y)
            identity = np.eye(len(theta))
            inverse = (identity - rho * np.outer(s, y)) @ inverse @ (identity - rho * np.outer(y, s)) + rho * np.outer(s, s)
    return theta, value


def fit(degree, data):
    start = np.zeros(2 * (degree + 1))
    start[0], start[degree + 1] = 100.0, 100.0
    return minimise(lambda t: negative_log_likelihood(t, degree, *data), start)


def constant_rates_nll(result, count):
    rates = np.array([count[result == k].sum() for k in range(3)]) / count.sum()
    return -(count * np.log(rates[result])).sum() / count.sum()


def print_calibration(what, buckets, result, count, predicted):
    """Observed against predicted W/D/L per bucket of the held-out positions, as the rows of a Markdown table."""
    print(f"\ncalibration on the held-out games by {what}:")
    print("| bucket | positions | observed W D L | predicted W D L |\n|---|---|---|---|")
    for low, high, inside in buckets:
        n = count[inside].sum()
        if n == 0:
            continue
        observed = [count[inside & (result == k)].sum() / n for k in range(3)]
        expected = [(count[inside] * p[inside]).sum() / n for p in predicted]
        print(f"| [{low}, {high}) | {int(n)} | " + " ".join(f"{o:.3f}" for o in observed) + " | " +
              " ".join(f"{e:.3f}" for e in expected) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--degree", type=int, default=3)
    parser.add_argument("--max-score", type=int, default=2000)
    options = parser.parse_args()

    games, files = read_games(options.paths)
    train_games = [g for i, g in enumerate(games) if i % HELD_OUT_EVERY != HELD_OUT_EVERY - 1]
    test_games = [g for i, g in enumerate(games) if i % HELD_OUT_EVERY == HELD_OUT_EVERY - 1]
    positions = sum(len(g) for g in games)
    results = [0, 0, 0]
    for game in games:
        if game:
            results[game[0][3] if game[0][2] % 2 == 0 else 2 - game[0][3]] += 1
    print(f"{files} files, {len(games)} games ({results[0]} white wins, {results[1]} draws, {results[2]} black wins), "
          f"{positions} positions")
    train = to_arrays(train_games, options.max_score)
    test = to_arrays(test_games, options.max_score)
    print(f"fitted on {int(train[3].sum())} positions (|score| <= {options.max_score}) of {len(train_games)} games, "
          f"held out {int(test[3].sum())} of {len(test_games)}")

    for degree in sorted({0, 1, 2, 3, 4, options.degree}):
        theta, value = fit(degree, train)
        held = negative_log_likelihood(theta, degree, *test)[0]
        print(f"degree {degree}: log-likelihood a position, fitted {-value:.5f}, held out {-held:.5f}")
    print(f"constant rates: held out {-constant_rates_nll(test[2], test[3]):.5f}")

    theta, _ = fit(options.degree, train)
    names = "abcdefgh"[: options.degree + 1]
    print("\nconstexpr double WinScore[] = {" + ", ".join(f"{c:.3f}" for c in theta[: options.degree + 1]) + "};")
    print("constexpr double WinSpread[] = {" + ", ".join(f"{c:.3f}" for c in theta[options.degree + 1 :]) + "};")

    # The engine's curves must make sense at every material, not only where the data is dense.
    every = np.arange(MATERIAL_MIN, MATERIAL_MAX + 1, dtype=float)
    _, _, _, a_all, b_all, _ = probabilities(theta, options.degree, np.zeros_like(every), every)
    print(f"over materials {MATERIAL_MIN} to {MATERIAL_MAX}: a from {a_all.min():.1f} to {a_all.max():.1f}, "
          f"b from {b_all.min():.1f} to {b_all.max():.1f}")
    if a_all.min() <= 0 or b_all.min() <= 0:
        print("a or b is not positive somewhere: the curves would be useless there", file=sys.stderr)
        return 1
    print("\nmaterial   a (W=50%)   b    draw at 0   win at 0   win at +100   draw at +100")
    for material in (78, 62, 46, 30, 20, 10):
        s = np.array([0.0, 100.0])
        win, draw, loss, a, b, _ = probabilities(theta, options.degree, s, np.array([material] * 2, dtype=float))
        print(f"{material:8d} {a[0]:10.1f} {b[0]:6.1f} {draw[0]:10.3f} {win[0]:10.3f} {win[1]:12.3f} {draw[1]:12.3f}")

    score, material, result, count = test
    predicted = probabilities(theta, options.degree, score, material)[:3]
    edges = [-2000, -600, -300, -200, -100, -50, -20, 20, 50, 100, 200, 300, 600, 2001]
    print_calibration("score", [(low, high, (score >= low) & (score < high)) for low, high in zip(edges[:-1], edges[1:])],
                      result, count, predicted)
    edges = [0, 10, 20, 30, 40, 50, 60, 70, 79, 200]
    print_calibration("material, scores within 100 of 0",
                      [(low, high, (material >= low) & (material < high) & (np.abs(score) <= 100))
                       for low, high in zip(edges[:-1], edges[1:])], result, count, predicted)

if __name__ == "__main__":
    sys.exit(main())
