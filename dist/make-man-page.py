#!/usr/bin/python3
"""Makes the man page karveno.1 from the program's own usage text ("karveno --help").

Usage: make-man-page.py PROGRAM TEMPLATE VERSION OUTPUT

The usage text is read from the program itself, so the page cannot drift from it. Its
blocks (separated by blank lines) become the page's sections: the first line gives NAME,
the block "Aufruf:" the SYNOPSIS, "Ablaufschalter:" the OPTIONS, "Beispiele:" the
EXAMPLES and "Rückgabewerte:" the EXIT STATUS table; a block under another heading
becomes a subsection of the description, and a paragraph without a heading belongs to
the section before it (after the synopsis: the description). The sections the usage
text does not carry (files and folders, environment, see also) come from TEMPLATE,
which is roff in UTF-8 and holds @NAME@, @SYNOPSIS@, @DESCRIPTION@, @OPTIONS@,
@EXAMPLES@, @EXIT_STATUS@ and @VERSION@.

Every character outside ASCII is written as a groff escape, so that "groff -man -ww"
and "man -l" read the page without warnings in any locale.
"""
import os
import subprocess
import sys

SECTIONS = {
    "Aufruf": "SYNOPSIS",
    "Ablaufschalter": "OPTIONS",
    "Beispiele": "EXAMPLES",
    "Rückgabewerte": "EXIT_STATUS",
}


def escape(text, literal=False):
    """Text for roff: backslashes, a leading control character, characters outside
    ASCII; literal (commands, switches) also marks "-" as a minus sign."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-" and literal:
            out.append("\\-")
        elif ord(ch) > 126:
            out.append("\\[u%04X]" % ord(ch))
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


def main():
    program, template, version, output = sys.argv[1:5]
    usage = subprocess.run([program, "--help"], check=True, capture_output=True, env=dict(
        os.environ, LANG="C.UTF-8", ASAN_OPTIONS="detect_leaks=0")).stdout.decode("utf-8")
    parts = convert(usage)
    with open(template, encoding="utf-8") as f:
        # The template is roff already: only its characters outside ASCII are escaped.
        page = "".join("\\[u%04X]" % ord(c) if ord(c) > 126 else c for c in f.read())
    page = page.replace("@VERSION@", escape(version))
    for key, value in parts.items():
        page = page.replace("@" + key + "@", value.rstrip("\n"))
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(page)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
