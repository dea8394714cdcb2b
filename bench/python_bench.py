#!/usr/bin/python3
"""The Python module's costs: one fragtraj.run call beyond the integration it
runs, and batch throughput against the command line's `fragtraj batch`.

Usage: PYTHONPATH=build/python bench/python_bench.py [build/fragtraj]
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import fragtraj

STANDARD = fragtraj.example_case()


def best_per_call(function, calls, repeats=7):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        for _ in range(calls):
            function()
        best = min(best, (time.perf_counter() - start) / calls)
    return best


def run_overhead(case, calls):
    """Seconds per fragtraj.run call, and per case of a one-thread batch of the
    same case (the run without the per-call conversions and result object)."""
    per_run = best_per_call(lambda: fragtraj.run(**case), calls)
    columns = {name: np.full(calls, np.float32(fragtraj.run(**case).entries[name]))
               for name in fragtraj.ENTRY_NAMES}
    per_case = best_per_call(lambda: fragtraj.batch(columns, threads=1), 1) / calls
    return per_run, per_case


def realistic_cases(count, seed=1):
    """Texts as a case file holds them, so both sides get the same singles."""
    rng = np.random.default_rng(seed)
    cases = {name: [text] * count for name, text in STANDARD.items()}
    cases["angle"] = [f"{a:.2f}" for a in rng.uniform(5, 60, count)]
    cases["speed"] = [f"{s:.1f}" for s in rng.uniform(200, 1200, count)]
    cases["mass"] = list(rng.choice([".001", ".01", ".1"], count))
    return cases


def cli_seconds(executable, cases, threads):
    names = list(fragtraj.ENTRY_NAMES)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "cases.csv")
        with open(path, "w") as f:
            f.write(",".join(names) + "\n")
            for i in range(len(cases["angle"])):
                f.write(",".join(cases[n][i] for n in names) + "\n")
        best = float("inf")
        for _ in range(3):
            start = time.perf_counter()
            subprocess.run([executable, "batch", "--threads", str(threads), "--quiet", path],
                           stdout=subprocess.DEVNULL, check=True)
            best = min(best, time.perf_counter() - start)
        return best


def main():
    executable = sys.argv[1] if len(sys.argv) > 1 else None
    print("cost of one fragtraj.run beyond its integration:")
    for label, case, calls in [("step 0 (one step)", {**STANDARD, "step": "0"}, 20000),
                               ("standard case (626 steps)", STANDARD, 2000)]:
        per_run, per_case = run_overhead(case, calls)
        print(f"  {label:28s} run {per_run * 1e6:9.2f} us   batch per case "
              f"{per_case * 1e6:9.2f} us   beyond: {(per_run - per_case) * 1e6:6.2f} us")

    cases = realistic_cases(10000)
    print("batch throughput, 10^4 realistic cases at step 1 (cases/s):")
    for threads in (1, 2, 4, 8, os.cpu_count()):
        python_rate = 10000 / best_per_call(lambda: fragtraj.batch(cases, threads=threads), 1, 3)
        line = f"  threads {threads:3d}: python {python_rate:10.0f}"
        if executable:
            cli_rate = 10000 / cli_seconds(executable, cases, threads)
            line += f"   cli {cli_rate:10.0f}   python/cli {python_rate / cli_rate:5.3f}"
        print(line)


if __name__ == "__main__":
    main()
