#!/usr/bin/env python3
"""Reads the buttons' table (res/buttons.json) and writes what the build and the tests take from it.

    python3 tools/buttons/buttons.py check [--table FILE]
    python3 tools/buttons/buttons.py configure [--table FILE] --header OUT.h --places OUT.sh

The launcher's and the toolbar's buttons are one row each there: id, the constant and member
that carry it in the program, its pictures (with their size and format), where it goes and
what the art paints for it. The header gives the program its buttons as X-macros; the places
file gives the desktop checks, in bash, where each button is and which pictures it shows. The
art tools (tools/art/) import this module for the pictures. Every problem is one line "FILE:
KEY: what is wrong"; the exit status is 1 when there is any. Only the standard library is used:
the build runs it before anything is compiled.
"""
import argparse
import json
import os
import re
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(REPO, "res", "buttons.json")

FORMATS = ("RGBA", "RGB")
# The pictures' slots each kind of button has, in the order the program loads them.
LAUNCHER_SLOTS = ("normal", "hover", "pressed")
TOOLBAR_SLOTS = ("normal", "hover", "disabled")
MISSING = {"keeps its place": False, "takes no place": True}  # whether the row packs
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
WHAT = re.compile(r"^[A-Za-z0-9 -]+$")
TEXT_KEY = re.compile(r"^[a-z][a-z0-9_]*$")


