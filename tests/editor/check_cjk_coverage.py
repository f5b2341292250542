#!/usr/bin/python3
"""Fail when a CJK character used anywhere under src/ is missing from the embedded subset.

The Traditional Chinese font shipped in the plug-in is cut down to the texts
(assets/scripts/subset_cjk.py). Whoever edits a Chinese text, in any source
file, must re-run that script; this check catches the case where they did not,
before a user sees empty boxes in a tooltip.

Usage: check_cjk_coverage.py [repo root]   (needs python3-fonttools)
Exit code 0 when covered, 1 when characters are missing.
"""

import os
import sys

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.normpath(os.path.join(HERE, "..", ".."))
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.join(ROOT, "assets", "scripts"))

from subset_cjk import is_cjk, source_files  # noqa: E402


def main():
    font_path = os.path.join(ROOT, "assets", "fonts", "NimbCJK-TC-Subset.otf")
    cmap = TTFont(font_path).getBestCmap()

    checked, failed = 0, 0
    for path in source_files(os.path.join(ROOT, "src")):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        used = sorted({ch for ch in text if is_cjk(ch)})
        if not used:
            continue
        checked += 1
        missing = [ch for ch in used if ord(ch) not in cmap]
        if missing:
            failed += 1
            print("FAIL %s: not in %s: %s" % (os.path.relpath(path, ROOT), os.path.basename(font_path),
                                             " ".join("%s(U+%04X)" % (c, ord(c)) for c in missing)))
            print("     re-run: /usr/bin/python3 assets/scripts/subset_cjk.py")

    if checked == 0:
        print("FAIL no source file under src/ holds Chinese text; wrong root %s?" % ROOT)
        failed = 1
    print("%d passed, %d failed" % (checked - failed if checked else 0, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
