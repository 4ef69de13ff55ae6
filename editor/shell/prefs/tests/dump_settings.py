#!/usr/bin/env python3
"""Prints every value of a settings file as "section<TAB>name<TAB>stored text", one a line, as
Python's configparser reads the file (strictly: a section or a name twice is an error)."""

import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str  # keep the names' case
# The settings hold the platform's code-page bytes: read them one character a byte.
with open(sys.argv[1], encoding="latin-1") as f:
    parser.read_file(f)
for section in parser.sections():
    for name, value in parser.items(section, raw=True):
        sys.stdout.buffer.write(f"{section}\t{name}\t{value}\n".encode("latin-1"))
