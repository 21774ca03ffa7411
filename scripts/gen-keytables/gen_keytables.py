#!/usr/bin/env python3
"""Writes the four key-table data files of src/keytables from the design document.

Usage: gen_keytables.py DOCUMENT.md OUTPUT_DIR

The tables were generated once with this script so that no row is retyped by hand; the
generated files are plain data and are committed. The script checks every count and id rule
it can and stops on the first mismatch rather than writing a table it cannot vouch for.
"""
import re
import sys
from pathlib import Path

QUOTED = re.compile(r'"([^"]*)"')


def section(lines, title):
    """The lines of the top-level section whose heading ends with ': <title>'."""
    start = next(i for i, l in enumerate(lines) if l.startswith("# ") and l.rstrip().endswith(": " + title))
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("# ")), len(lines))
    return lines[start:end]


def table_after(lines, marker):
    """Cells of the first markdown table that follows the line containing marker."""
    i = next(i for i, l in enumerate(lines) if marker in l)
    while not lines[i].startswith("|"):
        i += 1
    i += 2  # header and rule
    rows = []
    while i < len(lines) and lines[i].startswith("|"):
        rows.append([c.strip() for c in lines[i].strip().strip("|").split("|")])
        i += 1
    return rows


def unquote(cell):
    """A cell holding one quoted text gives that text; an empty cell gives ''."""
    if cell == "":
        return ""
    m = re.fullmatch(r'"([^"]*)"', cell)
    if not m:
        raise ValueError(f"not a single quoted text: {cell!r}")
    return m.group(1)


