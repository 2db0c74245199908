#!/usr/bin/python3
"""Prints what a screen reader finds in one running program's windows.

One line per accessible object, depth first, with eight fields separated by
tabs: its depth, its AT-SPI role, its name, its description, the names of
the objects that label it, "selected" for a chosen object (else nothing),
the text it holds, with each backslash and line break written as \\
and \n, and the key binding of its first action (else nothing).
Usage: atspi_tree.py PID
"""
import sys

import pyatspi


def names(relations, kind):
    return ",".join(
        relation.getTarget(i).name
        for relation in relations
        if relation.getRelationType() == kind
        for i in range(relation.getNTargets())
    )


def contents(node):
    selected = "selected" if node.getState().contains(pyatspi.STATE_SELECTED) else ""
    try:
        text = node.queryText().getText(0, -1)
    except NotImplementedError:
        text = ""
    try:
        action = node.queryAction()
        key = action.getKeyBinding(0) if action.nActions > 0 else ""
    except NotImplementedError:
        key = ""
    return [selected, text.replace("\\", "\\\\").replace("\n", "\\n"), key]


def walk(node, depth):
    labels = names(node.getRelationSet(), pyatspi.RELATION_LABELLED_BY)
    fields = [str(depth), node.getRoleName(), node.name, node.description, labels]
    fields += contents(node)
    print("\t".join(field.replace("\t", " ").replace("\n", " ") for field in fields))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.get_process_id() == pid:
            for j in range(application.childCount):
                walk(application.getChildAtIndex(j), 0)


if __name__ == "__main__":
    main()
