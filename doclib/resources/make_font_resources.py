#!/usr/bin/env python3
"""Writes the font layer's resource table as one C++ source, from published data as Debian ships it:

  - the encoding vectors of Ghostscript's Resource/Init/gs_*_e.ps and Resource/Encoding/ExpertEncoding
    (Debian libgs10-common),
  - the Adobe Glyph List and its ZapfDingbats list (Debian aglfn),
  - the AFM metrics of the URW base-35 fonts (Debian fonts-urw-base35), metric-compatible with the
    14 standard fonts.

usage: make_font_resources.py ENCODINGS_DIR AGL_DIR AFM_DIR OUTPUT.cpp
"""

import codecs
import re
import sys

ENC_DIR, AGL_DIR, AFM_DIR, OUTPUT = sys.argv[1:5]

# ---- encoding vectors ------------------------------------------------------------------------

ENCODING_FILES = {
    "StandardEncoding": "gs_std_e.ps",
    "ISOLatin1Encoding": "gs_il1_e.ps",
    "WinAnsiEncoding": "gs_wan_e.ps",
    "MacRomanEncoding": "gs_mro_e.ps",
    "MacExpertEncoding": "gs_mex_e.ps",
    "PDFDocEncoding": "gs_pdf_e.ps",
    "SymbolEncoding": "gs_sym_e.ps",
    "DingbatsEncoding": "gs_dbt_e.ps",
    "ExpertEncoding": "../Encoding/ExpertEncoding",
}
vectors = {}


def tokens_of(path):
    text = open(path, encoding="latin-1").read()
    text = re.sub(r"%[^\n]*", " ", text)
    return re.findall(r"/?[^\s/{}\[\]()]+|[{}]", text)


def read_vector(key):
    """The 256 names of one encoding: the names after its own definition name, with slices of
    encodings read before it ("Enc first count getinterval aload pop"), up to the count 256."""
    if key in vectors:
        return vectors[key]
    toks = tokens_of(f"{ENC_DIR}/{ENCODING_FILES[key]}")
    start = toks.index("/" + key) + 1
    names = []
    i = start
    while len(names) < 256:
        t = toks[i]
        if t.startswith("/"):
            names.append(t[1:])
            i += 1
        elif t in ENCODING_FILES and toks[i + 3:i + 6] == ["getinterval", "aload", "pop"]:
            base = read_vector(t)
            first, count = int(toks[i + 1]), int(toks[i + 2])
            names.extend(base[first:first + count])
            i += 6
        else:
            raise SystemExit(f"{ENCODING_FILES[key]}: unexpected token {t!r} at name {len(names)}")
    if len(names) != 256:
        raise SystemExit(f"{ENCODING_FILES[key]}: {len(names)} names")
    vectors[key] = names
    return names


for k in ENCODING_FILES:
    read_vector(k)

std = vectors["StandardEncoding"]
# The library's Windows ANSI set names two control codes as well: the dotless i and the caron,
# which its host character set carries there.
win = list(vectors["WinAnsiEncoding"])
win[1], win[2] = "dotlessi", "caron"
mac_roman = vectors["MacRomanEncoding"]
mac_expert = vectors["MacExpertEncoding"]
pdf_doc = vectors["PDFDocEncoding"]
symbol = vectors["SymbolEncoding"]
dingbats = vectors["DingbatsEncoding"]


def standard_meaning(code):
    """The glyph a code names where an encoding leaves it alone: the ASCII glyphs of 32..126 but
    the quotes at 39 and 96, which StandardEncoding curls."""
    if 32 <= code <= 126 and code not in (39, 96):
        return std[code]
    return None


def vector_text(names, full):
    """Encoding-vector text: a decimal code, then the names of it and of the codes after it."""
    out, line, expect = [], [], None
    for code, name in enumerate(names):
        if not full:
            if standard_meaning(code) == name:
                continue
            if code < 127 and standard_meaning(code) is None and name == ".notdef":
                continue
        if code != expect:
            if line:
                out.append(" ".join(line))
            line = [str(code)]
        line.append("/" + name)
        expect = code + 1
    if line:
        out.append(" ".join(line))
    return "\n".join(out) + "\n"


