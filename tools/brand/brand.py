#!/usr/bin/env python3
"""Checks a brand folder and writes what the build takes from it.

    python3 tools/brand/brand.py check BRAND_DIR
    python3 tools/brand/brand.py configure BRAND_DIR --header OUT.h --cmake OUT.cmake [--rc OUT.rc.h]
    python3 tools/brand/brand.py get BRAND_DIR KEY      (a dotted key: texts.hotkey_caption; "art" is
                                                        the art folder's absolute path)

A brand folder holds brand.json and the brand's art (the folder named by its "art" key, with
png/<id>.png for every picture the program loads, icon/<brand id>.ico, -48.png and -256.png, and
html/error.html, the page shown for a page that could not be loaded).
Every problem is one line "FILE: KEY: what is wrong"; the exit status is 1 when there is any.
Only the standard library is used: the build runs it before anything is compiled.
"""
import argparse
import json
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))
import check_art  # noqa: E402  (the pictures' catalogue and PNG reader)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "buttons"))
from buttons import write_if_changed  # noqa: E402

# Names derived from the program file name live in 50 units, the label in 100 (each with its
# terminating zero); a registry key name has at most 255 characters.
NAME_UNITS = 50
LABEL_UNITS = 100
KEY_UNITS = 255

TEXT_KEYS = [
    "launcher_exit_question", "launcher_exit_caption", "game_exit_question", "game_exit_caption",
    "cache_cleared", "uninstalled", "uninstall_caption", "uninstall_prefix", "hotkey_caption",
    "hotkey_ok", "label_before", "label_after", "toolbar_refresh", "toolbar_top_up",
    "toolbar_official", "toolbar_boss_key", "toolbar_clear_cache", "error_no_connection",
    "error_name_not_resolved", "error_certificate", "error_connection_closed", "error_crashes",
    "error_other", "error_retry", "desktop_comment", "package_uninstalled", "dialog_ok", "dialog_cancel",
    "page_leave_question", "page_authentication", "page_user", "page_password",
]
# Texts that may be empty: a label may have nothing before or after the server id.
MAY_BE_EMPTY = {"label_before", "label_after"}
PORTAL_PATHS = ["landing", "top_up", "service", "official"]

FILE_NAME_FORBIDDEN = set('\\/:*?"<>|')
WINDOWS_DEVICES = {"con", "prn", "aux", "nul"} | {"com%d" % i for i in range(1, 10)} | {"lpt%d" % i for i in range(1, 10)}
HOST_LABEL = re.compile(r"^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$")
APP_ID_ELEMENT = re.compile(r"^[a-z_][a-z0-9_-]*$")


def units(text):
    """Length in UTF-16 units, as the program counts."""
    return len(text.encode("utf-16-le")) // 2


def has_control(text):
    return any(ord(ch) < 0x20 or 0x7F <= ord(ch) < 0xA0 or ch in "\u2028\u2029" for ch in text)


def valid_host(host):
    if not host or len(host) > 253 or host.endswith("."):
        return False
    return all(HOST_LABEL.match(label) for label in host.split("."))


