#!/usr/bin/env python3
"""Builds the data of the ZYRORES resource module from poppler-data's CMap files.

  make_zyrores.py CMAP_FOLDER OUTPUT_FOLDER

Writes zyrores.bin (every resource, one after another) and zyrores_table.inc (the kind, name,
offset and length of each, sorted for lookup). Resources:
  CMAPDATA      CMAP_<name>       the CMap programs of the four CJK collections and Identity,
                                  without their comment lines; CMAP_<collection>-Host names the
                                  collection's <collection>-H-Host program. CMAP_<collection>-UCS2
                                  is written here from poppler-data's cidToUnicode table of the
                                  collection, so that CIDs read as poppler reads them (one
                                  character each, vertical forms as such)
  CHARTYPEDATA  CHARTYPE_<coll>   6-byte records (type, first CID, last CID), from the Unicode
                                  classes of the CIDs that the collection's -UCS2 CMap maps
  CHARRANGEDATA CHARRANGE_<coll>  6-byte records (first code, last code, first CID): the one-byte
                                  CID ranges of the collection's Windows code-page CMap
All numbers are big-endian.
"""
import hashlib
import os
import re
import struct
import sys
import unicodedata

COLLECTIONS = {
    "Adobe-Japan1": "90ms-RKSJ-H",
    "Adobe-GB1": "GBK-EUC-H",
    "Adobe-CNS1": "ETen-B5-H",
    "Adobe-Korea1": "KSCms-UHC-H",
}
TOP_LEVEL = ["Identity-H", "Identity-V"]

OPENING, CLOSING, PUNCTUATION, SPACE, OTHER, IDEOGRAPH = 0x2, 0x8, 0x10, 0x100, 0x1000, 0x8000
# Marks that end a clause in CJK text, which Unicode files as other punctuation.
CLOSING_MARKS = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF61, 0xFF64}


def strip(text):
    lines = [l.rstrip() for l in text.split("\n")]
    return "\n".join(l for l in lines if l.strip() and not l.lstrip().startswith("%")) + "\n"


HEX = r"<([0-9A-Fa-f]+)>"


def sections(text, name):
    return re.findall(r"begin%s(.*?)end%s" % (name, name), text, re.S)


def ucs2_of(text):
    """CID -> first Unicode scalar of the string it maps to."""
    out = {}

    def scalar(h):
        units = [int(h[i:i + 4], 16) for i in range(0, len(h), 4)]
        if len(units) >= 2 and 0xD800 <= units[0] < 0xDC00 and 0xDC00 <= units[1] < 0xE000:
            return 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00)
        return units[0]

    for body in sections(text, "bfchar"):
        for src, dst in re.findall(HEX + r"\s*" + HEX, body):
            out[int(src, 16)] = scalar(dst)
    for body in sections(text, "bfrange"):
        for a, b, dst in re.findall(HEX + r"\s*" + HEX + r"\s*" + HEX, body):
            base = scalar(dst)
            for i in range(int(b, 16) - int(a, 16) + 1):
                out[int(a, 16) + i] = base + i
    return out


def type_of(u):
    if u in CLOSING_MARKS:
        return CLOSING
    try:
        cat = unicodedata.category(chr(u))
    except ValueError:
        return OTHER
    if cat == "Zs":
        return SPACE
    if cat in ("Ps", "Pi"):
        return OPENING
    if cat in ("Pe", "Pf"):
        return CLOSING
    if cat[0] in "PS":
        return PUNCTUATION
    name = unicodedata.name(chr(u), "")
    if (0x1100 <= u <= 0x11FF or 0x2E80 <= u <= 0x9FFF or 0xAC00 <= u <= 0xD7AF or 0xF900 <= u <= 0xFAFF
            or 0x20000 <= u <= 0x3FFFF or name.startswith("HALFWIDTH KATAKANA") or name.startswith("HALFWIDTH HANGUL")):
        return IDEOGRAPH
    return OTHER


def char_types(ucs2_text):
    records = []
    for cid, u in sorted(ucs2_of(ucs2_text).items()):
        if cid > 0xFFFF:
            continue
        t = type_of(u)
        if records and records[-1][0] == t and records[-1][2] == cid - 1:
            records[-1][2] = cid
        else:
            records.append([t, cid, cid])
    return b"".join(struct.pack(">HHH", *r) for r in records)


