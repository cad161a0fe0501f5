#!/usr/bin/env python3
"""Carries string rows written as C++ tables into the gettext catalogs.

The catalogs po/<code>.po are the source of the game's texts. Rows written
in the old C++ form

    {"key", "English", "Hindi", "Gujarati"},

(as in a branch that still adds rows to src/lang/Strings*.cpp), the rules
pages of shell/HowToPlay.cpp ({title, body} in the arrays kEnglish, kHindi,
kGujarati) and the share sentences of online/ShareApp.cpp are read from the
files named on the command line; every key the catalogs do not have yet is
appended to all three of them. Entries already in a catalog are never
changed, so the script can be run again at any time, e.g. over another
branch's files:

    git show other:src/lang/StringsMenu.cpp > /tmp/StringsMenu.cpp
    tools/lang-to-po.py --po po /tmp/StringsMenu.cpp

A catalog that does not exist yet is written with its header.
"""
import argparse
import os
import re
import sys

LANGS = [
    # code, saved name, native name, script, order
    ("en", "English", "English", "Latin", 0),
    ("hi", "Hindi", "हिन्दी", "Devanagari", 1),
    ("gu", "Gujarati", "ગુજરાતી", "Gujarati", 2),
]
CONSTANTS = {}


def read_constants(root):
    path = os.path.join(root, "src", "core", "Constants.h")
    if os.path.exists(path):
        for m in re.finditer(r"constexpr\s+\w+\s+(\w+)\s*=\s*(-?\d+)\s*;", open(path, encoding="utf-8").read()):
            CONSTANTS[m.group(1)] = m.group(2)


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n == "n":
            out.append("\n")
            i += 2
        elif n == "t":
            out.append("\t")
            i += 2
        elif n in "\"'\\?":
            out.append(n)
            i += 2
        elif n == "u":
            out.append(chr(int(body[i + 2:i + 6], 16)))
            i += 6
        elif n == "U":
            out.append(chr(int(body[i + 2:i + 10], 16)))
            i += 10
        else:
            raise ValueError("unknown escape \\" + n)
    return "".join(out)


TOKEN = re.compile(
    r'"((?:[^"\\]|\\.)*)"'                                   # a string literal
    r"|std::string\(\s*(\d+)\s*,\s*' '\s*\)"                 # spaces
    r"|std::to_string\(\s*Constants::(\w+)\s*\)"             # a constant
    r"|(//[^\n]*)|(/\*.*?\*/)"                               # comments
    r"|([{},+])|(\s+)|(.)", re.S)


def groups(text):
    """The innermost brace groups of text whose items are all texts."""
    stack = []  # per open brace: list of items (None = not a text)
    for m in TOKEN.finditer(text):
        lit, spaces, const, c1, c2, punct, ws, other = m.groups()
        if c1 or c2 or ws:
            continue
        if punct == "{":
            stack.append({"items": [], "cur": None, "bad": False, "inner": False})
            continue
        if not stack:
            continue
        g = stack[-1]
        piece = None
        if lit is not None:
            piece = unescape(lit)
        elif spaces is not None:
            piece = " " * int(spaces)
        elif const is not None:
            if const not in CONSTANTS:
                g["bad"] = True
            piece = CONSTANTS.get(const, "")
        if piece is not None:
            g["cur"] = (g["cur"] or "") + piece
        elif punct == "+":
            pass
        elif punct == ",":
            if g["cur"] is None:
                g["bad"] = True
            g["items"].append(g["cur"])
            g["cur"] = None
        elif punct == "}":
            stack.pop()
            if g["cur"] is not None:
                g["items"].append(g["cur"])
            if stack:
                stack[-1]["inner"] = True
                stack[-1]["bad"] = True
            if not g["bad"] and not g["inner"] and g["items"]:
                yield g["items"]
        else:
            g["bad"] = True


