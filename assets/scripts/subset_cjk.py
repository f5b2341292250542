#!/usr/bin/python3
"""Cut the embedded Traditional Chinese font down to the characters the program uses.

The editor's tooltips and manual carry a Traditional Chinese line for every
English text. Shipping all of Noto Sans CJK TC would add ~16 MB to the plug-in,
so we embed a subset that holds exactly:

  * every CJK character (ideographs, CJK punctuation, full-width forms) and
    every other non-ASCII character that appears anywhere under src/
    (*.cpp, *.h, recursively), because the Chinese lines mix in symbols such
    as "／", "→" and "±";
  * printable ASCII, since the Chinese lines also contain English control
    names ("Transform", "Mix", "Off") and numbers;
  * a small fixed set of full-width punctuation and digits, so short edits
    to the texts rarely need a new cut.

Run it again whenever a Chinese text changes:

    /usr/bin/python3 assets/scripts/subset_cjk.py

The source font comes from Debian's fonts-noto-cjk (a .ttc collection; the TC
face is taken out of it). Needs python3-fonttools. The check in
tests/editor/check_cjk_coverage.py fails when a text under src/ uses a CJK
character that the committed subset lacks.
"""

import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_SOURCE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
DEFAULT_FACE = "Noto Sans CJK TC"
DEFAULT_OUT = os.path.join(ROOT, "assets", "fonts", "NimbCJK-TC-Subset.otf")
FAMILY = "Nimb CJK TC"
POSTSCRIPT = "NimbCJKTC-Regular"

# Characters kept whatever the sources say: full-width punctuation, brackets,
# full-width digits and a few symbols the translators reach for.
FIXED = (
    "，。、；：？！「」『』（）《》〈〉【】…—～・／＋－％＝＊＃＆＠"
    "０１２３４５６７８９"
    "×·–−→←↑↓±°™•"
)

CJK_RANGES = (
    (0x2E80, 0x2FDF),   # CJK radicals
    (0x3000, 0x303F),   # CJK symbols and punctuation
    (0x3100, 0x312F),   # Bopomofo
    (0x31C0, 0x31EF),   # CJK strokes
    (0x3200, 0x33FF),   # enclosed CJK letters, CJK compatibility
    (0x3400, 0x4DBF),   # CJK unified ideographs extension A
    (0x4E00, 0x9FFF),   # CJK unified ideographs
    (0xF900, 0xFAFF),   # CJK compatibility ideographs
    (0xFE30, 0xFE4F),   # CJK compatibility forms
    (0xFF00, 0xFFEF),   # half-width and full-width forms
    (0x20000, 0x2FA1F), # supplementary ideographs
)


def is_cjk(ch):
    cp = ord(ch)
    return any(lo <= cp <= hi for lo, hi in CJK_RANGES)


def source_files(src_dir):
    for base, dirs, files in os.walk(src_dir):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(base, name)


def characters_in_sources(src_dir):
    """Every non-ASCII character found in the C++ sources (CJK and symbols)."""
    found = set()
    for path in source_files(src_dir):
        with open(path, encoding="utf-8") as f:
            for ch in f.read():
                if ord(ch) > 0x7E:
                    found.add(ch)
    return found


def wanted_characters(src_dir):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= set(FIXED)
    chars |= characters_in_sources(src_dir)
    chars.discard("\ufeff")
    return chars


def load_face(source, face):
    if source.lower().endswith((".ttc", ".otc")):
        collection = TTCollection(source)
        for font in collection.fonts:
            if font["name"].getDebugName(1) == face:
                return font
        raise SystemExit("face %r not found in %s" % (face, source))
    return TTFont(source)


def rename(font):
    """Give the subset its own family name so it never shadows an installed Noto."""
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (4,):
            names.setName(FAMILY + " Regular", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (3,):
            names.setName(POSTSCRIPT + ";subset", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (6,):
            names.setName(POSTSCRIPT, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (17,):
            names.setName("Regular", record.nameID, record.platformID, record.platEncID, record.langID)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [POSTSCRIPT]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=DEFAULT_SOURCE, help="Noto Sans CJK .ttc or .otf")
    parser.add_argument("--face", default=DEFAULT_FACE, help="face name inside a collection")
    parser.add_argument("--src", default=os.path.join(ROOT, "src"), help="folder scanned for texts")
    parser.add_argument("--out", default=DEFAULT_OUT)
    args = parser.parse_args()

    font = load_face(args.source, args.face)
    cmap = font.getBestCmap()
    chars = wanted_characters(args.src)
    missing = sorted(ch for ch in chars if ord(ch) not in cmap)
    missing_cjk = [ch for ch in missing if is_cjk(ch)]
    if missing_cjk:
        raise SystemExit("source font lacks CJK characters used by the texts: %s"
                         % " ".join("U+%04X %s" % (ord(c), c) for c in missing_cjk))
    for ch in missing:
        print("note: U+%04X %r is not in %s; it will fall back to another font"
              % (ord(ch), ch, args.face), file=sys.stderr)

    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = True
    options.desubroutinize = False
    options.drop_tables += ["DSIG"]
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=[ord(c) for c in chars if ord(c) in cmap])
    subsetter.subset(font)
    rename(font)

    # Same texts, same bytes: keep the source's timestamp instead of "now", so
    # re-running the cut without text changes leaves the committed file alone.
    font.recalcTimestamp = False
    font["head"].modified = font["head"].created

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    font.save(args.out)
    cjk_count = sum(1 for c in chars if is_cjk(c))
    print("wrote %s: %d characters (%d CJK), %d bytes"
          % (os.path.relpath(args.out, ROOT), len(chars) - len(missing), cjk_count,
             os.path.getsize(args.out)))


if __name__ == "__main__":
    main()