# ---- the Adobe Glyph List ----------------------------------------------------------------------


def read_glyph_list(path):
    rows = {}
    for line in open(f"{AGL_DIR}/{path}", encoding="utf-8"):
        if line.startswith("#") or ";" not in line:
            continue
        name, values = line.strip().split(";")[:2]
        rows.setdefault(name, int(values.split()[0], 16))
    return rows


agl = read_glyph_list("glyphlist.txt")
zapf = read_glyph_list("zapfdingbats.txt")

# ---- glyph-name hash tables ---------------------------------------------------------------------

BUCKETS = 263


def bucket_of(name):
    h = 0
    for b in name.encode("latin-1"):
        h = (h * 32 + b) % BUCKETS
    return h


def check_of(name):
    b = name.encode("latin-1")
    return (b[-1] + 16 * len(b) + b[0]) & 0xFF


def host_unicode(code):
    try:
        return ord(bytes([code]).decode("cp1252"))
    except UnicodeDecodeError:
        return None


def code_table(names):
    """Name to code, the first code of a name given to several."""
    table = {}
    for code, name in enumerate(names):
        if name != ".notdef":
            table.setdefault(name, code)
    return table


def host_set():
    """The host character set: the WinAnsiEncoding glyphs that the host code page (Windows-1252)
    holds at their codes. Left out are the bullets that fill its unused codes and the two
    control codes that WinAnsiEncoding names, which the code page keeps as control characters."""
    return [n if n != ".notdef" and host_unicode(c) == agl.get(n) else ".notdef" for c, n in enumerate(win)]


def hash_resource(table):
    buckets = [[] for _ in range(BUCKETS)]
    for name, code in sorted(table.items(), key=lambda r: r[1]):
        if (check_of(name), code) == (0xFF, 0xFF):
            raise SystemExit(f"{name}: entry equals the end mark")
        buckets[bucket_of(name)].append((check_of(name), code))
    data = bytearray(2 * BUCKETS)
    for i, entries in enumerate(buckets):
        if not entries:
            continue
        data[2 * i:2 * i + 2] = len(data).to_bytes(2, "little")
        for check, code in entries:
            data += bytes([check, code])
        data += b"\xff\xff"
    return bytes(data)


host = host_set()
host_codes = code_table(host)
expert_codes = code_table(mac_expert)
pdf_codes = code_table(pdf_doc)

# ---- standard-font metrics -----------------------------------------------------------------------

# The 14 standard fonts, the URW font metric-compatible with each, and whether its face has serifs
# (the one font-descriptor flag that AFM files do not carry).
STANDARD_FONTS = [
    ("Courier", "NimbusMonoPS-Regular", True),
    ("Courier-Oblique", "NimbusMonoPS-Italic", True),
    ("Courier-Bold", "NimbusMonoPS-Bold", True),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic", True),
    ("Helvetica", "NimbusSans-Regular", False),
    ("Helvetica-Oblique", "NimbusSans-Italic", False),
    ("Helvetica-Bold", "NimbusSans-Bold", False),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic", False),
    ("Times-Roman", "NimbusRoman-Regular", True),
    ("Times-Italic", "NimbusRoman-Italic", True),
    ("Times-Bold", "NimbusRoman-Bold", True),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic", True),
    ("Symbol", "StandardSymbolsPS", False),
    ("ZapfDingbats", "D050000L", False),
]


def name_hash(name):
    h = 0
    for b in name.encode("latin-1"):
        h = (h * 3 + b) & 0xFFFF
    return h


