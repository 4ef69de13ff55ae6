#!/usr/bin/env python3
"""The pages as a text-only replacement must leave them, judged by Python's html.parser.

text_replace.py WORD REPLACEMENT OUT_DIR PAGE...

Each page is read as bytes (Latin-1, so a character is a byte); every match of WORD inside the
text html.parser reports outside SCRIPT and STYLE (character references left apart) is replaced,
and nothing else. The result goes to OUT_DIR under the page's file name; the total number of
matches is printed.
"""
import os
import sys
from html.parser import HTMLParser


class TextRanges(HTMLParser):
    def __init__(self, page):
        super().__init__(convert_charrefs=False)
        self.page = page
        self.lines = [0]
        for i, c in enumerate(page):
            if c == "\n":
                self.lines.append(i + 1)
        self.ranges = []
        self.program = 0

    def position(self):
        line, column = self.getpos()
        return self.lines[line - 1] + column

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.program += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.program:
            self.program -= 1

    def handle_data(self, data):
        if self.program:
            return
        start = self.position()
        assert self.page[start:start + len(data)] == data
        self.ranges.append((start, start + len(data)))


def main():
    word, replacement, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    total = 0
    for path in sys.argv[4:]:
        with open(path, "rb") as f:
            page = f.read().decode("latin-1")
        parser = TextRanges(page)
        parser.feed(page)
        parser.close()
        out, done = [], 0
        for start, end in parser.ranges:
            at = page.find(word, start, end)
            while at != -1:
                out.append(page[done:at])
                out.append(replacement)
                done = at + len(word)
                total += 1
                at = page.find(word, done, end)
        out.append(page[done:])
        with open(os.path.join(out_dir, os.path.basename(path)), "wb") as f:
            f.write("".join(out).encode("latin-1"))
    print(total)


main()
