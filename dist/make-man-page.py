#!/usr/bin/python3
"""Makes the man page karveno.1 from the program's own usage text ("karveno --help").

Usage: make-man-page.py PROGRAM TEMPLATE VERSION DATE FILES OUTPUT

The usage text is read from the program itself, so the page cannot drift from it. Its
blocks (separated by blank lines) become the page's sections: the first line gives NAME,
the block "Aufruf:" the SYNOPSIS, "Ablaufschalter:" the OPTIONS, "Beispiele:" the
EXAMPLES and "Rückgabewerte:" the EXIT STATUS table; a block under another heading
becomes a subsection of the description, and a paragraph without a heading belongs to
the section before it (after the synopsis: the description). The sections the usage
text does not carry (files and folders, environment, see also) come from TEMPLATE,
which is roff in UTF-8 and holds @NAME@, @SYNOPSIS@, @DESCRIPTION@, @OPTIONS@,
@EXAMPLES@, @EXIT_STATUS@, @VERSION@, @DATE@ (the build's) and @FILES@: the installed
files, from FILES, which the install rules write (one "path<TAB>text" line each).

The page is UTF-8 and says so in its first line, so that man (through preconv) and
lexgrog (for whatis and apropos) read its NAME as it is written. OUTPUT.gz is the page
compressed as it is installed.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import importlib  # noqa: E402

gzip_file = importlib.import_module("gzip-file")

SECTIONS = {
    "Aufruf": "SYNOPSIS",
    "Ablaufschalter": "OPTIONS",
    "Beispiele": "EXAMPLES",
    "Rückgabewerte": "EXIT_STATUS",
}


def escape(text, literal=False):
    """Text for roff: backslashes and a leading control character; literal (commands,
    switches) also marks "-" as a minus sign."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-" and literal:
            out.append("\\-")
        else:
            out.append(ch)
    s = "".join(out)
    if s[:1] in (".", "'"):
        s = "\\&" + s
    return s


def blocks(text):
    current = []
    for line in text.splitlines():
        if line.strip():
            current.append(line.rstrip())
        elif current:
            yield current
            current = []
    if current:
        yield current


def indent(line):
    return len(line) - len(line.lstrip(" "))


def items(lines):
    """The entries of a headed block: a line indented by two starts one, a line indented
    further continues it."""
    entries = []
    for line in lines:
        if indent(line) <= 2 or not entries:
            entries.append([line.strip()])
        else:
            entries[-1].append(line.strip())
    return entries


def paragraph(lines):
    return ".PP\n" + "\n".join(escape(l.strip()) for l in lines) + "\n"


def tagged(entries, whole_line_term):
    out = []
    for e in entries:
        if whole_line_term:
            term, rest = e[0], e[1:]
        else:
            term, _, first = e[0].partition(" ")
            rest = ([first.strip()] if first.strip() else []) + e[1:]
        out.append(".TP\n.B " + escape(term, literal=True) + "\n" + "\n".join(escape(r) for r in rest) + "\n")
    return "".join(out)


def synopsis(entries):
    return "".join(".br\n" + escape(e[0], literal=True) + "\n" for e in entries).removeprefix(".br\n")


def convert(usage):
    parts = {k: "" for k in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXAMPLES", "EXIT_STATUS")}
    section = None
    for i, block in enumerate(blocks(usage)):
        head = block[0]
        if i == 0:
            name, _, summary = head.partition(" - ")
            parts["NAME"] = escape(name.strip().lower()) + " \\- " + escape(summary.strip())
            if len(block) > 1:
                parts["DESCRIPTION"] += paragraph(block[1:])
            continue
        if head.endswith(":") and indent(head) == 0:
            title = head[:-1]
            section = SECTIONS.get(title, "DESCRIPTION")
            entries = items(block[1:])
            if section == "SYNOPSIS":
                parts[section] += synopsis(entries)
            elif section == "DESCRIPTION":
                parts[section] += ".SS " + escape(title) + "\n" + tagged(entries, False)
            else:
                parts[section] += tagged(entries, section == "EXAMPLES")
            continue
        target = "DESCRIPTION" if section in (None, "SYNOPSIS") else section
        parts[target] += paragraph(block)
    missing = [k for k, v in parts.items() if not v]
    if missing:
        raise SystemExit("make-man-page: the usage text has no part for " + ", ".join(missing))
    return parts


def files(listing):
    """The FILES entries: each installed path in italics with its text."""
    out = []
    for line in listing.splitlines():
        if not line.strip():
            continue
        path, _, text = line.partition("\t")
        # File names in the text are not broken at their hyphens.
        words = ("\\%" + w if "-" in w else w for w in escape(text).split(" "))
        out.append(".TP\n.I " + escape(path, literal=True) + "\n" + " ".join(words) + "\n")
    return "".join(out)


def main():
    program, template, version, date, listing, output = sys.argv[1:7]
    usage = subprocess.run([program, "--help"], check=True, capture_output=True, env=dict(
        os.environ, LANG="C.UTF-8", ASAN_OPTIONS="detect_leaks=0")).stdout.decode("utf-8")
    parts = convert(usage)
    with open(template, encoding="utf-8") as f:
        page = f.read()
    with open(listing, encoding="utf-8") as f:
        parts["FILES"] = files(f.read())
    page = page.replace("@VERSION@", escape(version)).replace("@DATE@", escape(date))
    for key, value in parts.items():
        page = page.replace("@" + key + "@", value.rstrip("\n"))
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, output)
    gzip_file.compress(output, output + ".gz")


if __name__ == "__main__":
    main()
