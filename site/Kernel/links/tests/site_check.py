#!/usr/bin/env python3
"""Judges a site's pages after the site core rewrote them, with Python's html.parser.

site_check.py broken ROOT
    every local link of every page below ROOT (href, src, lowsrc, background, action) that
    names no file, one "PAGE -> LINK" line each, pages and links sorted
site_check.py diff OLD NEW [OLDNAME=NEWNAME...]
    every page of OLD against the page of the same (or the given new) name in NEW: a line for
    each change that is not inside a link value of the new page; nothing when every change is
"""
import difflib
import os
import re
import sys
import urllib.parse
from html.parser import HTMLParser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "oracle"))
from site_links import pages  # noqa: E402  (the pages of trees, in walk order)

LINK_ATTRIBUTES = {"href", "src", "lowsrc", "background", "action"}
VALUE = re.compile(rb"""(?i)\b(?:href|src|lowsrc|background|action)\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)""")


class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in LINK_ATTRIBUTES and value is not None:
                self.found.append(value.strip())

    handle_startendtag = handle_starttag


def broken(root):
    out = []
    for page in pages([root]):
        parser = Links()
        with open(page, encoding="utf-8", errors="surrogateescape") as text:
            parser.feed(text.read())
        for link in parser.found:
            parts = urllib.parse.urlsplit(link)
            if parts.scheme or parts.netloc or not parts.path:
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path)))
            if not os.path.exists(target):
                out.append("%s -> %s" % (os.path.relpath(page, root), link))
    return sorted(out)


def inside_values(line, start, end):
    for match in VALUE.finditer(line):
        if match.start(1) <= start and end <= match.end(1):
            return True
    return False


def changes_outside_links(old, new, name):
    out = []
    a, b = old.splitlines(keepends=True), new.splitlines(keepends=True)
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if tag == "equal":
            continue
        if tag != "replace" or i2 - i1 != j2 - j1:
            out.append("%s: lines %d-%d became %d-%d" % (name, i1 + 1, i2, j1 + 1, j2))
            continue
        for k in range(i2 - i1):
            x, y = a[i1 + k], b[j1 + k]
            for op, p1, p2, q1, q2 in difflib.SequenceMatcher(None, x, y, autojunk=False).get_opcodes():
                if op != "equal" and not inside_values(y, q1, q2):
                    out.append("%s:%d: %r became %r" % (name, j1 + k + 1, x[p1:p2], y[q1:q2]))
    return out


def diff(old_root, new_root, renames):
    out = []
    for page in pages([old_root]):
        name = os.path.relpath(page, old_root)
        new_name = renames.get(name, name)
        with open(page, "rb") as a, open(os.path.join(new_root, new_name), "rb") as b:
            out += changes_outside_links(a.read(), b.read(), new_name)
    return out


def main():
    if sys.argv[1] == "broken":
        lines = broken(sys.argv[2])
    else:
        lines = diff(sys.argv[2], sys.argv[3], dict(pair.split("=", 1) for pair in sys.argv[4:]))
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
