"""Peer of the link-resolution benchmark: urllib.parse.urljoin over the first N links of the
links file (page URL, tab, link per line). Prints the processor seconds per link of the fastest
of three runs of the loop alone, start-up and reading excluded (the benchmark reports processor
time too)."""

import sys
import time
from urllib.parse import urljoin


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    pairs = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            page, tab, link = line.partition("\t")
            if line and tab:
                pairs.append((page, link))
            if len(pairs) == count:
                break
    best = None
    for _ in range(3):
        start = time.process_time()
        joined = [urljoin(page, link) for page, link in pairs]
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    assert len(joined) == len(pairs)
    print(best / len(pairs))


if __name__ == "__main__":
    main()
