#!/usr/bin/python3
"""Fail when the AVX2 kernels' object defines code a baseline caller could link to.

engine/NimbKernelsAvx2.cpp is the one file compiled with -mavx2 -mfma. Any
inline function compiled there (std::min, a JUCE helper, an xsimd routine not
tied to the instruction set) becomes a weak symbol, and the linker keeps one
copy of it for the whole program: if it keeps this one, callers in baseline
code run AVX instructions and an older processor stops with SIGILL. So every
function the object defines for the linker must be an entry point in
NimbKernelsAvx2 or an instantiation for the AVX2 lanes, whose name no baseline
code can use. Weak data (constant tables, the exception personality) carries
no instructions and may be shared.

Usage: check_avx2_object.py OBJECT [nm]
Exit code 0 when the object keeps to itself, 1 otherwise.
"""

import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__

ENTRY_POINTS = {"NimbKernelsAvx2::spaceNetwork", "NimbKernelsAvx2::fragmentsRender"}
LOCAL = set("tdbrsgn?")   # symbols the linker does not share between objects
SHARED_DATA = set("Vvu")  # weak or unique data: identical copies, no code


def offenders(nm_output):
    """The shared symbols outside the AVX2 world, and the entry points found."""
    bad, entries = [], set()
    for line in nm_output.splitlines():
        parts = line.split(None, 2)
        if len(parts) < 3:
            continue
        kind, name = parts[1], parts[2]
        if kind in LOCAL or kind in SHARED_DATA:
            continue
        if name.startswith("NimbKernelsAvx2::"):
            entries.add(name.split("(")[0])
        elif "avx2" not in name:
            bad.append(f"{kind} {name}")
    return bad, entries


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    nm = sys.argv[2] if len(sys.argv) > 2 else "nm"
    output = subprocess.run([nm, "--defined-only", "-C", sys.argv[1]], capture_output=True, text=True, check=True).stdout
    bad, entries = offenders(output)
    missing = ENTRY_POINTS - entries
    for symbol in bad:
        print(f"defined outside the AVX2 kernels: {symbol}")
    for entry in sorted(missing):
        print(f"entry point not found: {entry}")
    return 1 if bad or missing else 0


if __name__ == "__main__":
    sys.exit(main())
