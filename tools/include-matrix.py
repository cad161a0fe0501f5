#!/usr/bin/env python3
"""The #include lines between the folders of src/.

    tools/include-matrix.py [--markdown] [ROOT]
                                            the matrix: row = including folder,
                                            column = folder of the included header,
                                            both in layer order (lowest first)
    tools/include-matrix.py --check [ROOT]  the layer rules; prints each break
                                            and exits 1 when there is one
    tools/include-matrix.py --cycles [ROOT] the include cycles among the units
                                            (a header with its source) of the
                                            table, the human seat and the bots

ROOT is a source tree (default: the one this script lies in). A quoted
include is resolved as the compiler does for this project: beside the file,
then under src/, then under tests/ (the test programs' include folder).

The layers of src/, lowest first (LAYERS below):

    engine    objects, routines, UI data, preferences, web, JSON; no cards
    rules     the round as data: cards, deck, melds, solver (std only)
    platform  the stand-ins for the mobile services, the settings
    art       pictures and sounds drawn by code
    core      saved player state, constants, enumerations, the
              achievement counters
    lang      the string tables and the localised labels
    ui        the shared UI: the scene kit, menu texts, sound, the card
              pictures of the chosen theme, the menu's hooks into the shell
    motion    timed moves, turns and scaling (the card flights)
    online    profile and avatars, file store, player record, Facebook,
              sharing, more games
    table     the table, its turn loop, dealer, piles, cards, score board
    human     the human seat: hand groups, drag and drop, hints
    bots      the bot seats
    rewards   table choice, wheel, chest, achievements panel, shop
    shell     scene loading, settings, adverts, reminders, the menu hooks
    scenes    the object trees of the scenes
    render    the SDL2 front end that runs them
    testkit   whole headless rounds for the tools, tests and benchmarks

The layer rules:
  - a folder includes only its own headers and those of the folders below
    it: nothing below includes anything above, so no two folders include
    each other and no calls run in a loop across folders (a lower folder
    reaches a higher one only through an event or an interface it declares
    itself, which the higher one fills in);
  - every folder of src/ has its place in LAYERS;
  - src/engine includes only engine headers (and system or library ones);
  - src/rules includes only rules headers and the C++ standard library;
  - nothing but src/render and src/art includes SDL (src/, tools/, server/);
  - no file under src/ includes a header of tests/ or tools/;
  - src/table includes nothing of src/human or src/bots (the seats may
    include the table, never the other way round);
  - only the tools, the tests and the benchmarks include the test kit
    (src/testkit): nothing else under src/ and nothing of server/.
"""
import os
import re
import sys

LAYERS = ["engine", "rules", "platform", "art", "core", "lang", "ui", "motion", "online", "table", "human",
          "bots", "rewards", "shell", "scenes", "render", "testkit"]
RANK = {name: i for i, name in enumerate(LAYERS)}
TOP = "(src)"  # the program's main(), above every layer

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


def files_under(root, top):
    base = os.path.join(root, top)
    for d, _, names in os.walk(base):
        for n in sorted(names):
            if n.endswith(SOURCE_EXT):
                yield os.path.join(d, n)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                yield m.group(1), m.group(2)


def resolve(root, path, name):
    """The included file relative to ROOT, or None for a system header."""
    for base in (os.path.dirname(path), os.path.join(root, "src"), os.path.join(root, "tests")):
        p = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(p):
            return os.path.relpath(p, root)
    return None


def folder(rel):
    """src/<folder>/... -> <folder>; a file directly in src/ -> (src)."""
    parts = rel.split(os.sep)
    if parts[0] != "src":
        return parts[0]
    return parts[1] if len(parts) > 2 else "(src)"


