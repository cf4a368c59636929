#!/usr/bin/python3
"""Hears the focus as a screen reader does: every object that takes the focus on the accessibility
bus is printed as 'focus: <role> "<name>"', which is what Orca speaks of it, at once."""
import pyatspi


def focused(event):
    if event.detail1 != 1:
        return
    try:
        role = event.source.getRoleName()
        name = event.source.name
    except Exception:  # gone meanwhile
        return
    print(f'focus: {role} "{name}"', flush=True)


pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
print("listening", flush=True)
pyatspi.Registry.start()
