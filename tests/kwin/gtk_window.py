#!/usr/bin/python3
"""A GTK 3 window on Wayland with a header bar (GTK draws its own frame and shadow): its
title, content width and height from the arguments. Once shown it prints the size of
its visible frame as GTK laid it out ("frame WIDTH HEIGHT": the content plus the header
bar, without the shadow)."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

title, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
window = Gtk.Window(title=title)
bar = Gtk.HeaderBar(title=title, show_close_button=True)
window.set_titlebar(bar)
window.set_default_size(width, height)
window.add(Gtk.Label(label=title))


def mapped(*_):
    content = window.get_size()
    print("frame", content.width, content.height + bar.get_allocated_height(), flush=True)


window.connect("map-event", mapped)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
