#!/usr/bin/env python3
"""The links and files of HTML documentation trees, as Python sees them.

links [--every N] ROOT...
               every href and src of every page (of every Nth page in walk order), as the HTML
               link parser hands it over (without the white space around it), with the page's
               file URL and urljoin's resolution of the link against it
files ROOT...  every file and folder below the roots with its stat and access facts

Records are fields written as "<length>:<bytes>", one record per line.
"""
import io
import multiprocessing
import os
import sys
import urllib.parse
from html.parser import HTMLParser


class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.found.append(value)

    handle_startendtag = handle_starttag


def emit(out, *fields):
    for field in fields:
        data = field if isinstance(field, bytes) else str(field).encode("utf-8", "surrogateescape")
        out.write(b"%d:" % len(data) + data)
    out.write(b"\n")


def pages(roots):
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".html"):
                    yield os.path.join(folder, name)


def page_links(path):
    parser = Links()
    with open(path, encoding="utf-8", errors="surrogateescape") as page:
        parser.feed(page.read())
    page_url = "file://" + urllib.parse.quote(path)
    out = io.BytesIO()
    for value in parser.found:
        link = value.strip(" \t\n\r\f")
        emit(out, page_url, link, urllib.parse.urljoin(page_url, link))
    return out.getvalue()


def links(roots, out):
    every = 1
    if roots[:1] == ["--every"]:
        every, roots = int(roots[1]), roots[2:]
    chosen = (path for index, path in enumerate(pages(roots)) if index % every == 0)
    # The pages are parsed on every processor; their records still come in page order.
    with multiprocessing.Pool() as pool:
        for records in pool.imap(page_links, chosen, chunksize=4):
            out.write(records)


def files(roots, out):
    for root in roots:
        for folder, dirs, names in os.walk(root):
            for name in sorted(dirs + names):
                path = os.path.join(folder, name)
                try:
                    info = os.stat(path)
                except OSError:
                    emit(out, path, 0, 0, 0, 0, 0)
                    continue
                is_folder = os.path.isdir(path)
                emit(out, path, 1, int(is_folder), info.st_size & 0xFFFFFFFF, int(info.st_mtime),
                     int(os.access(path, os.W_OK)))


def main():
    mode, roots = sys.argv[1], sys.argv[2:]
    out = sys.stdout.buffer
    {"links": links, "files": files}[mode](roots, out)


if __name__ == "__main__":
    main()