def c_str(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def require(cond, what):
    if not cond:
        sys.exit("check failed: " + what)


HEADER = "// Generated once from the design tables by scripts/gen-keytables; rows in list order.\n"


def countries(doc):
    sec = section(doc, "Country id table")
    rows = table_after(sec, "The list, in the order of the ids")
    out = []
    for n, r in enumerate(rows, 1):
        require(int(r[0]) == n, f"country id {r[0]} at place {n}")
        out.append((r[0], unquote(r[1]), unquote(r[2]), unquote(r[3])))
    require(len(out) == 207, "207 countries")
    require(sum(1 for r in out if r[3]) == 33, "33 full names")
    return out


def nationalities(doc, country_list):
    sec = section(doc, "Nationality key table")
    variants = [(unquote(r[1]), "" if r[2] == "the empty text" else unquote(r[2]))
                for r in table_after(sec, "The variant rows:")]
    require(len(variants) == 35, "35 variant rows")
    extras = {}
    for r in table_after(sec, "The extra codes, each given right behind"):
        m = re.fullmatch(r'(\d+), "([^"]*)"', r[1])
        cid = int(m.group(1))
        country = country_list[cid - 1]
        require(country[2] == m.group(2), f"extra code {r[0]}: country name")
        require(country[1] == unquote(r[2]), f"extra code {r[0]}: statistics key")
        extras[cid] = unquote(r[0])
    require(len(extras) == 53, "53 extra codes")
    rows = [(k, v, None) for k, v in variants]
    for cid, key, name, full in ((int(c[0]), c[1], c[2], c[3]) for c in country_list):
        rows.append((full or name, key, cid))
        if cid in extras:
            rows.append((extras[cid], key, cid))
    require(len(rows) == 295, "295 nationality rows")
    return variants, rows


def languages(doc):
    sec = section(doc, "Language and subject tables")
    rows = [(unquote(r[0]), unquote(r[1])) for r in table_after(sec, "In table order:")]
    require(len(rows) == 14, "14 languages")
    return rows


def subjects(doc):
    sec = section(doc, "Language and subject tables")
    first = table_after(sec, "The first 59 rows in full")
    require(len(first) == 59, "59 named rows")
    keys = []
    for line in sec:
        m = re.match(r"- (\d{4}) to (\d{4}): (.*)$", line)
        if m:
            lo, hi = int(m.group(1)), int(m.group(2))
            ks = QUOTED.findall(m.group(3))
            require(lo == 1530 + len(keys), f"key line {lo} follows without gap")
            require(len(ks) == hi - lo + 1, f"key line {lo}: {len(ks)} keys")
            keys += [(str(lo + i), k) for i, k in enumerate(ks)]
    require(len(keys) == 1162, "1162 regular rows")
    i = next(i for i, l in enumerate(sec) if l.startswith("The last 35 rows"))
    for line in sec[i + 1:]:
        if line.startswith("Keys and names are not unique"):
            break
        for m in re.finditer(r'(\d{4}) "([^"]*)"', line):
            keys.append((m.group(1), m.group(2)))
    require(len(keys) == 1197, "1197 subjects")
    names = {}
    longs = {}
    for r in first:
        require(keys[int(r[0]) - 1530][1] == unquote(r[1]), f"key of {r[0]}")
        names[r[0]] = unquote(r[2])
        longs[r[0]] = unquote(r[3])
    # The table of repeated keys and names fixes a text for rows beyond the first 59; where that
    # text is no key of the row, it is the row's name.
    key_of = dict(keys)
    for r in table_after(sec, "Keys and names are not unique"):
        text = unquote(r[0])
        for sid in re.findall(r'"(\d{4})"(?: \("([^"]*)")?', r[1]):
            ident, name = sid
            if key_of[ident] == text:
                if name and ident not in names:
                    names[ident] = name
            else:
                require(names.get(ident, text) == text, f"name of {ident}")
                names.setdefault(ident, text)
    return [(i, k, names.get(i, ""), longs.get(i, "")) for i, k in keys]


def write_table(path, comment, row_type, body, accessors):
    """One data file: the rows one to a line (kept so against the formatter), then accessors."""
    text = (HEADER + '#include "KeyTableData.h"\n\nnamespace keytables {\n\n'
            + comment + "// clang-format off\n"
            + f"static const {row_type} rows[] = {{\n" + body + "};\n// clang-format on\n\n")
    for signature, result in accessors:
        text += f"{signature} {{\n    return {result};\n}}\n\n"
    text += "} // namespace keytables\n"
    Path(path).write_text(text, encoding="utf-8")


def main():
    doc = Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    out = Path(sys.argv[2])
    cl = countries(doc)
    variants, nat = nationalities(doc, cl)
    langs = languages(doc)
    subj = subjects(doc)

    body = "".join(f"    {{{c_str(i)}, {c_str(k)}, {c_str(n)}, {c_str(f)}}},\n" for i, k, n, f in cl)
    write_table(out / "CountryTable.cpp",
                "// Country id, statistics key, name, full name (empty: the name is the full name).\n",
                "CountryRow", body, [("std::span<const CountryRow> countryRows()", "rows")])

    body = "    // Other spellings and short forms\n"
    body += "".join(f"    {{{c_str(k)}, {c_str(v)}}},\n" for k, v in variants)
    body += "    // The country list in id order: full name, then the extra code where there is one\n"
    body += "".join(f"    {{{c_str(k)}, {c_str(v)}}},\n" for k, v, _ in nat[35:])
    write_table(out / "NationalityTable.cpp",
                "// Key, statistics key. Searched as a whole; a later equal key overrides an earlier one.\n",
                "NationalityRow", body,
                [("std::span<const NationalityRow> nationalityRows()", "rows")])

    body = "".join(f"    {{{c_str(c)}, {c_str(n)}}},\n" for c, n in langs)
    write_table(out / "LanguageTable.cpp", "// Code, name; the name is also the result.\n",
                "LanguageRow", body, [("std::span<const LanguageRow> languageRows()", "rows")])

    body = ""
    for n, (i, k, nm, lg) in enumerate(subj, 1):
        if n == 1:
            body += "    // First part\n"
        if i == "1977":
            body += "    // Second part, searched only when the first has no match\n"
        if n == 1163:
            body += "    // Ids no longer follow the place in the list\n"
        body += f"    {{{c_str(i)}, {c_str(k)}, {c_str(nm)}, {c_str(lg)}}},\n"
    first_part = next(n for n, row in enumerate(subj) if row[0] == "1977")
    require(first_part == 447, "first part of 447 rows")
    write_table(out / "SubjectTable.cpp",
                "// Subject id, key, name, long name. Names are known for the language subjects and for\n"
                "// the rows whose name repeats elsewhere in the list; the other rows match by key only.\n",
                "SubjectRow", body,
                [("std::span<const SubjectRow> subjectRows()", "rows"),
                 ("std::size_t subjectFirstPartSize()", str(first_part))])


if __name__ == "__main__":
    main()
