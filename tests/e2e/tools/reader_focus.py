#!/usr/bin/python3
"""Hears what a screen reader hears on the accessibility bus, one line per event, at once:
- every object that takes the focus: 'focus: <role> "<name>"', which is what Orca speaks of it,
  followed by ' = "<text>"' for a combo box, whose value Orca reads as its text;
- a change of a checked or selected state: 'checked: <role> "<name>" <0|1>' and
  'selected: <role> "<name>" <0|1>', which Orca speaks of the object it has the focus on;
- a notification shown: 'notification: "<name>"', which Orca speaks wherever the focus is;
- a window made active: 'window: <role> "<name>"'."""
import pyatspi


def described(source):
    role = source.getRoleName()
    line = f'{role} "{source.name}"'
    if source.getRole() == pyatspi.ROLE_COMBO_BOX:
        try:
            text = source.queryText()
            line += f' = "{text.getText(0, text.characterCount)}"'
        except NotImplementedError:
            line += ' = (no text)'
    return line


def heard(event):
    try:
        source = event.source
        kind = event.type
        if kind == "object:state-changed:focused":
            if event.detail1 == 1:
                print(f'focus: {described(source)}', flush=True)
        elif kind in ("object:state-changed:checked", "object:state-changed:selected"):
            print(f'{kind.rsplit(":", 1)[1]}: {described(source)} {event.detail1}', flush=True)
        elif kind == "object:state-changed:showing":
            if event.detail1 == 1 and source.getRole() == pyatspi.ROLE_NOTIFICATION:
                print(f'notification: "{source.name}"', flush=True)
        elif kind == "window:activate":
            print(f'window: {described(source)}', flush=True)
    except Exception:  # gone meanwhile
        return


for name in ("object:state-changed:focused", "object:state-changed:checked",
             "object:state-changed:selected", "object:state-changed:showing", "window:activate"):
    pyatspi.Registry.registerEventListener(heard, name)
print("listening", flush=True)
pyatspi.Registry.start()