def rows_of(path):
    text = open(path, encoding="utf-8").read()
    rows = []
    pages = {}
    for name in ("kEnglish", "kHindi", "kGujarati"):
        m = re.search(r"HowToPlay::Page>\s*" + name + r"\s*=\s*\{(.*?)\n\};", text, re.S)
        if m:
            pages[name] = [g for g in groups(m.group(1)) if len(g) == 2]
    if len(pages) == 3:
        for n, (e, h, g) in enumerate(zip(pages["kEnglish"], pages["kHindi"], pages["kGujarati"]), 1):
            rows.append(("howto_%d_title" % n, e[0], h[0], g[0]))
            rows.append(("howto_%d_body" % n, e[1], h[1], g[1]))
        return rows, {}
    share = {}
    for field in ("en", "hi", "gu"):
        m = re.search(r"\b" + field + r"\((\"(?:[^\"\\]|\\.)*\"[^)]*\)?)\)", text)
        if m:
            got = list(groups("{" + m.group(1) + "}"))
            if got and len(got[0]) == 1:
                share[field] = got[0][0]
    if len(share) == 3:
        return [], share
    for g in groups(text):
        if len(g) == 4:
            rows.append(tuple(g))
    return rows, {}


def po_quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    parts = s.split("\n")
    if len(parts) == 1:
        return '"' + parts[0] + '"'
    lines = ['""'] + ['"' + p + '\\n"' for p in parts[:-1]]
    if parts[-1]:
        lines.append('"' + parts[-1] + '"')
    return "\n".join(lines)


def po_keys(path):
    keys = set()
    if not os.path.exists(path):
        return keys
    cur, field = None, None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("msgid "):
            field, cur = "id", line[6:]
        elif line.startswith('"') and field == "id":
            cur += line
        else:
            if field == "id":
                keys.add(unescape("".join(re.findall(r'"((?:[^"\\]|\\.)*)"', cur))))
            field = None
    if field == "id":
        keys.add(unescape("".join(re.findall(r'"((?:[^"\\]|\\.)*)"', cur))))
    keys.discard("")
    return keys


def header(code, name, native, script, order):
    return (
        'msgid ""\n'
        'msgstr ""\n'
        '"Project-Id-Version: rummy\\n"\n'
        '"PO-Revision-Date: 2027-01-05 00:00+0000\\n"\n'
        '"Last-Translator: The Rummy developers <developers@rummygame.net>\\n"\n'
        '"Language-Team: %s <developers@rummygame.net>\\n"\n'
        '"Language: %s\\n"\n'
        '"MIME-Version: 1.0\\n"\n'
        '"Content-Type: text/plain; charset=UTF-8\\n"\n'
        '"Content-Transfer-Encoding: 8bit\\n"\n'
        '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n'
        '"X-Rummy-Name: %s\\n"\n'
        '"X-Rummy-Native-Name: %s\\n"\n'
        '"X-Rummy-Script: %s\\n"\n'
        '"X-Rummy-Order: %d\\n"\n' % (name, code, name, native, script, order))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--po", default="po", help="the catalogs' folder")
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="the source tree (for the constants rows may use)")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    read_constants(args.root)

    rows, share = [], {}
    for f in args.files:
        r, s = rows_of(f)
        rows += r
        share.update(s)
    if share:
        # The share sentence's row: the share's own Hindi and Gujarati
        # sentences as the share sends them (with their trailing spaces).
        rows = [(k, e, share["hi"], share["gu"]) if k == share["en"] else (k, e, h, g) for k, e, h, g in rows]

    os.makedirs(args.po, exist_ok=True)
    for column, (code, name, native, script, order) in enumerate(LANGS, 1):
        path = os.path.join(args.po, code + ".po")
        have = po_keys(path)
        new = os.path.exists(path)
        added = 0
        with open(path, "a", encoding="utf-8") as out:
            if not new:
                out.write(header(code, name, native, script, order))
            for row in rows:
                if row[0] in have:
                    continue
                have.add(row[0])
                out.write("\nmsgid %s\nmsgstr %s\n" % (po_quote(row[0]), po_quote(row[column])))
                added += 1
        print("%s: %d entries added" % (path, added))


if __name__ == "__main__":
    sys.exit(main())
