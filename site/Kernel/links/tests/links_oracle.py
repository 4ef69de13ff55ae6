#!/usr/bin/env python3
"""Python's html.parser as the judge of the links the site core's collect parser reads.

links_oracle.py RECORDS

RECORDS holds what the site core read, one record per line of fields "<length>:<bytes>": a page
record (its path alone) followed by one record per link of the page: the tag code and the link
as read, its character references resolved. For every page the oracle collects every URL
attribute of HTML with html.parser (which resolves character references as browsers do) and
prints every page whose links differ, in source order. The last line counts the pages and links compared and the pages that differ.
"""
import html
import multiprocessing
import sys
import urllib.parse
from html.parser import HTMLParser

# The tag codes of the site core's tokenizer; a tag it does not know is -1.
TAG_CODES = {"a": 21, "applet": 22, "area": 23, "embed": 26, "img": 28, "blockquote": 34, "base": 51,
             "link": 53, "meta": 54, "script": 56, "head": 59, "html": 58, "body": 60, "frame": 62,
             "form": 64, "input": 65, "table": 69, "th": 72, "td": 73, "object": 77, "shape": 78}

# Every attribute that HTML 4.01 or the living standard defines as holding URLs, with the way it
# holds them: one URL, URLs parted by white space or commas, or image candidates.
ONE, SPACES, COMMAS, SRCSET = "one", "spaces", "commas", "srcset"
URL_ATTRIBUTES = {
    ("a", "href"): ONE, ("a", "ping"): SPACES, ("area", "href"): ONE, ("area", "ping"): SPACES,
    ("base", "href"): ONE, ("link", "href"): ONE, ("link", "imagesrcset"): SRCSET, ("shape", "href"): ONE,
    ("img", "src"): ONE, ("img", "lowsrc"): ONE, ("img", "dynsrc"): ONE, ("img", "longdesc"): ONE,
    ("img", "usemap"): ONE, ("img", "srcset"): SRCSET, ("embed", "src"): ONE, ("embed", "lowsrc"): ONE,
    ("frame", "src"): ONE, ("frame", "lowsrc"): ONE, ("frame", "longdesc"): ONE, ("iframe", "src"): ONE,
    ("iframe", "longdesc"): ONE, ("script", "src"): ONE, ("input", "src"): ONE, ("input", "usemap"): ONE,
    ("input", "formaction"): ONE, ("button", "formaction"): ONE, ("form", "action"): ONE,
    ("body", "background"): ONE, ("table", "background"): ONE, ("td", "background"): ONE,
    ("th", "background"): ONE, ("source", "src"): ONE, ("source", "srcset"): SRCSET, ("video", "src"): ONE,
    ("video", "poster"): ONE, ("audio", "src"): ONE, ("track", "src"): ONE, ("bgsound", "src"): ONE,
    ("blockquote", "cite"): ONE, ("q", "cite"): ONE, ("del", "cite"): ONE, ("ins", "cite"): ONE,
    ("head", "profile"): SPACES, ("html", "manifest"): ONE, ("object", "codebase"): ONE,
    ("object", "data"): ONE, ("object", "classid"): ONE, ("object", "archive"): SPACES,
    ("object", "usemap"): ONE, ("applet", "archive"): COMMAS,
}
# Read from the tag's CODEBASE (HTML 4.01).
FROM_CODEBASE = {("object", "data"), ("object", "classid"), ("object", "archive"), ("applet", "archive")}
WHITE = " \t\n\r\f"


def split_urls(value, form):
    if form == ONE:
        return [value]
    if form in (SPACES, COMMAS):
        parts = value.split() if form == SPACES else value.split(",")
        return [part.strip(WHITE) for part in parts if part.strip(WHITE)]
    # The living standard's srcset splitting.
    urls, at, n = [], 0, len(value)
    while at < n:
        while at < n and (value[at] in WHITE or value[at] == ","):
            at += 1
        start = at
        while at < n and value[at] not in WHITE:
            at += 1
        url = value[start:at]
        stripped = url.rstrip(",")
        if stripped:
            urls.append(stripped)
        if stripped != url:
            continue
        depth = 0
        while at < n and (depth or value[at] != ","):
            depth += 1 if value[at] == "(" else -1 if value[at] == ")" and depth else 0
            at += 1
    return urls


def first(attrs, name):
    for key, value in attrs:
        if key == name:
            return value
    return None


def from_folder(folder, reference):
    """RFC 3986's merge of a reference with a folder that may itself be relative."""
    if not folder or urllib.parse.urlsplit(reference).scheme or reference.startswith("/"):
        return reference
    marker = "http://x/"
    base = folder if folder.endswith("/") else folder + "/"
    if urllib.parse.urlsplit(base).scheme or base.startswith("/"):
        return urllib.parse.urljoin(base, reference)
    # A relative folder: resolve under a deep made-up root and take the root off again.
    depth = "d/" * 64
    joined = urllib.parse.urljoin(marker + depth + base, reference)
    if not joined.startswith(marker):
        return reference
    steps, rest = 64, joined[len(marker):]
    while steps and rest.startswith("d/"):
        rest, steps = rest[2:], steps - 1
    return "../" * steps + rest


class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []

    def found_url(self, code, value):
        if value is not None:
            self.found.append((code, value))

    def handle_starttag(self, tag, attrs):
        code = TAG_CODES.get(tag, -1)
        codebase = first(attrs, "codebase")
        seen = set()
        for name, value in attrs:
            if name in seen or value is None:
                continue
            seen.add(name)
            form = URL_ATTRIBUTES.get((tag, name))
            if not form:
                continue
            for url in split_urls(value, form):
                if codebase is not None and (tag, name) in FROM_CODEBASE:
                    url = from_folder(codebase.strip(WHITE), url.strip(WHITE))
                self.found_url(code, url)
        if tag == "applet":
            code_file = first(attrs, "code")
            if code_file is not None and codebase is not None:
                code_file = codebase + ("" if codebase.endswith("/") else "/") + code_file
            self.found_url(22, code_file)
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
    # Both read character references as browsers do.
    resolved = list(ours)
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
