#!/usr/bin/python3
"""Says which control of a program has the keyboard, as a screen reader learns it
through the accessibility bus (AT-SPI): "role | name", or nothing; with --description
also what it says of itself: "role | name | description".

    atspi_focused.py APPLICATION [--description]
"""
import sys

import pyatspi

sys.dont_write_bytecode = True  # nothing written into the source tree
import atspi_tree  # noqa: E402


def focused(node, depth=0):
    if node is None or depth > 30:
        return None
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING) and node.getRoleName() != "application":
        return None
    for i in range(node.childCount):
        found = focused(node.getChildAtIndex(i), depth + 1)
        if found is not None:
            return found
    # A group that says it is focused while one of its buttons has the keyboard (a
    # dialog's button box) stands for that button, which the loop above found first.
    if states.contains(pyatspi.STATE_FOCUSED) and node.getRoleName() not in ("frame",):
        return node
    return None


def main(argv):
    if len(argv) not in (2, 3) or argv[2:] not in ([], ["--description"]):
        print(__doc__, file=sys.stderr)
        return 2
    node = focused(atspi_tree.application(argv[1]))
    if node is not None and len(argv) == 3:
        print("%s | %s | %s" % (node.getRoleName(), node.name, node.description))
    elif node is not None:
        print("%s | %s" % (node.getRoleName(), node.name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
