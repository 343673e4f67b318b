#!/usr/bin/python3
"""A GTK 3 window with a header bar, as GNOME's own applications draw themselves: its
title, content width and height from the arguments. Once shown it prints the size of
its visible frame as GTK laid it out ("frame WIDTH HEIGHT": the content plus the header
bar, without the shadow GTK draws around it). The shadow is the same whether the window
is active or not, so that a screenshot around it changes only with what lies on it."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

SHADOW = b"""
decoration, decoration:backdrop {
    box-shadow: 0 3px 9px 1px rgba(0, 0, 0, 0.5), 0 0 0 1px rgba(0, 0, 0, 0.23);
}
"""

title, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
app = Gtk.Application(application_id="org.kivrel.TestWindow")


def activate(application):
    css = Gtk.CssProvider()
    css.load_from_data(SHADOW)
    Gtk.StyleContext.add_provider_for_screen(
        Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION
    )
    window = Gtk.ApplicationWindow(application=application, title=title)
    bar = Gtk.HeaderBar(title=title, show_close_button=True)
    window.set_titlebar(bar)
    window.set_default_size(width, height)
    window.add(Gtk.Label(label=title))

    def mapped(*_):
        content = window.get_size()
        print("frame", content.width, content.height + bar.get_allocated_height(), flush=True)

    window.connect("map-event", mapped)
    window.show_all()


app.connect("activate", activate)
app.run([])
