"""Finding a node of a program's accessibility tree (AT-SPI) by role and name, for the
test tools beside this file."""
import pyatspi


def find(node, role, name, depth=0):
    """The first node at or under `node` with that role ("*" for any) and name."""
    if node is None or depth > 30:
        return None
    if role in ("*", node.getRoleName()) and node.name == name:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name, depth + 1)
        if found is not None:
            return found
    return None


def application(name):
    """The running application of that name on the accessibility bus, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None
