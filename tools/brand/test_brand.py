#!/usr/bin/env python3
"""The brand check against a table of broken brand folders, each made from the default brand with
one fault, and the build's configure step stopping on one. Prints "N passed, M failed"."""
import copy
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import brand  # noqa: E402

DEFAULT = os.path.join(REPO, "brands", "velmora")


def png(width, height, color_type):
    """A small valid PNG of one flat colour."""
    bpp = 4 if color_type == 6 else 3
    raw = b"".join(b"\0" + b"\x40" * (width * bpp) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def with_text(key, value):
    def change(d, art):
        d["texts"][key] = value
    return change


def with_key(key, value, container=None):
    def change(d, art):
        (d[container] if container else d)[key] = value
    return change


def without(key, container=None):
    def change(d, art):
        del (d[container] if container else d)[key]
    return change


def art_file(path, content):
    def change(d, art):
        full = os.path.join(art, path)
        if content is None:
            os.remove(full)
        else:
            with open(full, "wb") as f:
                f.write(content)
    return change


# (what is wrong, the change, what the one line must say: the file's ending and the key's words)
CASES = [
    ("a key is missing", without("settings_key"), ("brand.json: settings_key: missing",)),
    ("a portal path is missing", without("top_up", "portal"), ("brand.json: portal.top_up: missing",)),
    ("a text is missing", without("game_exit_question", "texts"), ("brand.json: texts.game_exit_question: missing",)),
    ("a text the program has not", with_text("greeting", "hi"), ("texts.greeting: is not a text of the program",)),
    ("an id with capitals", with_key("id", "Velmora"), ("brand.json: id:",)),
    ("an id with a blank", with_key("id", "vel mora"), ("brand.json: id:",)),
    ("an app id of one element", with_key("app_id", "velmora"), ("brand.json: app_id:",)),
    ("an app id element starting with a digit", with_key("app_id", "com.2zentrova.game"), ("brand.json: app_id:",)),
    ("an app id with capitals", with_key("app_id", "com.zentrova.Velmora"), ("brand.json: app_id: must be a lower-case",)),
    ("a maintainer without a mail address", with_key("maintainer", "Zentrova Games"), ("brand.json: maintainer:",)),
    ("a version that is no number", with_key("version", "1.0-beta"), ("brand.json: version:",)),
    ("a version number over 65535", with_key("version", "1.70000"), ("brand.json: version:",)),
    ("a program that is not .exe", with_key("windows_program", "Velmora.com"), ("windows_program: must end with .exe",)),
    ("a program name over 49 units", with_key("windows_program", "V" * 46 + ".exe"), ("windows_program: is 50 units",)),
    ("a program name a file cannot have", with_key("windows_program", "Vel:mora.exe"), ("windows_program: holds characters",)),
    ("a program named like a device", with_key("windows_program", "con.exe"), ("windows_program: is the name of a Windows device",)),
    ("an install folder with a slash", with_key("install_folder", "Tovra/Game"), ("install_folder: holds characters",)),
    ("an install folder ending with a dot", with_key("install_folder", "TovraGame."), ("install_folder: must not",)),
    ("a settings key with an empty name", with_key("settings_key", "Software\\\\Tovra"), ("settings_key: must be names",)),
    ("a settings key of one name", with_key("settings_key", "TovraMicroClient"), ("settings_key: must name a key",)),
    ("a settings key with a line break", with_key("settings_key", "Software\\Tovra\nX"), ("settings_key: holds a control",)),
    ("a product with a line break (a desktop entry's Name)", with_key("product", "Vel\nmora"), ("product: holds a control",)),
    ("a desktop comment with a tab", with_text("desktop_comment", "a\tb"), ("texts.desktop_comment: holds a control",)),
    ("an empty caption", with_text("game_exit_caption", ""), ("texts.game_exit_caption: must not be empty",)),
    ("a label without room for the server id", with_text("label_before", "x" * 98),
     ("texts.label_before: with texts.label_after leaves no room",)),
    ("an uninstall link name over 49 units", with_text("uninstall_prefix", "u" * 39), ("texts.uninstall_prefix: and the program",)),
    ("a portal that is not http", with_key("base", "ftp://www.example.com", "portal"), ("portal.base: must be http",)),
    ("a portal with a trailing slash", with_key("base", "https://www.example.com/", "portal"), ("portal.base: must not end with a slash",)),
    ("a portal with a path", with_key("base", "https://www.example.com/game", "portal"), ("portal.base: must be http",)),
    ("a portal with user information", with_key("base", "https://a@www.example.com", "portal"), ("portal.base: must be http",)),
    ("a portal path without its slash", with_key("landing", "url/weiduan.php", "portal"), ("portal.landing: must be a path",)),
    ("a portal path with a blank", with_key("service", "/url/ser vice.php", "portal"), ("portal.service: holds a character",)),
    ("a host list with an address", with_key("game_hosts", ["https://game.example.com"]), ("game_hosts: 'https://game.example.com' is not a host",)),
    ("a host list with a blank", with_key("game_hosts", ["game example.com"]), ("game_hosts:",)),
    ("a host list that is a string", with_key("game_hosts", "game.example.com"), ("game_hosts: must be a list",)),
    ("a page host list with a path", with_key("page_hosts", ["login.example.com/sso"]), ("page_hosts: 'login.example.com/sso' is not a host",)),
    ("a missing picture", art_file("png/153.png", None), ("png/153.png: picture 153: missing (1304x832 RGBA)",)),
    ("a picture of the wrong size", art_file("png/150.png", png(41, 40, 6)), ("png/150.png: picture 150: is 41x40, must be 40x40",)),
    ("a picture of the wrong format", art_file("png/165.png", png(22, 22, 6)), ("png/165.png: picture 165: has colour type 6, must be RGB",)),
    ("a picture that does not decode", art_file("png/177.png", b"\x89PNG\r\n\x1a\nbroken"), ("png/177.png: picture 177: does not decode",)),
    ("an icon without its frames", art_file("icon/velmora.ico", struct.pack("<HHH", 0, 1, 0)), ("velmora.ico: icon: has no frame of 16, 32, 48, 256",)),
    ("an icon picture of the wrong size", art_file("icon/velmora-48.png", png(32, 32, 6)), ("velmora-48.png: icon: must be 48x48 RGBA",)),
    ("an error page without its link", art_file("html/error.html", b"<p>{{TEXT}}</p>"), ("error.html: error page: must hold",)),
    ("an error page with a script", art_file("html/error.html", b'<p>{{TEXT}}</p><a href="{{ADDRESS}}">x</a><script>1</script>'),
     ("error.html: error page: must hold no script",)),
]


def make_brand(root, change=None):
    """A copy of the default brand in `root`, its art copied beside it, with `change` made."""
    folder = os.path.join(root, "brand")
    art = os.path.join(root, "art")
    with open(os.path.join(DEFAULT, "brand.json"), encoding="utf-8") as f:
        data = json.load(f)
    source_art = os.path.normpath(os.path.join(DEFAULT, data["art"]))
    os.makedirs(folder)
    for sub in ("png", "icon", "html"):
        shutil.copytree(os.path.join(source_art, sub), os.path.join(art, sub))
    data = copy.deepcopy(data)
    data["art"] = "../art"
    if change:
        change(data, art)
    with open(os.path.join(folder, "brand.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False)
    return folder


def main():
    passed = failed = 0

    def check(name, ok, detail=""):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL %s%s" % (name, "\n  " + detail.replace("\n", "\n  ") if detail else ""))

    with tempfile.TemporaryDirectory() as tmp:
        # The default brand, as committed, has no problem, and its copy none either.
        check("the default brand passes", brand.Brand(DEFAULT).check() == [], "\n".join(brand.Brand(DEFAULT).check()))
        good = make_brand(os.path.join(tmp, "good"))
        check("a copy of the default brand passes", brand.Brand(good).check() == [], "\n".join(brand.Brand(good).check()))

        for i, (what, change, wanted) in enumerate(CASES):
            folder = make_brand(os.path.join(tmp, "case%d" % i), change)
            problems = brand.Brand(folder).check()
            hits = [line for line in problems if all(w in line for w in wanted)]
            check(what, len(problems) == 1 and len(hits) == 1,
                  "wanted one line with %r, got:\n%s" % (wanted, "\n".join(problems) or "(no problem)"))

        # A file that is no JSON at all.
        folder = make_brand(os.path.join(tmp, "nojson"))
        with open(os.path.join(folder, "brand.json"), "w") as f:
            f.write("{ id: velmora")
        problems = brand.Brand(folder).check()
        check("a brand.json that is no JSON", len(problems) == 1 and "brand.json: (file): not valid UTF-8 JSON" in problems[0],
              "\n".join(problems))

        # The generated header holds the texts exactly, in any source character set.
        header = os.path.join(tmp, "brand_config.h")
        rc = brand.main(["configure", DEFAULT, "--header", header])
        with open(header, encoding="utf-8") as f:
            text = f.read()
        check("configure writes the header", rc == 0 and 'kSettingsKey[] = u"Software\\\\TovraMicroClient";' in text
              and "kPublisher[] = u\"Zentrova\\u7F51\\u7EDC\";" in text, text[:400])
        check("a narrow literal's hex escape is not run into the next character",
              brand.cxx8("网a") == '"\\xE7\\xBD\\x91""a"', brand.cxx8("网a"))

        # The build stops at configure, with the problem's line.
        cmake = shutil.which("cmake")
        if cmake:
            folder = make_brand(os.path.join(tmp, "configure"), with_key("app_id", "nodots"))
            out = subprocess.run([cmake, "-S", REPO, "-B", os.path.join(tmp, "configure-build"), "-DBRAND=" + folder],
                                 capture_output=True, text=True)
            said = out.stdout + out.stderr
            check("configuring with a broken brand fails naming the file and key",
                  out.returncode != 0 and folder + "/brand.json: app_id: must be a lower-case reverse-DNS id" in said, said[-1500:])

    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