class Table:
    """The table as read, or its problems."""

    def __init__(self, path=TABLE):
        self.path = path
        self.problems = []
        self.launcher, self.toolbar, self.rows = [], [], []

    def problem(self, key, text):
        self.problems.append("%s: %s: %s" % (self.path, key, text))

    def load(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            self.problem("table", "cannot be read: %s" % e)
            return self
        try:
            self.launcher = list(data["launcher"]["buttons"])
            self.toolbar = list(data["toolbar"]["buttons"])
            self.rows = list(data["toolbar"]["rows"])
        except (KeyError, TypeError) as e:
            self.problem("table", "no %s" % e)
            return self
        self.check()
        return self

    def check(self):
        ids, constants, members, pictures = set(), set(), set(), {}
        for part, buttons, slots in (("launcher", self.launcher, LAUNCHER_SLOTS), ("toolbar", self.toolbar, TOOLBAR_SLOTS)):
            for n, b in enumerate(buttons):
                key = "%s.buttons[%d]" % (part, n)
                if not isinstance(b, dict):
                    self.problem(key, "must be an object")
                    continue
                bid = b.get("id")
                if not isinstance(bid, int) or not 1 <= bid <= 65535:
                    self.problem(key + ".id", "must be a number from 1 to 65535")
                elif bid in ids:
                    self.problem(key + ".id", "%d is another button's too" % bid)
                ids.add(bid)
                for field, seen in (("constant", constants), ("member", members)):
                    value = b.get(field)
                    if not isinstance(value, str) or not IDENTIFIER.match(value):
                        self.problem("%s.%s" % (key, field), "must be a C++ name")
                    elif value in seen:
                        self.problem("%s.%s" % (key, field), "%s is another button's too" % value)
                    seen.add(value)
                if not isinstance(b.get("what"), str) or not WHAT.match(b["what"]):
                    self.problem(key + ".what", "must say what the button is, in plain words (ASCII letters, digits, blanks, '-')")
                size = b.get("size")
                if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, int) and v > 0 for v in size)):
                    self.problem(key + ".size", "must be [width, height]")
                if b.get("format") not in FORMATS:
                    self.problem(key + ".format", "must be one of %s" % ", ".join(FORMATS))
                pics = b.get("pictures")
                if not isinstance(pics, dict) or "normal" not in pics:
                    self.problem(key + ".pictures", "must hold at least the normal picture")
                    pics = {}
                for slot, rid in pics.items():
                    if slot not in slots:
                        self.problem("%s.pictures.%s" % (key, slot), "is no slot of a %s button (%s)" % (part, ", ".join(slots)))
                    elif not isinstance(rid, int) or not 1 <= rid <= 65535:
                        self.problem("%s.pictures.%s" % (key, slot), "must be a picture id")
                    elif rid in pictures:
                        self.problem("%s.pictures.%s" % (key, slot), "%d is also %s" % (rid, pictures[rid]))
                    else:
                        pictures[rid] = "%s's %s picture" % (b.get("what"), slot)
                paint = b.get("paint")
                if not (isinstance(paint, list) and paint and all(isinstance(v, str) for v in paint)):
                    self.problem(key + ".paint", "must name the art's painter and its arguments")
                if part == "launcher":
                    place = b.get("place")
                    if not (isinstance(place, dict) and sorted(place) == ["x", "y"] and
                            all(isinstance(v, int) and v >= 0 for v in place.values())):
                        self.problem(key + ".place", "must be {\"x\": X, \"y\": Y}")
                    if sorted(pics) != sorted(LAUNCHER_SLOTS):
                        self.problem(key + ".pictures", "a launcher button has all of %s" % ", ".join(LAUNCHER_SLOTS))
                else:
                    self.check_toolbar_button(key, b)
        names = [r.get("name") for r in self.rows if isinstance(r, dict)]
        for n, r in enumerate(self.rows):
            key = "toolbar.rows[%d]" % n
            if not isinstance(r, dict) or not isinstance(r.get("name"), str) or names.count(r["name"]) != 1:
                self.problem(key + ".name", "must be a name of one row")
                continue
            for field in ("from_right", "top", "step"):
                if not isinstance(r.get(field), int) or r[field] < 0:
                    self.problem("%s.%s" % (key, field), "must be a number of pixels")
            if r.get("missing") not in MISSING:
                self.problem(key + ".missing", "must be one of %s" % ", ".join('"%s"' % m for m in MISSING))
            slots = sorted(b["place"]["slot"] for b in self.toolbar
                           if isinstance(b, dict) and isinstance(b.get("place"), dict) and b["place"].get("row") == r["name"])
            if slots != list(range(len(slots))):
                self.problem(key, "its buttons' slots must be 0 to %d, each once: %s" % (len(slots) - 1, slots))
        for n, b in enumerate(self.toolbar):
            if isinstance(b, dict) and isinstance(b.get("place"), dict) and b["place"].get("row") not in names:
                self.problem("toolbar.buttons[%d].place.row" % n, "no row %s" % b["place"].get("row"))

    def check_toolbar_button(self, key, b):
        made = b.get("made")
        if not (isinstance(made, list) and len(made) == 4 and all(isinstance(v, int) and v >= 0 for v in made)):
            self.problem(key + ".made", "must be [x, y, width, height]")
        place = b.get("place")
        if place != "stays" and not (isinstance(place, dict) and sorted(place) == ["row", "slot"] and
                                     isinstance(place["slot"], int)):
            self.problem(key + ".place", "must be \"stays\" or {\"row\": NAME, \"slot\": N}")
        caption = b.get("caption")
        if caption is not None and (not isinstance(caption, str) or not TEXT_KEY.match(caption)):
            self.problem(key + ".caption", "must be a key of the brand's texts")

    # What the art checks take.
    def pictures(self):
        """id -> (width, height, format, what) for every button's picture."""
        out = {}
        for b in self.launcher + self.toolbar:
            for rid in b["pictures"].values():
                out[rid] = (b["size"][0], b["size"][1], b["format"], b["what"])
        return out

    def looks(self):
        """Each button's pictures, which must be told apart on screen: normal, hover, then pressed or disabled."""
        out = []
        for b in self.launcher + self.toolbar:
            ids = [b["pictures"][s] for s in ("normal", "hover", "pressed", "disabled") if s in b["pictures"]]
            if len(ids) > 1:
                out.append(tuple(ids))
        return out

    def row(self, name):
        return next(r for r in self.rows if r["name"] == name)

    def toolbar_right(self, b):
        """The distance of the button's left edge from the window's right edge, all buttons present."""
        r = self.row(b["place"]["row"])
        return r["from_right"] + b["place"]["slot"] * r["step"]


def cxx16(text):
    """A C++ UTF-16 literal of a button's plain words (no quote or backslash to escape)."""
    return 'u"%s"' % text


def camel(key):
    return "".join(part.capitalize() for part in key.split("_"))


