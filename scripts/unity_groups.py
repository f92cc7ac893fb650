#!/usr/bin/env python3
"""The unity groups of a KV_UNITY build's test programs.

A unity group pastes its units into one file, so the names a unit declares outside its
functions and classes (in the global, a named or an unnamed namespace: types, aliases,
constants, variables, functions, macros) meet those of the other units of the group. Two
units meet when
  - both declare one name there (a redefinition, or two overloads that change which one
    a call picks; PrintTo and operators only when they take the same types, since the
    argument picks them),
  - one declares a variable or type there and the other a local variable, parameter or
    local type of that name in a function inside that namespace (-Wshadow), or
  - one defines a macro the other spells.
The names are compared whatever namespace holds them: the unnamed namespaces of a group
are one, and using-directives bring the named ones together.

The units are packed greedily in source order: a unit goes into the first group of its
program that has room (--batch units) and no unit it meets, or opens a new group. The
same sources give the same groups on every configure, which the compiler cache needs.
A unit of several programs carries one group into each of them: those units are packed
first, among themselves, and open the groups of every program they are in.

Reads a manifest of "program<TAB>source[<TAB>alone]" lines in each program's source order
("alone": CMake keeps the unit out of the groups, for flags of its own); writes the CMake
code that gives every other unit its UNITY_GROUP, with the pairs that meet and their names.

Usage: scripts/unity_groups.py --manifest FILE --output FILE [--batch N] [--root DIR] [--ctags PROGRAM]
"""
import argparse
import collections
import itertools
import json
import os
import re
import subprocess
import sys

TYPE_KINDS = {"class", "struct", "union", "enum", "typedef"}
# Declarations of what another unit defines, and namespaces, may be repeated.
REPEATABLE = {"namespace", "prototype", "externvar", "using", "name"}
# Calls of these are picked by their argument's type: overloads for other types are apart.
BY_ARGUMENT = re.compile(r"^(?:PrintTo|operator\b.*)$")
# A macro invocation at file scope (TEST, TEST_F, INSTANTIATE_TEST_SUITE_P) reads as a function.
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
NAMESPACE_ALIAS = re.compile(r"namespace\s+(\w+)\s*=\s*([\w:]+)")

Decl = collections.namedtuple("Decl", "kind namespace detail")
Local = collections.namedtuple("Local", "name namespace")


class Unit:
    def __init__(self, path):
        self.path = path
        self.decls = collections.defaultdict(list)  # name -> [Decl] outside functions and classes
        self.locals = []                             # [Local] in functions
        self.macros = set()
        self._words = None

    def words(self):
        if self._words is None:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                self._words = set(IDENTIFIER.findall(f.read()))
        return self._words


