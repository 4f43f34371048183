#!/usr/bin/env python3
"""Runs a command with its output (standard output and error) in a log file and prints the CPU
time it used, user plus system, in seconds: the command's and that of the processes it waited
for. Exits with the command's status.

    bench/cpu_time.py LOG COMMAND [ARGUMENT...]
"""
import resource
import subprocess
import sys


def main(argv):
    log, command = argv[1], argv[2:]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(log, "wb") as out:
        status = subprocess.call(command, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print(f"{used:.4f}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