def read_afm(path):
    keys, glyphs = {}, []
    in_metrics = False
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if line.startswith("StartCharMetrics"):
            in_metrics = True
        elif line.startswith("EndCharMetrics"):
            in_metrics = False
        elif in_metrics and line.startswith("C "):
            fields = dict(f.strip().split(" ", 1) for f in line.split(";") if f.strip())
            glyphs.append((int(fields["C"]), fields["N"], round(float(fields["WX"])),
                           [int(v) for v in fields.get("B", "0 0 0 0").split()]))
        elif not in_metrics and " " in line:
            k, v = line.split(" ", 1)
            keys[k] = v
    return keys, glyphs


def s16(v):
    return (int(v) & 0xFFFF).to_bytes(2, "little")


def metrics_resource(std_name, afm_name, serif):
    keys, glyphs = read_afm(f"{AFM_DIR}/{afm_name}.afm")
    by_name = {g[1]: g for g in glyphs}
    fixed = keys.get("IsFixedPitch") == "true"
    symbolic = std_name in ("Symbol", "ZapfDingbats")
    angle = float(keys.get("ItalicAngle", "0"))
    flags = (0x1 if fixed else 0) | (0x2 if serif else 0) | (0x4 if symbolic else 0x20) | (0x40 if angle else 0)
    left, bottom, right, top = (int(v) for v in keys["FontBBox"].split())

    # These AFM files give Ascender and Descender as 0: the tops of d and the bottom of p stand in,
    # or the box for the symbol fonts.
    def given(key, fallback):
        v = int(float(keys.get(key, "0")))
        return v if v else fallback
    ascent = given("Ascender", by_name["d"][3][3] if "d" in by_name else top)
    descent = given("Descender", by_name["p"][3][1] if "p" in by_name else bottom)
    widths = [g[2] for g in glyphs if g[1] != ".notdef"]
    values = [
        0,                                   # missing width
        int(float(keys.get("StdVW", "0"))),  # stem V
        int(float(keys.get("StdHW", "0"))),  # stem H
        int(keys.get("CapHeight", "0")), int(keys.get("XHeight", "0")), ascent, descent,
        0,                                   # leading
        max(widths), round(sum(widths) / len(widths)), round(angle),
    ]
    # Entries carry their names (format 1): the URW fonts hold far more glyphs than the standard
    # fonts, and their names' 16-bit hashes collide. A Latin font's first 96 entries are the
    # codes 32 to 127 of StandardEncoding in order.
    if fixed:
        entries, fmt = [(name_hash("space"), by_name["space"][2], None)], 0
    elif symbolic:
        entries = [(name_hash(n), w, n) for c, n, w, _ in glyphs if n != ".notdef"]
        fmt = 1
    else:
        first = [std[c] for c in range(32, 128)]
        entries = [(name_hash(n), by_name[n][2] if n in by_name else 0, n) for n in first]
        entries += [(name_hash(n), w, n) for c, n, w, _ in glyphs if n not in first and n != ".notdef"]
        fmt = 1
    data = bytearray(std_name.encode("latin-1").ljust(64, b"\0"))
    data += flags.to_bytes(4, "little")
    data += b"".join(s16(v) for v in (left, top, right, bottom))
    data += b"".join(s16(v) for v in values)
    data += s16(32) + s16(len(entries)) + s16(fmt)
    for h, w, n in entries:
        data += s16(h) + s16(w)
        if fmt == 1:
            b = n.encode("latin-1")
            data += s16(len(b)) + b + (b"\0" if len(b) % 2 else b"")
    return bytes(data)


# ---- output -------------------------------------------------------------------------------------


def c_bytes(data):
    rows = []
    for i in range(0, len(data), 24):
        rows.append("    " + ", ".join(str(b) for b in data[i:i + 24]) + ",")
    return "\n".join(rows)


def c_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", '\\n"\n    "') + '"'