def run_ctags(ctags, paths):
    out = subprocess.run([ctags, "--output-format=json", "--sort=no", "--languages=C++", "--kinds-C++=*",
                          "--fields=+KZSt", "--extras=-q", "-f", "-"] + sorted(paths),
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def normal_scope(scope):
    """The scope with each unnamed namespace spelled alike: a group's unnamed namespaces are one."""
    return "::".join("{anon}" if part.startswith("__anon") else part for part in scope.split("::")) if scope else ""


def parameter_types(signature):
    """The parameter types of a ctags signature, their names left out."""
    inner, depth, part, parts = (signature or "()")[1:-1], 0, "", []
    for ch in inner:
        depth += ch in "<([{"
        depth -= ch in ">)]}"
        if ch == "," and depth == 0:
            parts.append(part)
            part = ""
        else:
            part += ch
    parts.append(part)
    types = []
    for p in parts:
        p = p.split("=", 1)[0].strip()
        m = re.match(r"^(.*[\w>*&\]])\s+[A-Za-z_]\w*$", p)
        types.append(" ".join((m.group(1) if m and not m.group(1).endswith("::") else p).split()))
    return tuple(types)


def function_namespace(scope, namespaces):
    """The namespace a function's scope lies in: its longest prefix that is a namespace."""
    parts = scope.split("::")
    for n in range(len(parts), 0, -1):
        if "::".join(parts[:n]) in namespaces:
            return normal_scope("::".join(parts[:n]))
    return ""


def read_units(ctags, paths):
    units = {p: Unit(p) for p in paths}
    tags = run_ctags(ctags, paths)
    namespaces = collections.defaultdict(set)
    for t in tags:
        if t["kind"] == "namespace":
            namespaces[t["path"]].add((t["scope"] + "::" if t.get("scope") else "") + t["name"])
    scoped_enums = {(t["path"], (t["scope"] + "::" if t.get("scope") else "") + t["name"])
                    for t in tags if t["kind"] == "enum" and re.search(r"\benum\s+(?:class|struct)\b", t["pattern"])}
    for t in tags:
        unit, kind, name, scope_kind = units[t["path"]], t["kind"], t["name"], t.get("scopeKind")
        scope = t.get("scope", "")
        if name.startswith("__anon"):
            continue
        if kind == "macro":
            unit.macros.add(name)
        elif kind == "enumerator":
            enum_scope = scope.rsplit("::", 1)[0] if "::" in scope else ""
            if (t["path"], scope) not in scoped_enums and enum_scope in namespaces[t["path"]] | {""}:
                unit.decls[name].append(Decl(kind, normal_scope(enum_scope), ""))
        elif scope_kind in (None, "namespace"):
            if kind in REPEATABLE or (kind == "function" and MACRO_CALL.match(name)):
                continue
            if kind == "alias":
                m = NAMESPACE_ALIAS.search(t["pattern"])
                if m:
                    unit.decls[m.group(1)].append(Decl(kind, normal_scope(scope), m.group(2)))
                continue
            detail = parameter_types(t.get("signature")) if kind == "function" else t.get("typeref", "")
            unit.decls[name].append(Decl(kind, normal_scope(scope), detail))
        elif scope_kind == "function" and (kind in ("local", "parameter") or kind in TYPE_KINDS):
            unit.locals.append(Local(name, function_namespace(scope, namespaces[t["path"]])))
    return units


def same_name_clashes(a, b, name):
    for x in a.decls[name]:
        for y in b.decls[name]:
            if x.kind == y.kind == "function" and BY_ARGUMENT.match(name):
                if x.detail == y.detail:
                    return True
            elif x.kind == y.kind and x.kind in ("typedef", "alias"):
                if x.detail != y.detail:
                    return True
            else:
                return True
    return False


def within(inner, outer):
    return outer == "" or inner == outer or inner.startswith(outer + "::")


def shadowed(outer_unit, inner_unit):
    """Names of outer_unit's namespace-scope variables and types that inner_unit's locals shadow."""
    found = set()
    for local in inner_unit.locals:
        for d in outer_unit.decls.get(local.name, ()):
            if (d.kind == "variable" or d.kind in TYPE_KINDS) and within(local.namespace, d.namespace):
                found.add(local.name)
    return found


def meeting_names(a, b):
    """The names by which units a and b meet in one group, each with how."""
    names = {}
    for name in sorted(set(a.decls) & set(b.decls)):
        if same_name_clashes(a, b, name):
            names[name] = "declared by both"
    for name in sorted(shadowed(a, b) | shadowed(b, a)):
        names.setdefault(name, "a local of one shadows the other's")
    for name in sorted((a.macros & b.words()) | (b.macros & a.words())):
        names.setdefault(name, "a macro of one, spelled by the other")
    return names


class Packing:
    """The groups of the units and the pairs that keep units apart."""

    def __init__(self, units, batch):
        self.units, self.batch = units, batch
        self.group_of = {}   # path -> group name
        self.pairs = {}      # (path, path), sorted -> {name: how}

    def compare(self, paths):
        """Finds the pairs of paths that meet; each pair is compared once."""
        for i, a in enumerate(paths):
            for b in paths[i + 1:]:
                key = tuple(sorted((a, b)))
                if key not in self.pairs:
                    self.pairs[key] = meeting_names(self.units[a], self.units[b])

    def meets(self, a, b):
        return bool(self.pairs[tuple(sorted((a, b)))])

    def place(self, paths, groups):
        """Puts each of paths, in order, into the first of groups (name -> [path], in the
        order they were opened) with room and no unit it meets, or into a new group."""
        for path in paths:
            name = next((name for name, members in groups.items()
                         if len(members) < self.batch and not any(self.meets(path, m) for m in members)), None)
            if name is None:
                name = next(str(n) for n in itertools.count(1) if str(n) not in groups)
                groups[name] = []
            groups[name].append(path)
            self.group_of[path] = name


def pack(programs, units, apart, batch):
    """programs: {program: [path in source order]}. Returns the Packing of every unit not
    apart, and each program's groups: {program: {name: [path]}}."""
    packing = Packing(units, batch)
    grouped = {program: [p for p in paths if p not in apart] for program, paths in programs.items()}
    seen = collections.Counter(p for paths in grouped.values() for p in set(paths))
    order = [p for program in sorted(grouped) for p in grouped[program]]
    shared = [p for p in dict.fromkeys(order) if seen[p] > 1]
    packing.compare(shared)
    packing.place(shared, {})
    program_groups = {}
    for program in sorted(grouped):
        packing.compare(grouped[program])
        groups = {}
        for path in shared:
            if path in grouped[program]:
                groups.setdefault(packing.group_of[path], []).append(path)
        groups = dict(sorted(groups.items(), key=lambda item: int(item[0])))
        packing.place([p for p in grouped[program] if p not in packing.group_of], groups)
        program_groups[program] = {name: [p for p in grouped[program] if packing.group_of[p] == name]
                                   for name in groups}
    return packing, program_groups


def cmake_string(text):
    return '"%s"' % re.sub(r'([\\"$])', r"\\\1", text)


def main():
    args = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    args.add_argument("--manifest", required=True, help='lines of "program<TAB>source[<TAB>alone]"')
    args.add_argument("--output", required=True, help="the CMake file to write")
    args.add_argument("--batch", type=int, default=8, help="most units in one group")
    args.add_argument("--root", default=os.getcwd(), help="folder the comments name the units relative to")
    args.add_argument("--ctags", default="ctags", help="the Universal Ctags program")
    opts = args.parse_args()
    if opts.batch < 1:
        args.error("--batch must be at least 1")
    programs, apart = collections.defaultdict(list), set()
    with open(opts.manifest, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                program, path, *place = line.rstrip("\n").split("\t")
                path = os.path.abspath(path)
                if path not in programs[program]:
                    programs[program].append(path)
                if place == ["alone"]:
                    apart.add(path)
    units = read_units(opts.ctags, {p for paths in programs.values() for p in paths} - apart)
    packing, program_groups = pack(programs, units, apart, opts.batch)
    rel = lambda p: os.path.relpath(p, opts.root)
    lines = ["# Written by scripts/unity_groups.py at configure time: the unity groups of the test",
             "# programs, so that no group holds two units whose names meet.", ""]
    for (a, b), names in sorted(packing.pairs.items()):
        for name, how in names.items():
            lines.append("# %s meets %s: %s (%s)" % (rel(a), rel(b), name, how))
    written = set()
    for program in sorted(program_groups):
        lines.append("")
        lines.append("# The groups of %s (%d)" % (program, len(program_groups[program])))
        for name, members in program_groups[program].items():
            new = [p for p in members if p not in written]
            written.update(new)
            if new:
                lines.append("set_source_files_properties(")
                lines += ["  %s" % cmake_string(p) for p in new]
                lines.append("  PROPERTIES UNITY_GROUP %s)" % cmake_string(name))
    lines.append("")
    with open(opts.output + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(opts.output + ".tmp", opts.output)
    count = sum(len(groups) for groups in program_groups.values())
    print("%d units in %d groups, %d alone for flags of their own"
          % (len(packing.group_of), count, len(apart)))


if __name__ == "__main__":
    sys.exit(main())