STD_HEADERS = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits cmath
compare concepts condition_variable cstddef cstdint cstdio cstdlib cstring ctime deque exception execution
expected filesystem format forward_list fstream functional initializer_list iomanip ios iosfwd iostream
istream iterator limits list map memory mutex new numbers numeric optional ostream queue random ranges
ratio set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
vector version
""".split())


def is_sdl(kind, name):
    return os.path.basename(name).startswith("SDL")


def matrix(root):
    counts, folders = {}, set()
    for path in files_under(root, "src"):
        a = folder(os.path.relpath(path, root))
        folders.add(a)
        for kind, name in includes(path):
            rel = resolve(root, path, name) if kind == '"' else None
            if rel is None or not rel.startswith("src" + os.sep):
                continue
            b = folder(rel)
            folders.add(b)
            if a != b:
                counts[(a, b)] = counts.get((a, b), 0) + 1
    # In layer order, lowest first: every include then lies left of the
    # diagonal.
    return counts, sorted(folders, key=lambda f: (f == TOP, RANK.get(f, len(LAYERS)), f))


def print_matrix(root, markdown=False):
    counts, folders = matrix(root)
    if markdown:
        print("| from \\ to | " + " | ".join(folders) + " |")
        print("|---" * (len(folders) + 1) + "|")
        for a in folders:
            cells = ("." if a == b else str(counts.get((a, b), "")) for b in folders)
            print(f"| {a} | " + " | ".join(cells) + " |")
        return
    width = max(len(f) for f in folders)
    print(" " * width + " | " + " ".join(f"{f[:7]:>7}" for f in folders))
    print("-" * width + "-+-" + "-".join("-" * 7 for _ in folders))
    for a in folders:
        cells = ("      ." if a == b else f"{counts.get((a, b), 0) or '':>7}" for b in folders)
        print(f"{a:>{width}} | " + " ".join(cells))


def check(root):
    broken = []
    for top in ("src", "tools", "server"):
        for path in files_under(root, top):
            rel = os.path.relpath(path, root)
            a = folder(rel)
            for kind, name in includes(path):
                where = f"{rel}: #include {kind}{name}{'>' if kind == '<' else kind}"
                if top == "src" and a == "rules" and kind == "<" and name not in STD_HEADERS:
                    broken.append(f"{where}: the rules use only the standard library")
                    continue
                if is_sdl(kind, name) and a not in ("render", "art"):
                    broken.append(f"{where}: only render and art use SDL")
                    continue
                target = resolve(root, path, name) if kind == '"' else None
                if target is None:
                    continue
                b = folder(target)
                if b == "testkit" and target.startswith("src" + os.sep) and (top == "server" or (top == "src" and a != "testkit")):
                    broken.append(f"{where}: only the tools, the tests and the benchmarks use the test kit")
                    continue
                if top != "src":
                    continue
                if target.split(os.sep)[0] in ("tests", "tools"):
                    broken.append(f"{where}: game code includes nothing of {target.split(os.sep)[0]}/")
                elif a == "rules" and b != "rules":
                    broken.append(f"{where}: the rules include only the rules")
                elif a == "engine" and b != "engine":
                    broken.append(f"{where}: the engine includes only the engine")
                elif a == "table" and b in ("human", "bots"):
                    broken.append(f"{where}: the table includes neither the human seat nor the bots")
                elif a != b and a in RANK and b in RANK and RANK[b] > RANK[a]:
                    broken.append(f"{where}: {a} lies below {b} and includes nothing of it")
    counts, folders = matrix(root)
    for f in folders:
        if f != TOP and f not in RANK:
            broken.append(f"src/{f}: a folder without a place in the layer order (LAYERS)")
    for (a, b) in sorted(counts):
        if a < b and (b, a) in counts:
            broken.append(f"src/{a} and src/{b} include each other ({counts[(a, b)]} and {counts[(b, a)]} includes)")
    for b in broken:
        print(b)
    if broken:
        print(f"{len(broken)} include(s) cross the layers the wrong way")
        return 1
    print("layers: every include points the right way")
    return 0


SEAT_FOLDERS = ("table", "human", "bots")


def unit_cycles(root, tops=SEAT_FOLDERS):
    """The include cycles between the units (a header with its source) of these folders: each a sorted list of
    two or more units, every one reaching every other through includes."""
    edges = {}
    for top in tops:
        for path in files_under(root, os.path.join("src", top)):
            a = os.path.splitext(os.path.relpath(path, os.path.join(root, "src")))[0]
            edges.setdefault(a, set())
            for kind, name in includes(path):
                rel = resolve(root, path, name) if kind == '"' else None
                if rel is None or not rel.startswith("src" + os.sep) or rel.split(os.sep)[1] not in tops:
                    continue
                b = os.path.splitext(os.path.relpath(rel, "src"))[0]
                if b != a:
                    edges[a].add(b)
                    edges.setdefault(b, set())
    # Tarjan's strongly connected components, without recursion.
    index, low, on, stack, out, counter = {}, {}, set(), [], [], [0]
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on.add(start)
        while work:
            v, it = work[-1]
            w = next(it, None)
            if w is not None:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(edges[w]))))
                elif w in on:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))
    return sorted(out, key=lambda c: (-len(c), c))


def print_cycles(root):
    cycles = unit_cycles(root)
    for c in cycles:
        print(f"{len(c)} units include each other: " + " ".join(c))
    print(f"{len(cycles)} include cycle(s) among the units of src/" + ", src/".join(SEAT_FOLDERS))
    return 0


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--check" in argv:
        return check(root)
    if "--cycles" in argv:
        return print_cycles(root)
    print_matrix(root, "--markdown" in argv)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