class Brand:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.json_path = os.path.join(self.folder, "brand.json")
        self.problems = []
        self.data = {}

    def problem(self, key, text, path=None):
        self.problems.append("%s: %s: %s" % (path or self.json_path, key, text))

    # ------------------------------------------------------------------ reading

    def load(self):
        try:
            with open(self.json_path, encoding="utf-8") as f:
                self.data = json.load(f)
        except FileNotFoundError:
            self.problem("(file)", "missing")
            return False
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            self.problem("(file)", "not valid UTF-8 JSON: %s" % e)
            return False
        if not isinstance(self.data, dict):
            self.problem("(file)", "must hold one JSON object")
            return False
        return True

    def text(self, key, container=None, prefix=""):
        source = self.data if container is None else container
        value = source.get(key)
        name = prefix + key
        if value is None:
            self.problem(name, "missing")
            return None
        if not isinstance(value, str):
            self.problem(name, "must be a string")
            return None
        if value == "" and key not in MAY_BE_EMPTY:
            self.problem(name, "must not be empty")
            return None
        if has_control(value):
            self.problem(name, "holds a control character or a line break")
            return None
        return value

    # ------------------------------------------------------------------ rules

    def check(self):
        if not self.load():
            return self.problems
        d = self.data

        ident = self.text("id")
        if ident is not None and not re.match(r"^[a-z][a-z0-9-]{0,30}[a-z0-9]$", ident):
            self.problem("id", "must be 2-32 lower-case ASCII letters, digits or '-', starting with a letter")
            ident = None  # the icon's file names come from it: not looked for

        app_id = self.text("app_id")
        if app_id is not None:
            elements = app_id.split(".")
            if len(elements) < 2 or len(app_id) > 255 or not all(APP_ID_ELEMENT.match(e) for e in elements):
                self.problem("app_id", "must be a lower-case reverse-DNS id such as org.example.game (two or "
                             "more elements of letters, digits, '_' or '-', none starting with a digit)")

        maintainer = self.text("maintainer")
        if maintainer is not None and not re.match(r"^[^<>@,]+ <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>$", maintainer):
            self.problem("maintainer", "must be a name and a mail address: Name <mail@example.com>")

        for key in ("product", "publisher"):
            value = self.text(key)
            if value is not None and value != value.strip():
                self.problem(key, "must not start or end with a blank")

        version = self.text("version")
        if version is not None:
            parts = version.split(".")
            if not (1 <= len(parts) <= 4 and all(p.isdigit() and p.isascii() and int(p) <= 65535 for p in parts)):
                self.problem("version", "must be one to four numbers of at most 65535 separated by '.' (1.0.0)")

        program = self.text("windows_program")
        stem = None
        if program is not None and self.file_name("windows_program", program):
            if not program.lower().endswith(".exe") or len(program) < 5:
                self.problem("windows_program", "must end with .exe")
            elif units(program) > NAME_UNITS - 1:
                self.problem("windows_program", "is %d units long; names derived from the program file name "
                             "fit %d" % (units(program), NAME_UNITS - 1))
            else:
                stem = program.split(".", 1)[0]

        key = self.text("settings_key")
        if key is not None:
            segments = key.split("\\")
            if len(segments) < 2:
                self.problem("settings_key", "must name a key under another (Software\\Game)")
            elif units(key) > KEY_UNITS:
                self.problem("settings_key", "is longer than a registry key name may be (%d)" % KEY_UNITS)
            elif any(s == "" or s != s.strip() for s in segments):
                self.problem("settings_key", "must be names separated by single backslashes, none empty or "
                             "starting or ending with a blank (Software\\Publisher\\Game)")
            elif any(ch in '/*?"<>|' for ch in key):
                self.problem("settings_key", "holds a character a registry key name cannot hold")

        folder = self.text("install_folder")
        if folder is not None and self.file_name("install_folder", folder) and units(folder) > NAME_UNITS - 1:
            self.problem("install_folder", "is longer than %d units" % (NAME_UNITS - 1))

        style = d.get("art_style", {})
        if not isinstance(style, dict):
            self.problem("art_style", "must be an object (it is read by tools/art/make_art.py only)")

        self.check_portal()
        self.check_hosts("game_hosts")
        self.check_hosts("page_hosts")
        self.check_texts(stem)
        self.check_art(ident)
        return self.problems

    def file_name(self, key, name):
        bad = sorted(set(ch for ch in name if ch in FILE_NAME_FORBIDDEN))
        if bad:
            self.problem(key, "holds characters a file name cannot hold: %s" % " ".join(bad))
            return False
        if name in (".", "..") or name.endswith((".", " ")) or name != name.strip():
            self.problem(key, "must not start or end with a blank or end with a dot")
            return False
        if name.split(".", 1)[0].lower() in WINDOWS_DEVICES:
            self.problem(key, "is the name of a Windows device")
            return False
        return True

    def check_portal(self):
        portal = self.data.get("portal")
        if not isinstance(portal, dict):
            self.problem("portal", "missing" if portal is None else "must be an object")
            return
        base = self.text("base", portal, "portal.")
        if base is not None:
            m = re.match(r"^(https?)://([^/?#@\s:]+)(:(\d{1,5}))?$", base)
            if base.endswith("/"):
                self.problem("portal.base", "must not end with a slash")
            elif not m:
                self.problem("portal.base", "must be http:// or https:// and a host with an optional port, "
                             "nothing else (https://www.example.com)")
            elif not valid_host(m.group(2)) or (m.group(4) and not 0 < int(m.group(4)) < 65536):
                self.problem("portal.base", "names no valid host and port")
        for name in PORTAL_PATHS:
            path = self.text(name, portal, "portal.")
            if path is None:
                continue
            if not path.startswith("/") or path.startswith("//"):
                self.problem("portal." + name, "must be a path that starts with one '/'")
            elif any(ch.isspace() or ch in '#"<>\\^`{|}' or ord(ch) > 0x7E for ch in path):
                self.problem("portal." + name, "holds a character an address may not hold raw")

    def check_hosts(self, key):
        hosts = self.data.get(key)
        if hosts is None:
            self.problem(key, "missing")
            return
        if not isinstance(hosts, list) or not all(isinstance(h, str) for h in hosts):
            self.problem(key, "must be a list of host names")
            return
        for host in hosts:
            if not valid_host(host[1:] if host.startswith(".") else host):
                self.problem(key, "%r is not a host name ('.example.com' also allows its subdomains)" % host)

    def check_texts(self, stem):
        texts = self.data.get("texts")
        if not isinstance(texts, dict):
            self.problem("texts", "missing" if texts is None else "must be an object")
            return
        values = {k: self.text(k, texts, "texts.") for k in TEXT_KEYS}
        for extra in sorted(set(texts) - set(TEXT_KEYS)):
            self.problem("texts." + extra, "is not a text of the program")
        before, after = values["label_before"], values["label_after"]
        if before is not None and after is not None and units(before) + units(after) > LABEL_UNITS - 2:
            self.problem("texts.label_before", "with texts.label_after leaves no room for the server id in the "
                         "label's %d units" % LABEL_UNITS)
        prefix = values["uninstall_prefix"]
        if prefix is not None:
            if any(ch in FILE_NAME_FORBIDDEN for ch in prefix):
                self.problem("texts.uninstall_prefix", "holds characters a file name cannot hold")
            elif stem is not None and units(prefix) + units(stem) + len(".lnk") > NAME_UNITS - 1:
                self.problem("texts.uninstall_prefix", "and the program's name make a link name longer than %d "
                             "units" % (NAME_UNITS - 1))

    def check_art(self, ident):
        art = self.data.get("art", "art")
        if not isinstance(art, str):
            self.problem("art", "must be a folder name")
            return
        folder = os.path.normpath(os.path.join(self.folder, art))
        if not os.path.isdir(folder):
            self.problem("art", "no folder %s" % folder)
            return
        self.art_folder = folder
        for rid in sorted(check_art.EXPECTED):
            w, h, ctype = check_art.EXPECTED[rid]
            path = os.path.join(folder, "png", "%d.png" % rid)
            kind = "RGBA" if ctype == check_art.RGBA else "RGB"
            try:
                width, height, color_type = read_png_header(path)
            except FileNotFoundError:
                self.problem("picture %d" % rid, "missing (%dx%d %s)" % (w, h, kind), path)
                continue
            except (OSError, ValueError, zlib.error) as e:
                self.problem("picture %d" % rid, "does not decode: %s" % e, path)
                continue
            if (width, height) != (w, h):
                self.problem("picture %d" % rid, "is %dx%d, must be %dx%d" % (width, height, w, h), path)
            if color_type != ctype:
                self.problem("picture %d" % rid, "has colour type %d, must be %s" % (color_type, kind), path)
        page = os.path.join(folder, "html", "error.html")
        try:
            with open(page, encoding="utf-8") as f:
                html = f.read()
            if "{{TEXT}}" not in html or 'href="{{ADDRESS}}"' not in html:
                self.problem("error page", 'must hold {{TEXT}} and a link with href="{{ADDRESS}}"', page)
            if "<script" in html.lower():
                self.problem("error page", "must hold no script", page)
        except FileNotFoundError:
            self.problem("error page", "missing", page)
        except (OSError, UnicodeDecodeError) as e:
            self.problem("error page", "cannot be read as UTF-8: %s" % e, page)
        if ident is None:
            return
        ico = os.path.join(folder, "icon", ident + ".ico")
        if not os.path.isfile(ico):
            self.problem("icon", "missing (frames %s)" % ", ".join("%d" % n for n in check_art.ICON_SIZES), ico)
        else:
            sizes = ico_sizes(ico)
            missing = [n for n in check_art.ICON_SIZES if (n, n) not in sizes]
            if sizes is None:
                self.problem("icon", "is not an icon file", ico)
            elif missing:
                self.problem("icon", "has no frame of %s pixels" % ", ".join(map(str, missing)), ico)
        for n in (48, 256):
            path = os.path.join(folder, "icon", "%s-%d.png" % (ident, n))
            try:
                if read_png_header(path) != (n, n, check_art.RGBA):
                    self.problem("icon", "must be %dx%d RGBA" % (n, n), path)
            except FileNotFoundError:
                self.problem("icon", "missing (%dx%d RGBA)" % (n, n), path)
            except (OSError, ValueError, zlib.error) as e:
                self.problem("icon", "does not decode: %s" % e, path)


