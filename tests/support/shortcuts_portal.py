#!/usr/bin/python3
"""A desktop portal of the tests' own with the GlobalShortcuts interface, on the session bus it
is started on (a private one: dbus-run-session). Debian 12's portal has no such interface.

Usage: shortcuts_portal.py LOG [--mode shortcuts|no-interface|refuse]

  shortcuts     CreateSession and BindShortcuts answer success through their Request's
                Response; BindShortcuts binds every shortcut asked for
  no-interface  the portal's name and object are there, without GlobalShortcuts
  refuse        BindShortcuts answers 2 (the desktop refused)

Records each call as one line in LOG:
  CreateSession <session handle>
  BindShortcuts <session handle> <id> trigger=<preferred trigger> description=<...> parent=<...>
  Close <session handle>
and prints READY once it owns org.freedesktop.portal.Desktop. The tests press a bound shortcut
through its control interface:
  gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop \
    --method org.velmora.test.ShortcutsPortal.Activate <id>
which emits Activated (and Deactivated) for the newest open session that bound <id>, and returns
that session's handle ("" when none has).
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"

XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.velmora.test.ShortcutsPortal">
    <method name="Activate">
      <arg type="s" name="shortcut_id" direction="in"/>
      <arg type="s" name="session_handle" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>
"""


class Portal:
    def __init__(self, log, mode):
        self.log = open(log, "a", buffering=1)
        self.mode = mode
        self.sessions = {}  # handle -> (owner, [shortcut ids])
        self.session_objects = {}  # handle -> registration id of its Session object
        self.node = Gio.DBusNodeInfo.new_for_xml(XML)

    def record(self, line):
        self.log.write(line + "\n")

    def on_bus(self, connection, _name):
        self.connection = connection
        interfaces = ["org.velmora.test.ShortcutsPortal"]
        if self.mode != "no-interface":
            interfaces.insert(0, "org.freedesktop.portal.GlobalShortcuts")
        for name in interfaces:
            connection.register_object(PATH, self.node.lookup_interface(name), self.on_call, self.on_property, None)

    def on_name(self, _connection, _name):
        print("READY", flush=True)

    def on_property(self, _connection, _sender, _path, _interface, name):
        return GLib.Variant("u", 1) if name == "version" else None

    def request_path(self, sender, token):
        return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)

    def respond(self, sender, path, response, results):
        # After the call's reply, as a portal does.
        def emit():
            self.connection.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                        GLib.Variant("(ua{sv})", (response, results)))
            return False
        GLib.idle_add(emit)

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        if interface == "org.freedesktop.portal.Session" and method == "Close":
            self.sessions.pop(path, None)
            connection.unregister_object(self.session_objects.pop(path))
            self.record("Close %s" % path)
            invocation.return_value(None)
        elif method == "CreateSession":
            (options,) = params.unpack()
            handle = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["session_handle_token"])
            self.sessions[handle] = (sender, [])
            self.session_objects[handle] = connection.register_object(
                handle, self.node.lookup_interface("org.freedesktop.portal.Session"), self.on_call, None, None)
            self.record("CreateSession %s" % handle)
            request = self.request_path(sender, options["handle_token"])
            invocation.return_value(GLib.Variant("(o)", (request,)))
            self.respond(sender, request, 0, {"session_handle": GLib.Variant("s", handle)})
        elif method == "BindShortcuts":
            session, shortcuts, parent, options = params.unpack()
            for shortcut_id, properties in shortcuts:
                self.record("BindShortcuts %s %s trigger=%s description=%s parent=%s" % (
                    session, shortcut_id, properties.get("preferred_trigger", ""),
                    properties.get("description", ""), parent))
            request = self.request_path(sender, options["handle_token"])
            invocation.return_value(GLib.Variant("(o)", (request,)))
            if self.mode == "refuse" or session not in self.sessions:
                self.respond(sender, request, 2, {})
                return
            self.sessions[session][1].extend(s[0] for s in shortcuts)
            bound = [(s[0], {"description": GLib.Variant("s", s[1].get("description", "")),
                             "trigger_description": GLib.Variant("s", s[1].get("preferred_trigger", ""))})
                     for s in shortcuts]
            self.respond(sender, request, 0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})
        elif method == "Activate":
            (shortcut_id,) = params.unpack()
            found = ""
            for handle, (owner, ids) in self.sessions.items():
                if shortcut_id in ids:
                    found = handle
            if found:
                owner = self.sessions[found][0]
                stamp = GLib.get_monotonic_time() // 1000
                for signal in ("Activated", "Deactivated"):
                    connection.emit_signal(owner, PATH, "org.freedesktop.portal.GlobalShortcuts", signal,
                                           GLib.Variant("(osta{sv})", (found, shortcut_id, stamp, {})))
            invocation.return_value(GLib.Variant("(s)", (found,)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    mode = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--mode" else "shortcuts"
    portal = Portal(sys.argv[1], mode)
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, portal.on_bus, portal.on_name,
                     lambda *_: sys.exit(1))
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
