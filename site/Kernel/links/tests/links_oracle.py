#!/usr/bin/env python3
"""Python's html.parser as the judge of the links the site core's collect parser reads.

links_oracle.py RECORDS

RECORDS holds what the site core read, one record per line of fields "<length>:<bytes>": a page
record (its path alone) followed by one record per link of the page: the tag code and the value
as written in the page. For every page the oracle collects the same attributes of the same tags
with html.parser (which resolves character references in values, so the site core's values are
resolved the same way before they are compared) and prints every page whose links differ, in
source order. The last line counts the pages and links compared and the pages that differ.
"""
import html
import multiprocessing
import sys
from html.parser import HTMLParser

HREF_TAGS = {"a": 21, "area": 23, "base": 51, "link": 53, "shape": 78}
SOURCE_TAGS = {"embed": 26, "img": 28, "frame": 62}


def first(attrs, name):
    for key, value in attrs:
        if key == name:
            return value
    return None


class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []

    def found_url(self, code, value):
        if value is not None:
            self.found.append((code, value))

    def handle_starttag(self, tag, attrs):
        if tag in HREF_TAGS:
            self.found_url(HREF_TAGS[tag], first(attrs, "href"))
        elif tag in SOURCE_TAGS:
            for name in ("src", "lowsrc"):
                self.found_url(SOURCE_TAGS[tag], first(attrs, name))
        elif tag == "applet":
            code, base = first(attrs, "code"), first(attrs, "codebase")
            if code is not None and base is not None:
                code = base + ("" if base.endswith("/") else "/") + code
            self.found_url(22, code)
        elif tag in ("body", "form"):
            self.found_url(60 if tag == "body" else 64, first(attrs, "background" if tag == "body" else "action"))
        elif tag == "meta":
            equiv, content = first(attrs, "http-equiv"), first(attrs, "content")
            if equiv and equiv.lower() == "refresh" and content and "=" in content:
                self.found_url(54, content.split("=", 1)[1])

    handle_startendtag = handle_starttag


def records(path):
    with open(path, "rb") as data:
        for line in data:
            fields, at = [], 0
            while at < len(line) - 1:
                colon = line.index(b":", at)
                length = int(line[at:colon])
                fields.append(line[colon + 1 : colon + 1 + length])
                at = colon + 1 + length
            yield fields


def compare(job):
    page, ours = job
    parser = Links()
    with open(page, encoding="utf-8", errors="surrogateescape") as text:
        parser.feed(text.read())
    parser.close()
    theirs = [(code, value.encode("utf-8", "surrogateescape")) for code, value in parser.found]
    resolved = [(code, html.unescape(value.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape"))
                for code, value in ours]
    if resolved != theirs:
        return "%s\n  site core: %r\n  html.parser: %r\n" % (page, resolved, theirs)
    return ""


def jobs(path):
    page, ours = None, []
    for fields in list(records(path)) + [[b""]]:
        if len(fields) == 1:
            if page:
                yield page, ours
            page, ours = fields[0].decode("utf-8", "surrogateescape"), []
        else:
            ours.append((int(fields[0]), fields[1]))


def main():
    out = sys.stdout
    every = list(jobs(sys.argv[1]))
    differing = 0
    # The pages are parsed on every processor; the reports still come in page order.
    with multiprocessing.Pool() as pool:
        for report in pool.imap(compare, every, chunksize=4):
            out.write(report)
            differing += report != ""
    links = sum(len(ours) for _, ours in every)
    out.write("pages %d links %d differing %d\n" % (len(every), links, differing))


if __name__ == "__main__":
    main()