resources = [
    ("GLYPHDATA", "glyphPDFDocEncoding", vector_text(pdf_doc, False).encode()),
    ("GLYPHDATA", "glyphMacRomanString", vector_text(mac_roman, False).encode()),
    ("GLYPHDATA", "glyphMacExpertString", vector_text(mac_expert, True).encode()),
    ("GLYPHDATA", "glyphEncodeString", vector_text(win, False).encode()),
    ("GLYPHDATA", "glyphStdEncodingString", vector_text(std, False).encode()),
    ("GLYPHDATA", "glyphHostEncoding", vector_text(host, True).encode()),
    ("GLYPHDATA", "glyphFullStdEncoding", vector_text(std, True).encode()),
    ("GLYPHDATA", "glyphExpertEncoding", vector_text(vectors["ExpertEncoding"], True).encode()),
    ("GLYPHRES", "glyphNameStringList", hash_resource(host_codes)),
    ("GLYPHRES", "hostExpertEncoding", hash_resource(expert_codes)),
    ("GLYPHRES", "pdfDocEncoding", hash_resource(pdf_codes)),
]
resources += [("RCDATA", s, metrics_resource(s, a, serif)) for s, a, serif in STANDARD_FONTS]



def afm_encoding(afm_name, published):
    """A symbol font's built-in encoding: its AFM file's codes, which the published vector must
    agree with wherever it names a glyph (the fonts add a few glyphs the vector leaves out)."""
    names = [".notdef"] * 256
    for code, name, _, _ in read_afm(f"{AFM_DIR}/{afm_name}.afm")[1]:
        if 0 <= code <= 255:
            names[code] = name
    for code, name in enumerate(published):
        if name != ".notdef" and names[code] != name:
            raise SystemExit(f"{afm_name}: code {code} is {names[code]}, the published vector says {name}")
    return names


symbol = afm_encoding("StandardSymbolsPS", symbol)
dingbats = afm_encoding("D050000L", dingbats)
symbol_rows = [(n, c) for c, n in enumerate(symbol) if n != ".notdef"]


def doc_unicode(code):
    name = pdf_doc[code]
    if name == ".notdef":
        # The control codes below PDFDocEncoding's own block stand for themselves; its unused
        # codes (127, 159, 173) are no character.
        return code if code < 0x18 else 0xFFFD
    return agl[name]


out = ["// Made by doclib/resources/make_font_resources.py from Debian's published font data; do not edit.",
       '#include "doclib/resources/font_data.h"', "",
       '#include "doclib/support/core/resources.h"', "", "namespace {", ""]
for i, (kind, name, data) in enumerate(resources):
    out.append(f"// {kind} {name}")
    out.append(f"const unsigned char kData{i}[] = {{\n{c_bytes(data)}\n}};")
    out.append(f'QKLibraryResource gResource{i} = {{"{kind}", "{name}", kData{i}, {len(data)}, nullptr}};')
    out.append(f"QKLibraryResourceRegistration gRegister{i}(&gResource{i});")
    out.append("")
out.append("}  // namespace")
out.append("")


def name_array(var, names):
    cells = ", ".join("nullptr" if n == ".notdef" else f'"{n}"' for n in names)
    return f"const char* const {var}[256] = {{{cells}}};"


out.append(name_array("kPDSymbolEncoding", symbol))
out.append(name_array("kPDDingbatsEncoding", dingbats))
out.append(f"const int32_t kPDSymbolGlyphCount = {len(symbol_rows)};")
out.append("const PDGlyphCode kPDSymbolGlyphs[] = {" + ", ".join(f'{{"{n}", {c}}}' for n, c in symbol_rows) + "};")
out.append("const uint16_t kPDDocToUnicode[256] = {" + ", ".join(str(doc_unicode(c)) for c in range(256)) + "};")
for var, rows in (("kPDGlyphList", agl), ("kPDDingbatsGlyphList", zapf)):
    items = sorted(rows.items(), key=lambda r: r[0].encode())
    out.append(f"const int32_t {var}Count = {len(items)};")
    out.append(f"const PDGlyphUnicode {var}[] = {{" + ", ".join(f'{{"{n}", {u}}}' for n, u in items) + "};")
out.append("")
out.append("void PDFontResourcesLink() {}")
open(OUTPUT, "w").write("\n".join(out) + "\n")
