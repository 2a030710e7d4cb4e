#!/usr/bin/env python3
"""The buttons' table check against broken tables, and what it writes from the good one.

    python3 tools/buttons/test_buttons.py
"""
import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import buttons  # noqa: E402


def launcher(data, n):
    return data["launcher"]["buttons"][n]


def toolbar(data, n):
    return data["toolbar"]["buttons"][n]


def set_key(get, key, value):
    def change(data):
        get(data)[key] = value
    return change


def drop_key(get, key):
    def change(data):
        del get(data)[key]
    return change


# (what is broken, the change to the good table, the key the problem names, words of the problem)
BROKEN = [
    ("an id twice", set_key(lambda d: toolbar(d, 1), "id", 3001), "toolbar.buttons[1].id", "another button's"),
    ("an id out of range", set_key(lambda d: launcher(d, 0), "id", 0), "launcher.buttons[0].id", "1 to 65535"),
    ("a constant twice", set_key(lambda d: launcher(d, 1), "constant", "kLauncherOfficialSite"),
     "launcher.buttons[1].constant", "another button's"),
    ("a member that is no C++ name", set_key(lambda d: toolbar(d, 0), "member", "m_p Refresh"),
     "toolbar.buttons[0].member", "C++ name"),
    ("a picture twice", set_key(lambda d: toolbar(d, 1)["pictures"], "hover", 161),
     "toolbar.buttons[1].pictures.hover", "161 is also"),
    ("a slot a toolbar button has not", set_key(lambda d: toolbar(d, 0)["pictures"], "pressed", 190),
     "toolbar.buttons[0].pictures.pressed", "no slot"),
    ("a launcher button without its pressed picture", drop_key(lambda d: launcher(d, 2)["pictures"], "pressed"),
     "launcher.buttons[2].pictures", "all of normal, hover, pressed"),
    ("no normal picture", drop_key(lambda d: toolbar(d, 6)["pictures"], "normal"),
     "toolbar.buttons[6].pictures", "the normal picture"),
    ("a size of one number", set_key(lambda d: launcher(d, 4), "size", [18]), "launcher.buttons[4].size", "[width, height]"),
    ("an unknown format", set_key(lambda d: toolbar(d, 3), "format", "P"), "toolbar.buttons[3].format", "RGBA, RGB"),
    ("a launcher place without y", set_key(lambda d: launcher(d, 5), "place", {"x": 3}),
     "launcher.buttons[5].place", '{"x": X, "y": Y}'),
    ("a made rectangle of three numbers", set_key(lambda d: toolbar(d, 2), "made", [1, 2, 3]),
     "toolbar.buttons[2].made", "[x, y, width, height]"),
    ("a row that is not there", set_key(lambda d: toolbar(d, 0), "place", {"row": "third", "slot": 0}),
     "toolbar.buttons[0].place.row", "no row third"),
    ("two buttons in one slot", set_key(lambda d: toolbar(d, 0), "place", {"row": "commands", "slot": 3}),
     "toolbar.rows[1]", "each once"),
    ("a gap in a row", set_key(lambda d: toolbar(d, 0), "place", {"row": "commands", "slot": 7}),
     "toolbar.rows[1]", "each once"),
    ("a row's rule of missing buttons unknown", set_key(lambda d: d["toolbar"]["rows"][0], "missing", "moves"),
     "toolbar.rows[0].missing", "keeps its place"),
    ("a caption that is no text key", set_key(lambda d: toolbar(d, 0), "caption", "Refresh!"),
     "toolbar.buttons[0].caption", "brand's texts"),
    ("words a C++ literal cannot hold plainly", set_key(lambda d: launcher(d, 0), "what", 'say "hi"'),
     "launcher.buttons[0].what", "plain words"),
    ("nothing to paint", drop_key(lambda d: launcher(d, 0), "paint"), "launcher.buttons[0].paint", "painter"),
]


class TableTest(unittest.TestCase):
    def setUp(self):
        with open(buttons.TABLE, encoding="utf-8") as f:
            self.good = json.load(f)
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def problems(self, data):
        path = os.path.join(self.tmp.name, "buttons.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        return buttons.Table(path).load().problems, path

    def test_the_good_table_has_no_problem(self):
        self.assertEqual(self.problems(self.good)[0], [])

    def test_each_broken_table_names_its_key(self):
        for what, change, key, words in BROKEN:
            with self.subTest(what):
                data = copy.deepcopy(self.good)
                change(data)
                problems, path = self.problems(data)
                self.assertTrue(any(p.startswith("%s: %s: " % (path, key)) and words in p for p in problems),
                                "no problem at %s saying %r among %s" % (key, words, problems))

    def test_configure_stops_on_a_broken_table_and_writes_nothing(self):
        data = copy.deepcopy(self.good)
        toolbar(data, 1)["id"] = 3001
        path = os.path.join(self.tmp.name, "broken.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        header = os.path.join(self.tmp.name, "out", "buttons.h")
        run = subprocess.run([sys.executable, os.path.join(HERE, "buttons.py"), "configure", "--table", path,
                              "--header", header], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("toolbar.buttons[1].id", run.stdout)
        self.assertFalse(os.path.exists(header))


if __name__ == "__main__":
    unittest.main()
