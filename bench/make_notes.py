#!/usr/bin/env python3
"""Writes a "notes.json" of COUNT notes of about 330 characters each for the benchmarks, the same
notes on every run. With --big-note BYTES, the newest note is one of that many characters instead.

    bench/make_notes.py COUNT PATH [--big-note BYTES]
"""
import argparse, json, random, uuid

parser = argparse.ArgumentParser()
parser.add_argument("count", type=int)
parser.add_argument("path")
parser.add_argument("--big-note", type=int, default=0)
args = parser.parse_args()

random.seed(5)
words = ("garden budget trip meeting call review plan draft idea list book film recipe "
         "Monday Tuesday morning evening project client invoice travel weekend").split()
notes = []
for i in range(args.count):
    text = "Note %d %s\n" % (i, " ".join(random.choice(words) for _ in range(4)))
    while len(text) < 330:
        text += random.choice(words) + " "
    notes.append({"id": str(uuid.UUID(int=random.getrandbits(128))).upper(), "text": text.strip(),
                  "createdAt": 700000000.0 + i * 60.0, "pinned": False, "tags": []})
if args.big_note and notes:
    line = "A long pasted line of text with words in it. "
    text = (line * (args.big_note // len(line) + 1))[:args.big_note]
    notes[-1]["text"] = "\n".join(text[i:i + 200] for i in range(0, len(text), 200))
with open(args.path, "w") as out:
    json.dump(notes, out, separators=(",", ":"), ensure_ascii=False)
