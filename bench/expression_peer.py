#!/usr/bin/env python3
"""The peer of expression_bench: Python 3 doing the same arithmetic as the discounted running
total, TOTAL#=TOTAL#+QTY#*PRICE#-QTY#*PRICE#%DTO# (QTY#*PRICE#%DTO# is DTO percent of the
product), compiled once and run one million times. Prints evaluations per second two ways: the
compiled statement executed against a namespace of variables (as the engine runs a compiled
expression against its variables), and the statement inside one compiled loop over global
names."""
import time

N = 1_000_000
STATEMENT = "TOTAL = TOTAL + QTY * PRICE - QTY * PRICE * DTO / 100"


def rate(seconds):
    return N / seconds


def main():
    names = {"TOTAL": 0.0, "QTY": 3.0, "PRICE": 12.5, "DTO": 10.0}
    code = compile(STATEMENT, "<expression>", "exec")
    start = time.perf_counter()
    for _ in range(N):
        exec(code, names)
    exec_rate = rate(time.perf_counter() - start)

    loop = compile(f"for _ in range({N}):\n    {STATEMENT}\n", "<loop>", "exec")
    names = {"TOTAL": 0.0, "QTY": 3.0, "PRICE": 12.5, "DTO": 10.0}
    start = time.perf_counter()
    exec(loop, names)
    loop_rate = rate(time.perf_counter() - start)
    print(f"python-exec {exec_rate:.0f}")
    print(f"python-loop {loop_rate:.0f}")


if __name__ == "__main__":
    main()