def char_ranges(host_text):
    records = []
    for body in sections(host_text, "cidrange"):
        for a, b, cid in re.findall(HEX + r"\s*" + HEX + r"\s*(\d+)", body):
            if len(a) == 2 and len(b) == 2:
                records.append((int(a, 16), int(b, 16), int(cid)))
    for body in sections(host_text, "cidchar"):
        for a, cid in re.findall(HEX + r"\s*(\d+)", body):
            if len(a) == 2:
                records.append((int(a, 16), int(a, 16), int(cid)))
    return b"".join(struct.pack(">HHH", *r) for r in sorted(records))


def utf16(u):
    if u < 0x10000:
        return "%04x" % u
    u -= 0x10000
    return "%04x%04x" % (0xD800 + (u >> 10), 0xDC00 + (u & 0x3FF))


def ucs2_program(collection, table):
    """A CMap program from CID (2-byte code) to UTF-16: runs of consecutive CIDs and characters
    that stay within one last byte of both become ranges."""
    pairs = [(cid, int(line, 16)) for cid, line in enumerate(table.split()) if int(line, 16) != 0]
    runs = []
    for cid, u in pairs:
        last = runs[-1] if runs else None
        if (last and u < 0x10000 and last[2] < 0x10000 and cid == last[1] + 1 and u == last[2] + 1
                and cid >> 8 == last[0] >> 8 and u >> 8 == (last[2] - (last[1] - last[0])) >> 8):
            last[1], last[2] = cid, u
        else:
            runs.append([cid, cid, u])
    chars = [r for r in runs if r[0] == r[1]]
    ranges = [r for r in runs if r[0] != r[1]]
    lines = ["/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
             "/CMapName /%s-UCS2 def" % collection, "/CMapType 2 def",
             "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"]
    for i in range(0, len(chars), 100):
        block = chars[i:i + 100]
        lines.append("%d beginbfchar" % len(block))
        lines += ["<%04x> <%s>" % (a, utf16(u)) for a, _, u in block]
        lines.append("endbfchar")
    for i in range(0, len(ranges), 100):
        block = ranges[i:i + 100]
        lines.append("%d beginbfrange" % len(block))
        lines += ["<%04x> <%04x> <%s>" % (a, b, utf16(u - (b - a))) for a, b, u in block]
        lines.append("endbfrange")
    lines += ["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
    return "\n".join(lines) + "\n"


def main():
    source, out = sys.argv[1], sys.argv[2]
    to_unicode = os.path.join(os.path.dirname(os.path.abspath(source)), "cidToUnicode")
    resources = []  # (kind, name, bytes or alias name)

    def read(path):
        with open(path, encoding="latin-1") as f:
            return f.read()

    for collection, host in COLLECTIONS.items():
        folder = os.path.join(source, collection)
        ucs2 = ucs2_program(collection, read(os.path.join(to_unicode, collection)))
        for name in sorted(os.listdir(folder)):
            text = ucs2 if name == collection + "-UCS2" else strip(read(os.path.join(folder, name)))
            resources.append(("CMAPDATA", "CMAP_" + name, text.encode("latin-1")))
        resources.append(("CMAPDATA", "CMAP_%s-Host" % collection, ("CMAPDATA", "CMAP_%s-H-Host" % collection)))
        resources.append(("CHARTYPEDATA", "CHARTYPE_" + collection,
                          char_types(ucs2)))
        resources.append(("CHARRANGEDATA", "CHARRANGE_" + collection, char_ranges(read(os.path.join(folder, host)))))
    for name in TOP_LEVEL:
        resources.append(("CMAPDATA", "CMAP_" + name, strip(read(os.path.join(source, name))).encode("latin-1")))

    blob = bytearray()
    placed = {}
    for kind, name, data in resources:
        if isinstance(data, bytes):
            placed[(kind, name)] = (len(blob), len(data))
            blob += data
    rows = []
    for kind, name, data in resources:
        offset, length = placed[data if isinstance(data, tuple) else (kind, name)]
        rows.append((kind.lower(), name.lower(), kind, name, offset, length))
    rows.sort()
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "zyrores.bin"), "wb") as f:
        f.write(blob)
    with open(os.path.join(out, "zyrores_table.inc"), "w") as f:
        # The data's digest, so that a compiler cache sees a change of the data in this file.
        f.write("// Made by make_zyrores.py from poppler-data's CMap files: %d bytes, sha1 %s.\n"
                % (len(blob), hashlib.sha1(blob).hexdigest()))
        for _, _, kind, name, offset, length in rows:
            f.write('{"%s", "%s", %d, %d},\n' % (kind, name, offset, length))


if __name__ == "__main__":
    main()