def read_png_header(path):
    """Width, height and colour type of a PNG whose chunks and image data are whole (every CRC,
    the zlib stream, the data's length). The scanline filters are not undone: the art check
    decodes the default art fully, and this runs on every configure."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, idat = 8, None, []
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) < length or pos + 12 + length > len(data):
            raise ValueError("truncated %s chunk" % kind.decode("latin-1"))
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %s chunk" % kind.decode("latin-1"))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None or not idat:
        raise ValueError("no image header or data")
    width, height, depth, color_type, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(color_type)
    if channels is None or depth != 8 or interlace:
        return width, height, color_type
    if len(zlib.decompress(b"".join(idat))) != height * (1 + width * channels):
        raise ValueError("image data of the wrong length")
    return width, height, color_type


def ico_sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 6 or struct.unpack("<HH", data[:4]) != (0, 1):
        return None
    count = struct.unpack("<H", data[4:6])[0]
    sizes = []
    for i in range(count):
        entry = data[6 + 16 * i:6 + 16 * (i + 1)]
        if len(entry) < 16:
            return None
        sizes.append((entry[0] or 256, entry[1] or 256))
    return sizes


# ---------------------------------------------------------------------- output

def cxx16(text):
    """A C++ UTF-16 literal that holds exactly `text`, whatever the source character set."""
    out = []
    for ch in text:
        c = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= c < 0x7F:
            out.append(ch)
        elif c <= 0xFFFF:
            out.append("\\u%04X" % c)
        else:
            out.append("\\U%08X" % c)
    return 'u"' + "".join(out) + '"'


def cxx8(text):
    """A C++ narrow literal of the UTF-8 bytes of `text`."""
    out = []
    for b in text.encode("utf-8"):
        ch = chr(b)
        out.append("\\" + ch if ch in '"\\' else ch if 0x20 <= b < 0x7F else "\\x%02X" % b)
    # A hex escape swallows the hex digits after it: split the literal there.
    return '"' + re.sub(r'(\\x[0-9A-F]{2})(?=[0-9A-Fa-f])', r'\1""', "".join(out)) + '"'


def camel(key):
    return "".join(part.capitalize() for part in key.split("_"))


def write_header(brand, path):
    d = brand.data
    lines = ["// Written by tools/brand/brand.py from %s; do not edit." % os.path.basename(brand.folder),
             "#pragma once", "", "namespace brand {", ""]
    for key in ("id", "app_id", "product", "publisher", "version", "windows_program", "settings_key",
                "install_folder"):
        lines.append("constexpr char16_t k%s[] = %s;" % (camel(key), cxx16(d[key])))
        lines.append("constexpr char k%sUtf8[] = %s;" % (camel(key), cxx8(d[key])))
    # The settings key's parent and last name, for deleting it; the uninstall entry's key.
    parent, _, leaf = d["settings_key"].rpartition("\\")
    lines.append("constexpr char16_t kSettingsParent[] = %s;" % cxx16(parent))
    lines.append("constexpr char16_t kSettingsLeaf[] = %s;" % cxx16(leaf))
    lines.append("constexpr char16_t kUninstallKey[] = %s;" % cxx16(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + d["install_folder"]))
    # The program's class on the X desktop (WM_CLASS, StartupWMClass): its id, capitalised.
    lines.append("constexpr char kWindowClassUtf8[] = %s;" % cxx8(d["id"][:1].upper() + d["id"][1:]))
    for key in PORTAL_PATHS:
        lines.append("constexpr char16_t k%sPath[] = %s;" % (camel(key), cxx16(d["portal"][key])))
    lines.append("")
    lines.append("namespace text {")
    for key in TEXT_KEYS:
        lines.append("constexpr char16_t k%s[] = %s;" % (camel(key), cxx16(d["texts"][key])))
        lines.append("constexpr char k%sUtf8[] = %s;" % (camel(key), cxx8(d["texts"][key])))
    lines += ["}  // namespace text", "", "}  // namespace brand", ""]
    write_if_changed(path, "\n".join(lines))


def cmake_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$").replace(";", "\\;") + '"'


def write_cmake(brand, path):
    d = brand.data
    values = {
        "BRAND_ID": d["id"], "BRAND_APP_ID": d["app_id"], "BRAND_PRODUCT": d["product"],
        "BRAND_PUBLISHER": d["publisher"], "BRAND_VERSION": d["version"],
        # The four numbers a manifest and a version resource want.
        "BRAND_VERSION4": ".".join((d["version"].split(".") + ["0"] * 4)[:4]),
        "BRAND_PRODUCT_XML": d["product"].replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"),
        "BRAND_WINDOWS_PROGRAM": d["windows_program"],
        "BRAND_WINDOWS_STEM": d["windows_program"][:-len(".exe")],
        "BRAND_PORTAL_BASE": d["portal"]["base"], "BRAND_GAME_HOSTS": ",".join(d["game_hosts"]),
        "BRAND_PAGE_HOSTS": ",".join(d["page_hosts"]),
        "BRAND_ART_DIR": brand.art_folder.replace(os.sep, "/"),
    }
    lines = ["# Written by tools/brand/brand.py; do not edit."]
    lines += ["set(%s %s)" % (k, cmake_quote(v)) for k, v in values.items()]
    write_if_changed(path, "\n".join(lines) + "\n")


def rc_quote(text):
    return '"' + text.replace('"', '""') + '"'


def write_rc(brand, path):
    d = brand.data
    t = d["texts"]
    numbers = (d["version"].split(".") + ["0"] * 4)[:4]
    lines = ["// Written by tools/brand/brand.py; do not edit. UTF-8, for #pragma code_page(65001).",
             "#define BRAND_HOTKEY_CAPTION %s" % rc_quote(t["hotkey_caption"]),
             "#define BRAND_VERSION_NUMBERS %s" % ",".join(numbers),
             "#define BRAND_VERSION_TEXT %s" % rc_quote(".".join(numbers)),
             "#define BRAND_COMPANY %s" % rc_quote(d["publisher"]),
             "#define BRAND_PRODUCT %s" % rc_quote(d["product"]),
             "#define BRAND_DESCRIPTION %s" % rc_quote(t["desktop_comment"]),
             "#define BRAND_ORIGINAL_FILENAME %s" % rc_quote(d["windows_program"]),
             "#define BRAND_COPYRIGHT %s" % rc_quote("\u00a9 " + d["publisher"])]
    write_if_changed(path, "\n".join(lines) + "\n")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("command", choices=["check", "configure", "get"])
    ap.add_argument("folder")
    ap.add_argument("key", nargs="?")
    ap.add_argument("--header")
    ap.add_argument("--cmake")
    ap.add_argument("--rc")
    args = ap.parse_args(argv)
    brand = Brand(args.folder)
    if args.command == "get":
        if not brand.load():
            print("\n".join(brand.problems), file=sys.stderr)
            return 1
        value = brand.data
        for part in (args.key or "").split("."):
            if not isinstance(value, dict) or part not in value:
                print("%s: %s: missing" % (brand.json_path, args.key), file=sys.stderr)
                return 1
            value = value[part]
        if args.key == "art":
            value = os.path.normpath(os.path.join(brand.folder, value))
        print(",".join(value) if isinstance(value, list) else value)
        return 0
    problems = brand.check()
    for line in problems:
        print(line)
    if problems:
        return 1
    if args.command == "configure":
        if args.header:
            write_header(brand, args.header)
        if args.cmake:
            write_cmake(brand, args.cmake)
        if args.rc:
            write_rc(brand, args.rc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
