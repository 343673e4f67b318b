#!/usr/bin/python3
"""Reads a program's showing window as a screen reader would, through the accessibility
bus (AT-SPI): one line per control that is on screen, in the order of the tree.

    atspi_listing.py APPLICATION [ROLE:NAME]     (ROLE:NAME may be empty)

With ROLE:NAME only what lies under that node (ROLE * for any role). Each line: role | name | value | states,
where the value is a slider's number and description, a text's text, a combo box's
chosen item or a label's description, and the states are the ones a listener hears
(checked, disabled, focusable). Exits 1 when the application is not there.
"""
import sys

import pyatspi

sys.dont_write_bytecode = True  # nothing written into the source tree
import atspi_tree  # noqa: E402

SKIPPED_ROLES = {"filler", "panel", "layered pane", "scroll bar", "list", "list item",
                 "page tab list", "page tab", "frame", "application", "scroll pane"}


def value_of(node):
    role = node.getRoleName()
    try:
        if role == "slider":
            v = node.queryValue().currentValue
            return "%g (%s)" % (v, node.description)
        if role == "combo box":
            # The item its list has selected, as screen readers read it.
            items = node.getChildAtIndex(0)
            for i in range(items.childCount):
                item = items.getChildAtIndex(i)
                if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
                    return item.name
            return ""
        if role in ("text", "entry", "password text"):
            return node.queryText().getText(0, -1)
    except Exception:
        return ""
    if node.description:
        return node.description
    try:  # a text shown read-only (the help page): its beginning
        text = node.queryText().getText(0, 60)
        return "" if text == node.name else " ".join(text.split())
    except Exception:
        return ""


def states_of(node):
    states = node.getState()
    heard = []
    if states.contains(pyatspi.STATE_CHECKABLE) or node.getRoleName() in (
            "check box", "radio button", "toggle button"):
        heard.append("checked" if states.contains(pyatspi.STATE_CHECKED) else "not checked")
    if not states.contains(pyatspi.STATE_ENABLED):
        heard.append("disabled")
    if states.contains(pyatspi.STATE_FOCUSABLE):
        heard.append("focusable")
    return ", ".join(heard)


def walk(node, out, depth=0):
    if node is None or depth > 30:
        return
    if not node.getState().contains(pyatspi.STATE_SHOWING) and node.getRoleName() not in (
            "application",):
        return
    if node.getRoleName() not in SKIPPED_ROLES:
        # A listener hears a text as one stream: line breaks and tabs are pauses.
        out.append("%s | %s | %s | %s" % (node.getRoleName(), " ".join(node.name.split()),
                                           " ".join(value_of(node).split()), states_of(node)))
    if node.getRoleName() == "combo box":
        return  # its items are read as its value
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), out, depth + 1)


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    app = atspi_tree.application(argv[1])
    if app is not None:
        start = app
        if len(argv) == 3 and argv[2]:
            role, _, name = argv[2].partition(":")
            start = atspi_tree.find(app, role, name)
            if start is None:
                print("not found: " + argv[2], file=sys.stderr)
                return 1
        out = []
        walk(start, out)
        print("\n".join(out))
        return 0
    print("no application " + argv[1], file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
