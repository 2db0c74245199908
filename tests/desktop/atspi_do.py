#!/usr/bin/python3
"""Does what a screen reader's user does to one object of a running program.

Usage: atspi_do.py PID VERB NAME [ARGUMENT]

The object is the first, depth first through the program's windows, whose
name is NAME and that can do what the verb asks (a label and the field it
labels share a name). Verbs:
  press NAME           does its first action (a button's press, a list
                       entry's toggle, which chooses it)
  set NAME TEXT        puts TEXT in place of its text
  size NAME            prints its width and height on the screen
  states NAME          prints its states, separated by spaces; nothing when
                       there is no such object (a hidden window)
It exits with 1 when no such object is found or the object refuses.
"""
import sys

import pyatspi


INTERFACES = {"press": "Action", "set": "EditableText", "size": "Component"}


def find(node, name, interface):
    if node.name == name and (interface is None or interface in pyatspi.listInterfaces(node)):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), name, interface)
        if found is not None:
            return found
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main():
    pid, verb, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    argument = sys.argv[4] if len(sys.argv) > 4 else ""
    app = application(pid)
    node = find(app, name, INTERFACES.get(verb)) if app is not None else None
    if node is None and verb == "states":
        return 0
    if node is None:
        print("no object named", name, file=sys.stderr)
        return 1
    if verb == "press":
        done = node.queryAction().doAction(0)
    elif verb == "set":
        done = node.queryEditableText().setTextContents(argument)
    elif verb == "size":
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(extents.width, extents.height)
        done = True
    elif verb == "states":
        states = node.getState().getStates()
        print(" ".join(sorted(pyatspi.stateToString(state) for state in states)))
        done = True
    else:
        print("unknown verb", verb, file=sys.stderr)
        return 1
    return 0 if done else 1


if __name__ == "__main__":
    sys.exit(main())
