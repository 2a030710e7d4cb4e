#!/usr/bin/env python3
"""Checks that programs made from another brand hold nothing of the default brand: none of its
names or texts (UTF-8 or UTF-16, names also in any case) and none of its pictures or icons.

    python3 tools/brand/no_default_left.py BRAND_DIR FILE...

BRAND_DIR is the brand the files were made from; the default brand is brands/velmora. Prints a
line per find and "N passed, M failed" (one check per file); exits 1 on a find.
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
DEFAULT = os.path.join(REPO, "brands", "velmora")
# A shorter needle (a one-character text) would be found by chance in any program's bytes.
MIN_BYTES = 4


def load(folder):
    with open(os.path.join(folder, "brand.json"), encoding="utf-8") as f:
        return json.load(f)


def words(brand):
    """Every name and text of a brand, as (what, text)."""
    out = []
    for key in ("id", "app_id", "product", "publisher", "windows_program", "settings_key", "install_folder"):
        out.append((key, brand[key]))
    out.append(("settings_key's last name", brand["settings_key"].rpartition("\\")[2]))
    out.append(("windows_program's stem", brand["windows_program"].split(".", 1)[0]))
    for key, value in brand["portal"].items():
        if key != "base":
            out.append(("portal." + key, value))
    for key, value in brand["texts"].items():
        out.append(("texts." + key, value.strip()))
    return out


def pictures(brand, folder):
    """Each picture's and icon's bytes as the programs embed them, as (what, a part unique to it)."""
    art = os.path.normpath(os.path.join(folder, brand.get("art", "art")))
    out = []
    for name in sorted(os.listdir(os.path.join(art, "png"))):
        if name.endswith(".png"):
            out.append(("picture " + name, idat_part(os.path.join(art, "png", name))))
    for name in sorted(os.listdir(os.path.join(art, "icon"))):
        with open(os.path.join(art, "icon", name), "rb") as f:
            data = f.read()
        out.append(("icon " + name, idat_part(os.path.join(art, "icon", name)) if name.endswith(".png") else data[-256:]))
    return out


def idat_part(path):
    """The first bytes of a PNG's compressed image data: its header is shared by every picture of
    its size, the data is the picture's own."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            return data[pos + 8:pos + 8 + min(length, 96)]
        pos += 12 + length
    return data


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    made_from = os.path.abspath(argv[1])
    default = load(DEFAULT)
    own = load(made_from)
    # What the brand shares with the default on purpose (an empty host list, a word both use)
    # is not the default's.
    own_texts = {text.lower() for _, text in words(own)}
    needles = []
    for what, text in words(default):
        if text.lower() in own_texts:
            continue
        for encoding in ("utf-8", "utf-16-le"):
            needle = text.encode(encoding)
            if len(needle) >= MIN_BYTES:
                needles.append(("%s %r (%s)" % (what, text, encoding), needle, text.isascii()))
    for what, part in pictures(default, DEFAULT):
        needles.append((what, part, False))

    passed = failed = 0
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        lowered = data.lower()
        found = []
        for what, needle, any_case in needles:
            if (lowered.find(needle.lower()) if any_case else data.find(needle)) >= 0:
                found.append(what)
        for what in found:
            print("%s: holds the default brand's %s" % (path, what))
        if found:
            failed += 1
        else:
            passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
