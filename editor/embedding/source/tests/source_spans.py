#!/usr/bin/env python3
"""Prints the tags, comments and text of an HTML page as html.parser reads them, one span a
line: kind ("tag", "comment" or "text"), start and end byte offsets. Text inside script and
style elements is left out: the source colouring reads tags there as anywhere."""
import sys
from html.parser import HTMLParser


class Spans(HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=False)
        self.page = text
        self.lines = [0]
        for index, char in enumerate(text):
            if char == "\n":
                self.lines.append(index + 1)
        self.raw = 0

    def here(self):
        line, column = self.getpos()
        return self.lines[line - 1] + column

    def emit(self, kind, start, end):
        if not self.raw or kind != "text":
            print(kind, start, end)

    def handle_starttag(self, tag, attrs):
        start = self.here()
        self.emit("tag", start, start + len(self.get_starttag_text()))
        if tag in ("script", "style"):
            self.raw += 1

    def handle_startendtag(self, tag, attrs):
        start = self.here()
        self.emit("tag", start, start + len(self.get_starttag_text()))

    def handle_endtag(self, tag):
        start = self.here()
        self.emit("tag", start, self.page.index(">", start) + 1)
        if tag in ("script", "style") and self.raw:
            self.raw -= 1

    def handle_comment(self, data):
        start = self.here()
        self.emit("comment", start, start + len("<!--" + data + "-->"))

    def handle_decl(self, decl):
        start = self.here()
        self.emit("tag", start, start + len("<!" + decl + ">"))

    def handle_data(self, data):
        start = self.here()
        self.emit("text", start, start + len(data))

    def handle_entityref(self, name):
        start = self.here()
        self.emit("text", start, self.page.index(";", start) + 1 if self.page.startswith("&" + name + ";", start) else start + 1 + len(name))

    def handle_charref(self, name):
        self.handle_entityref("#" + name)


# Read as Latin-1, so that offsets in characters are offsets in bytes.
text = open(sys.argv[1], encoding="latin-1").read()
parser = Spans(text)
parser.feed(text)
parser.close()
