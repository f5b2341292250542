#!/usr/bin/env python3
"""Every command-line tool answers --help with its usage on standard output
and success, and refuses an unknown option with a failure; neither writes a
file. Arguments: the tools' paths."""
import os
import subprocess
import sys
import tempfile

failures = []
for tool in map(os.path.abspath, sys.argv[1:]):
    name = os.path.basename(tool)
    for args, asked in ((["--help"], True), (["-h"], True), (["--no-such-option"], False), (["-q"], False)):
        with tempfile.TemporaryDirectory() as cwd:
            run = subprocess.run([tool] + args, cwd=cwd, capture_output=True, text=True, timeout=60,
                                 env=dict(os.environ, DISPLAY=""))
            what = f"{name} {' '.join(args)}"
            if asked and (run.returncode != 0 or "usage:" not in run.stdout):
                failures.append(f"{what}: exit {run.returncode}, stdout {run.stdout!r}")
            if not asked and (run.returncode == 0 or not run.stderr.strip()):
                failures.append(f"{what}: exit {run.returncode}, stderr {run.stderr!r}")
            if os.listdir(cwd):
                failures.append(f"{what}: wrote {os.listdir(cwd)}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
