#!/usr/bin/python3
"""Does what assistive technology does to a control of a running program, through the
accessibility bus (AT-SPI): finds it by a path of roles and names and performs one of its
actions.

    atspi_action.py APPLICATION 'ROLE:NAME[/ROLE:NAME...]' ACTION

Each step of the path is looked for among the descendants of the one before. Exits 0
when the action was done, 1 when the application, the control or the action is not
there (within ten seconds), 2 for wrong arguments.
"""
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import atspi_tree  # noqa: E402


def control(application, path):
    node = atspi_tree.application(application)
    for step in path:
        role, _, name = step.partition(":")
        node = atspi_tree.find(node, role, name)
    return node


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    application, path, action = argv[1], argv[2].split("/"), argv[3]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        node = control(application, path)
        if node is not None:
            actions = node.queryAction()
            for i in range(actions.nActions):
                if actions.getName(i) == action:
                    return 0 if actions.doAction(i) else 1
            print("no action %s on %s" % (action, argv[2]), file=sys.stderr)
            return 1
        time.sleep(0.2)
    print("not found: %s in %s" % (argv[2], application), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
