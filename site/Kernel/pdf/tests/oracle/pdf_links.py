#!/usr/bin/env python3
"""The link values of a portable document as qpdf reads them (qpdf --json).

pdf_links.py FILE

Only what a reader reaches counts: qpdf first writes a copy of the objects reachable from
the trailer. Prints one line per value, sorted: "URI <text>", "F <text>" (a file specification's path, in
any dictionary: actions, file specifications, movies, sound annotations) and "D <name>" (a
named destination of an action), and "Dests <name>" for each key of the catalogue's named
destinations.
"""
import json
import os
import subprocess
import sys
import tempfile


def text(value):
    if isinstance(value, str) and value[:2] in ("u:", "b:"):
        return value[2:] if value[0] == "u" else bytes.fromhex(value[2:]).decode("latin-1")
    return value


def main():
    with tempfile.TemporaryDirectory() as folder:
        reached = os.path.join(folder, "reached.pdf")
        subprocess.run(["qpdf", sys.argv[1], reached], check=True)
        out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", reached], check=True,
                             capture_output=True, text=True).stdout
    objects = json.loads(out)["qpdf"][1]
    lines = []
    root = None
    def visit(value):
        if isinstance(value, list):
            for item in value:
                visit(item)
        if not isinstance(value, dict):
            return
        if "/URI" in value and isinstance(text(value["/URI"]), str):
            lines.append("URI " + text(value["/URI"]))
        f = value.get("/F")
        if isinstance(f, str) and f.startswith(("u:", "b:")):
            lines.append("F " + text(f))
        d = value.get("/D")
        if value.get("/S") in ("/GoToR", "/Launch", "/GoTo") and isinstance(d, str) and d.startswith("/"):
            lines.append("D " + d[1:])
        for item in value.values():
            visit(item)

    for key, entry in objects.items():
        if key == "trailer":
            root = entry["value"].get("/Root")
            continue
        visit(entry.get("value"))
    if root:
        catalog = objects["obj:" + root]["value"]
        dests = catalog.get("/Dests")
        if isinstance(dests, str) and dests.endswith(" R"):
            dests = objects["obj:" + dests]["value"]
        if isinstance(dests, dict):
            for key in dests:
                lines.append("Dests " + key[1:])
    for line in sorted(lines):
        print(line)


main()
