#!/usr/bin/env python3
"""The outgoing links of every page of a site folder, as Python's html.parser collects them.

tree_links.py ROOT

Walks ROOT as the site core loads it (entries whose names begin with "." left out, pages by the
extensions html, htm and shtml) and writes, for each page, one record of its path followed by
one field per distinct link value (the href of A, AREA, BASE, LINK and SHAPE, the src and lowsrc
of IMG, EMBED and FRAME, and the few other link attributes the site core reads), without the
white space around it, in sorted order. Fields are written "<length>:<bytes>".
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "links", "tests"))
from links_oracle import Links  # noqa: E402

PAGE_EXTENSIONS = (".html", ".htm", ".shtml")


def pages(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            path = os.path.join(folder, name)
            if not name.startswith(".") and name.lower().endswith(PAGE_EXTENSIONS) and os.path.isfile(path):
                yield path


def field(data):
    data = data if isinstance(data, bytes) else data.encode("utf-8", "surrogateescape")
    return b"%d:" % len(data) + data


def main():
    out = sys.stdout.buffer
    for path in pages(sys.argv[1]):
        parser = Links()
        with open(path, encoding="utf-8", errors="surrogateescape") as page:
            parser.feed(page.read())
        parser.close()
        values = sorted({value.strip(" \t\n\r\f") for _, value in parser.found})
        out.write(b"".join([field(path)] + [field(value) for value in values]) + b"\n")


if __name__ == "__main__":
    main()
