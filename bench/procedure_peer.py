#!/usr/bin/env python3
"""The peer of procedure_bench: Python 3 running the same loop, a running total of scaled
amounts (S = S + N * RATE; N = N + 1 while N < LOOPS, with RATE 1.25), timed in CPU time. Three
ways, each printed as "name loops-per-second": the loop over global names, as the procedure
executor keeps its variables by name; the loop over a function's local names; and the loop over
global names with decimal numbers, which are exact as the executor's numbers are. Each checks
its sum.

    bench/procedure_peer.py [LOOPS]      (default one million)
"""
import sys
import time
from decimal import Decimal

LOOP = """
N = 0
S = 0
RATE = RATE_VALUE
while N < LOOPS:
    S = S + N * RATE
    N = N + 1
"""


def over_globals(loops, rate):
    names = {"LOOPS": loops, "RATE_VALUE": rate}
    code = compile(LOOP, "<loop>", "exec")
    start = time.process_time()
    exec(code, names)
    return time.process_time() - start, names["S"]


def over_locals(loops, rate):
    def loop():
        n = 0
        s = 0
        while n < loops:
            s = s + n * rate
            n = n + 1
        return s

    start = time.process_time()
    total = loop()
    return time.process_time() - start, total


def main(argv):
    loops = int(argv[1]) if len(argv) > 1 else 1_000_000
    expected = Decimal(loops * (loops - 1) // 2) * Decimal("1.25")
    for name, run, rate in (("python-globals", over_globals, 1.25),
                            ("python-locals", over_locals, 1.25),
                            ("python-decimal", over_globals, Decimal("1.25"))):
        seconds, total = run(loops, rate)
        if Decimal(total) != expected:
            sys.exit(f"procedure_peer: {name} summed {total}, not {expected}")
        print(f"{name} {loops / seconds:.0f}")


if __name__ == "__main__":
    main(sys.argv)