def write_header(table, path):
    lines = ["// Written by tools/buttons/buttons.py from res/buttons.json; do not edit.", "#pragma once", "",
             "namespace buttons {", "",
             "// The toolbar's rows, each laid out from the window's right edge, slot 0 first.",
             "struct ToolbarRow {", "  int fromRight, top, step;",
             "  bool packs;  // a missing button takes no place", "};",
             "constexpr ToolbarRow kToolbarRows[] = {"]
    for r in table.rows:
        lines.append("    {%d, %d, %d, %s},  // %s" % (r["from_right"], r["top"], r["step"],
                                                        "true" if MISSING[r["missing"]] else "false", r["name"]))
    lines += ["};", "// The row of a button that stays where it is made.", "constexpr int kStays = -1;", "",
              "}  // namespace buttons", "",
              "// X(constant, id, member, what, x, y, normal, disabled, hover, pressed): the launcher's buttons",
              "// in the order they are made and composed, at (x, y) in the launcher's client area.",
              "#define VELMORA_LAUNCHER_BUTTONS(X) \\"]
    for b in table.launcher:
        p = b["pictures"]
        lines.append("  X(%s, %d, %s, %s, %d, %d, %d, %d, %d, %d) \\" % (
            b["constant"], b["id"], b["member"], cxx16(b["what"]), b["place"]["x"], b["place"]["y"], p["normal"], p["pressed"],
            p["hover"], p["pressed"]))
    lines += ["", "",
              "// X(constant, id, member, what, caption, x, y, width, height, normal, hover, disabled, enabled, row, slot):",
              "// the toolbar's buttons in the order they are made, with the rectangle they are made with",
              "// (each then takes its picture's size), their pictures (0: none) and their row's index and",
              "// slot (buttons::kStays: none).",
              "#define VELMORA_TOOLBAR_BUTTONS(X) \\"]
    names = [r["name"] for r in table.rows]
    for b in table.toolbar:
        p = b["pictures"]
        caption = "brand::text::k%s" % camel(b["caption"]) if b.get("caption") else "nullptr"
        row, slot = ("buttons::kStays", 0) if b["place"] == "stays" else (names.index(b["place"]["row"]), b["place"]["slot"])
        lines.append("  X(%s, %d, %s, %s, %s, %d, %d, %d, %d, %d, %d, %d, %s, %s, %d) \\" % (
            b["constant"], b["id"], b["member"], cxx16(b["what"]), caption, *b["made"], p.get("normal", 0), p.get("hover", 0),
            p.get("disabled", 0), "false" if b.get("disabled_button") else "true", row, slot))
    lines += ["", "",
              "// X(id, width, height): every button's pictures.",
              "#define VELMORA_BUTTON_PICTURES(X) \\"]
    for rid, (w, h, _format, _what) in sorted(table.pictures().items()):
        lines.append("  X(%d, %d, %d) \\" % (rid, w, h))
    lines += ["", ""]
    write_if_changed(path, "\n".join(lines))


def write_places(table, path):
    lines = ["# Written by tools/buttons/buttons.py from res/buttons.json; do not edit. Sourced by",
             "# tests/support/places.sh, which says what the arrays hold."]
    for b in table.launcher:
        i, p = b["id"], b["pictures"]
        lines.append("launcher_x[%d]=%d launcher_y[%d]=%d launcher_w[%d]=%d launcher_h[%d]=%d" % (
            i, b["place"]["x"], i, b["place"]["y"], i, b["size"][0], i, b["size"][1]))
        lines.append("launcher_normal[%d]=%d launcher_hover[%d]=%d launcher_pressed[%d]=%d" % (
            i, p["normal"], i, p["hover"], i, p["pressed"]))
    for b in table.toolbar:
        i, p = b["id"], b["pictures"]
        lines.append("toolbar_normal[%d]=%d toolbar_hover[%d]=%s" % (i, p["normal"], i, p.get("hover", 0)))
        if b["place"] != "stays":  # the logo keeps the place it was made at
            lines.append("toolbar_right[%d]=%d toolbar_top[%d]=%d" % (
                i, table.toolbar_right(b), i, table.row(b["place"]["row"])["top"]))
    write_if_changed(path, "\n".join(lines) + "\n")


def write_if_changed(path, content):
    """Unchanged output keeps its time, so that a new configure rebuilds nothing."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def load(path=TABLE):
    """The table; raises SystemExit with its problems when it has any."""
    table = Table(path).load()
    if table.problems:
        raise SystemExit("\n".join(table.problems))
    return table


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("command", choices=["check", "configure"])
    ap.add_argument("--table", default=TABLE)
    ap.add_argument("--header")
    ap.add_argument("--places")
    args = ap.parse_args(argv)
    table = Table(args.table).load()
    for line in table.problems:
        print(line)
    if table.problems:
        return 1
    if args.command == "configure":
        if args.header:
            write_header(table, args.header)
        if args.places:
            write_places(table, args.places)
    return 0


if __name__ == "__main__":
    sys.exit(main())
