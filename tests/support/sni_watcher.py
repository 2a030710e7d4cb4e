#!/usr/bin/python3
# A StatusNotifierWatcher with a host of its own, as a panel's status tray is, for the desktop
# checks on a private session bus (Debian's gi is in /usr/bin/python3):
#   sni_watcher.py LOG [--no-host]
# It owns org.kde.StatusNotifierWatcher and records, one line each in LOG:
#   READY                              the name is ours
#   REGISTERED <service>               an item registered itself
#   ITEM <service> <property>=<value>  what the host read of the item, for each property
#   UNREGISTERED <service>             the item's name left the bus
# IconPixmap is read as "<w>x<h>:<ok|bad>" per frame (bad: the byte count is not w*h*4), the
# share of pixels whose first byte (alpha in ARGB32) is 0 or 255, and the four bytes of the
# 48-pixel frame's centre pixel. --no-host: the watcher says no
# host shows its items.
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
XML = """<node><interface name='org.kde.StatusNotifierWatcher'>
<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>
<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>
<property name='RegisteredStatusNotifierItems' type='as' access='read'/>
<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>
<property name='ProtocolVersion' type='i' access='read'/>
<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>
<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>
<signal name='StatusNotifierHostRegistered'/>
<signal name='StatusNotifierHostUnregistered'/>
</interface></node>"""

log = open(sys.argv[1], "a", buffering=1)
host = "--no-host" not in sys.argv[2:]
items = {}  # service -> name watch id


def say(line):
    log.write(line + "\n")


def describe(name, value):
    if name == "IconPixmap":
        frames, extremes, pixels, centre = [], 0, 0, "none"
        for width, height, data in value:
            data = bytes(data)
            if width == 48 and len(data) == width * height * 4:
                at = (height // 2 * width + width // 2) * 4
                centre = ",".join(str(b) for b in data[at:at + 4])
            frames.append("%dx%d:%s" % (width, height, "ok" if len(data) == width * height * 4 else "bad"))
            alphas = data[0::4]
            extremes += sum(1 for a in alphas if a in (0, 255))
            pixels += len(alphas)
        share = extremes * 100 // pixels if pixels else 0
        return "%s alpha-extremes=%d%% centre=%s" % (",".join(frames) or "none", share, centre)
    if name == "ToolTip":
        return value[2]
    return str(value)


def read_item(bus, service, sender, path):
    def done(connection, result):
        try:
            (props,) = connection.call_finish(result).unpack()
        except GLib.Error as error:
            say("ITEM %s error=%s" % (service, error.message))
            return
        for name in sorted(props):
            say("ITEM %s %s=%s" % (service, name, describe(name, props[name])))
        if "Menu" not in props:
            say("ITEM %s Menu=absent" % service)

    bus.call(sender, path, "org.freedesktop.DBus.Properties", "GetAll",
             GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)), GLib.VariantType("(a{sv})"),
             Gio.DBusCallFlags.NONE, -1, None, done)


def on_call(bus, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # An item names its bus name or only its object path (then its sender is the name).
        name, object_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        say("REGISTERED %s" % service)
        if service not in items:
            def vanished(connection, gone, service=service):
                say("UNREGISTERED %s" % service)
                Gio.bus_unwatch_name(items.pop(service))
                bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemUnregistered",
                                GLib.Variant("(s)", (service,)))
            items[service] = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE, None, vanished)
        invocation.return_value(None)
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (service,)))
        read_item(bus, service, name, object_path)
    else:
        invocation.return_value(None)


def on_property(bus, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", sorted(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", host)
    if name == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def on_bus(bus, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", info, on_call, on_property, None)


Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus,
                 lambda bus, name: say("READY"), lambda bus, name: (say("LOST"), loop.quit()))
loop = GLib.MainLoop()
loop.run()
