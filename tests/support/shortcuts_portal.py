#!/usr/bin/python3
"""A desktop portal of the tests' own with the GlobalShortcuts interface, on the session bus it
is started on (a private one: dbus-run-session). Debian 12's portal has no such interface.

Usage: shortcuts_portal.py LOG [--mode shortcuts|no-interface|refuse|registry] [--bind-delay SECONDS]

  shortcuts     CreateSession and BindShortcuts answer success through their Request's
                Response; BindShortcuts binds every shortcut asked for (a portal older than
                1.19.3: no host registry)
  no-interface  the portal's name and object are there, without GlobalShortcuts
  refuse        BindShortcuts answers 2 (the desktop refused)
  registry      as shortcuts, with the host registry of xdg-desktop-portal 1.21 and later:
                org.freedesktop.host.portal.Registry.Register(app_id, {}) is refused when it is
                not the connection's first call to the portal or no desktop entry
                $XDG_DATA_HOME/applications/<app_id>.desktop is installed; CreateSession is
                refused with NotAllowed ("An app id is required") on a connection that did not
                register
  --bind-delay  BindShortcuts answers only after SECONDS, as a desktop that asks the player
                first; meanwhile its Request can be closed (Request.Close)

Records each call as one line in LOG:
  Register <app id> <ok|refused>
  CreateSession <session handle>          (or: CreateSession refused)
  BindShortcuts <session handle> <id> trigger=<preferred trigger> description=<...> parent=<...>
  Pending <request handle> <session handle>   (a BindShortcuts held back by --bind-delay)
  Response <request handle> <response code>
  Close <session handle or request handle>
and prints READY once it owns org.freedesktop.portal.Desktop. The tests press a bound shortcut
through its control interface:
  gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop \
    --method org.velmora.test.ShortcutsPortal.Activate <id>
which emits Activated (and Deactivated) for the newest open session that bound <id>, and returns
that session's handle ("" when none has); SetBindDelay <seconds> changes --bind-delay.
"""
import os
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
    <method name="SetBindDelay">
      <arg type="u" name="seconds" direction="in"/>
    </method>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""


class Portal:
    def __init__(self, log, mode, bind_delay):
        self.log = open(log, "a", buffering=1)
        self.mode = mode
        self.bind_delay = bind_delay
        self.app_ids = {}  # sender -> registered app id
        self.callers = set()  # senders that called the portal
        self.requests = {}  # request handle -> (registration id, timeout source) of a pending one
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
        if self.mode == "registry":
            interfaces.insert(0, "org.freedesktop.host.portal.Registry")
        for name in interfaces:
            connection.register_object(PATH, self.node.lookup_interface(name), self.on_call, self.on_property, None)

    def on_name(self, _connection, _name):
        print("READY", flush=True)

    def on_property(self, _connection, sender, _path, _interface, name):
        self.callers.add(sender)
        return GLib.Variant("u", 1) if name == "version" else None

    def request_path(self, sender, token):
        return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)

    def respond(self, sender, path, response, results):
        # After the call's reply, as a portal does.
        def emit():
            self.record("Response %s %d" % (path, response))
            self.connection.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                        GLib.Variant("(ua{sv})", (response, results)))
            return False
        GLib.idle_add(emit)

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        if interface != "org.velmora.test.ShortcutsPortal":
            first = sender not in self.callers
            self.callers.add(sender)
        if method == "Register":
            app_id, _options = params.unpack()
            entry = os.path.join(os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share")),
                                 "applications", app_id + ".desktop")
            if not first:
                self.record("Register %s refused: not the first call" % app_id)
                invocation.return_dbus_error("org.freedesktop.portal.Error.Failed",
                                             "Connection already associated with an application ID")
            elif not os.path.isfile(entry):
                self.record("Register %s refused: no desktop entry" % app_id)
                invocation.return_dbus_error("org.freedesktop.portal.Error.Failed",
                                             "App info not found for '%s'" % app_id)
            else:
                self.app_ids[sender] = app_id
                self.record("Register %s ok" % app_id)
                invocation.return_value(None)
        elif interface == "org.freedesktop.portal.Request" and method == "Close":
            registration, source = self.requests.pop(path)
            GLib.source_remove(source)
            connection.unregister_object(registration)
            self.record("Close %s" % path)
            invocation.return_value(None)
        elif method == "SetBindDelay":
            (self.bind_delay,) = params.unpack()
            invocation.return_value(None)
        elif interface == "org.freedesktop.portal.Session" and method == "Close":
            self.sessions.pop(path, None)
            connection.unregister_object(self.session_objects.pop(path))
            self.record("Close %s" % path)
            invocation.return_value(None)
        elif method == "CreateSession":
            if self.mode == "registry" and sender not in self.app_ids:
                self.record("CreateSession refused")
                invocation.return_dbus_error("org.freedesktop.portal.Error.NotAllowed", "An app id is required")
                return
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
            results = {"shortcuts": GLib.Variant("a(sa{sv})", bound)}
            if not self.bind_delay:
                self.respond(sender, request, 0, results)
                return

            # The desktop asks the player first; the request can be closed meanwhile.
            def answer():
                registration, _source = self.requests.pop(request)
                connection.unregister_object(registration)
                self.respond(sender, request, 0, results)
                return False
            registration = connection.register_object(
                request, self.node.lookup_interface("org.freedesktop.portal.Request"), self.on_call, None, None)
            self.requests[request] = (registration, GLib.timeout_add_seconds(self.bind_delay, answer))
            self.record("Pending %s %s" % (request, session))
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
    options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
    portal = Portal(sys.argv[1], options.get("--mode", "shortcuts"), int(options.get("--bind-delay", "0")))
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, portal.on_bus, portal.on_name,
                     lambda *_: sys.exit(1))
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
