#!/usr/bin/env python3
"""The outgoing links of every page of a site folder, as Python's html.parser collects them.

tree_links.py ROOT            the links of every page
tree_links.py --anchors ROOT  the links of every page to an anchor that its page lacks
tree_links.py --broken ROOT   the links of every page that a browser cannot follow: urljoin's
                              resolution against the page's file URL names a local file that is
                              not there, or an anchor that the page it names lacks; links to
                              other hosts and schemes are left out; a page reached through a
                              symbolic link is judged once, at its real place, as the site core
                              writes it, and left out when that is outside ROOT
tree_links.py --broken-from-every-name ROOT
                              as --broken, but every page judged under each of its names in ROOT

Walks ROOT as the site core loads it (entries whose names begin with "." left out, pages by the
extensions html, htm and shtml) and writes, for each page, one record of its path followed by
one field per distinct link value (every attribute that HTML defines as holding URLs, srcset and
the other lists split into their URLs), its character references resolved as browsers resolve
them, without the white space around it, in sorted order. Fields are written "<length>:<bytes>". With --anchors, each
record is a page and one of its links whose fragment names no id or A name of the local page it
points to (linkchecker's own anchor check is too slow for a test).
"""
import html.parser
import multiprocessing
import os
import sys
import urllib.parse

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


def real_pages(root):
    top = os.path.realpath(root)
    seen = set()
    for path in pages(root):
        real = os.path.realpath(path)
        if real not in seen and os.path.commonpath([top, real]) == top:
            seen.add(real)
            yield real


def field(data):
    data = data if isinstance(data, bytes) else data.encode("utf-8", "surrogateescape")
    return b"%d:" % len(data) + data


class Anchors(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.names = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is not None and (name == "id" or (tag == "a" and name == "name")):
                self.names.add(value)

    handle_startendtag = handle_starttag


def read(path, parser):
    with open(path, encoding="utf-8", errors="surrogateescape") as page:
        parser.feed(page.read())
    parser.close()
    return parser


def page_links(path):
    return sorted({value.strip(" \t\n\r\f") for _, value in read(path, Links()).found})


def broken_anchors(root, out):
    anchors = {}
    for path in pages(root):
        for link in page_links(path):
            parts = urllib.parse.urlsplit(link)
            if parts.scheme not in ("", "file") or not parts.fragment:
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(parts.path))) \
                if parts.path else path
            if not os.path.isfile(target):
                continue
            if target not in anchors:
                anchors[target] = read(target, Anchors()).names
            if urllib.parse.unquote(parts.fragment) not in anchors[target]:
                out.write(field(path) + field(link) + b"\n")


def broken_links(root, out, names):
    anchors = {}
    for path in names(root):
        page_url = "file://" + urllib.parse.quote(path)
        for link in page_links(path):
            joined = urllib.parse.urljoin(page_url, link)
            parts = urllib.parse.urlsplit(joined)
            if parts.scheme != "file" or parts.netloc:
                continue
            target = urllib.parse.unquote(parts.path)
            exists = os.path.isdir(target) if target.endswith("/") else os.path.exists(target)
            if exists and parts.fragment and os.path.isfile(target):
                if target not in anchors:
                    anchors[target] = read(target, Anchors()).names
                exists = urllib.parse.unquote(parts.fragment) in anchors[target]
            if not exists:
                out.write(field(path) + field(link) + b"\n")


def main():
    out = sys.stdout.buffer
    if sys.argv[1] in ("--broken", "--broken-from-every-name"):
        broken_links(sys.argv[2], out, real_pages if sys.argv[1] == "--broken" else pages)
        return
    if sys.argv[1] == "--anchors":
        broken_anchors(sys.argv[2], out)
        return
    # The pages are parsed on every processor; their records still come in page order.
    with multiprocessing.Pool() as pool:
        for record in pool.imap(page_record, pages(sys.argv[1]), chunksize=4):
            out.write(record)


def page_record(path):
    return b"".join([field(path)] + [field(value) for value in page_links(path)]) + b"\n"


if __name__ == "__main__":
    main()
