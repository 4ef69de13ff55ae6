#!/usr/bin/env python3
"""Times urllib.parse.urljoin over the first N (page, link) pairs of a pairs file.

Usage: urljoin_timing.py PAIRS N; the file holds records "<length>:<bytes>" (page, link), one
per line. Prints the seconds the joins took.
"""
import sys
import time
import urllib.parse


def read_pairs(path):
    data = open(path, "rb").read()
    pairs, fields, at = [], [], 0
    while at < len(data):
        if data[at:at + 1] == b"\n":
            pairs.append(tuple(fields))
            fields, at = [], at + 1
            continue
        colon = data.index(b":", at)
        length = int(data[at:colon])
        fields.append(data[colon + 1:colon + 1 + length].decode("utf-8", "surrogateescape"))
        at = colon + 1 + length
    return pairs


def main():
    pairs = read_pairs(sys.argv[1])[: int(sys.argv[2])]
    start = time.perf_counter()
    for page, link in pairs:
        urllib.parse.urljoin(page, link)
    print(time.perf_counter() - start)


if __name__ == "__main__":
    main()
