#!/usr/bin/env python3
"""Fails when the source tree breaks its layering.

Every folder library puts the source root on the include path, so an include that points
up a layer, or a Qt or POSIX header outside platform/, compiles without a word; this check
is what keeps the layers apart.

Rules, for the files of the layer folders (tests/, bench/ and fuzz/ are not checked):
  - a file includes headers of its own layer or of a lower one:
    platform < services < link < instruments < screens < app;
  - above platform/, the only headers from outside the tree are the C++ and C standard
    library's. That holds for what a file reaches through the tree's own headers as well, so
    a platform header that the layers above include must not bring Qt in with it;
  - inside link/, the arrows between a header and the sources that define it run one way: a
    file does not include a header whose own source includes that file's own header back (the
    names others know an object by are views of it, and the object never includes them). A
    source's own header is the tree header it includes first; a header's own header is itself.
    The screens' files and platform/ui's fill each other's panels and hooks, so the rule is not
    theirs.

Usage: check_layers.py [source root]   (default: the folder above this script)
"""

import re
import sys
from pathlib import Path

LAYERS = ["platform", "services", "link", "instruments", "screens", "app"]
# Not checked themselves, and above every layer: production code never includes them.
EXEMPT = ["tests", "bench", "fuzz"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"}
HEADER_SUFFIXES = {".h", ".hpp"}
# The folders whose headers and sources include each other one way only.
ONE_WAY_FOLDERS = ["link"]

CXX_HEADERS = """
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
list locale map memory memory_resource mutex new numbers numeric optional ostream queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream
stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split()
C_HEADERS = """
assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h
math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h
stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h
""".split()
STANDARD_HEADERS = frozenset(CXX_HEADERS + C_HEADERS)

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)


def rank(relative):
    """The layer of a path inside the tree: its index in LAYERS, above them for the exempt
    folders, None for anything else (resources, tools)."""
    top = relative.parts[0] if len(relative.parts) > 1 else ""
    if top in LAYERS:
        return LAYERS.index(top)
    if top in EXEMPT:
        return len(LAYERS)
    return None


def includes(path):
    """(line, is_quoted, name) for each include of a file, block comments left out."""
    text = path.read_text(encoding="utf-8", errors="replace")
    # Keep the line count of what a comment removes, so that line numbers stay true.
    text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    for m in INCLUDE.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1) == '"', m.group(2).strip()


def resolve(root, including, name):
    """The tree's own file a quoted include names (beside the includer first, then from the
    root, as the compiler looks), or None when it names something outside the tree."""
    for base in (including.parent, root):
        candidate = (base / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(root):
            return candidate
    return None


def own_header(path, inner):
    """The header a file belongs to: a header itself, a source the tree header it includes
    first (the tree's convention), None for a source that includes none."""
    if path.suffix in HEADER_SUFFIXES:
        return path
    return inner[0][1] if inner else None


def check(root):
    """Every breach of the layering under root, as printable lines."""
    root = Path(root).resolve()
    problems = []
    # Per file: the tree's headers it includes and the outside headers it includes itself.
    graph = {}

    def scan(path):
        if path in graph:
            return graph[path]
        inner, outer = [], []
        graph[path] = (inner, outer)
        for line, quoted, name in includes(path):
            target = resolve(root, path, name) if quoted else None
            if target is not None:
                inner.append((line, target))
                scan(target)
            else:
                outer.append((line, name))
        return graph[path]

    files = sorted(p for top in LAYERS for p in (root / top).rglob("*")
                   if p.is_file() and p.suffix in SOURCE_SUFFIXES)
    # Each header's own sources: the files of the layers that take it as their own.
    sources_of = {}
    for path in files:
        if path.suffix not in HEADER_SUFFIXES:
            header = own_header(path, scan(path)[0])
            if header is not None:
                sources_of.setdefault(header, []).append(path)
    for path in files:
        relative = path.relative_to(root)
        layer = rank(relative)
        inner, outer = scan(path)
        direct = []
        for line, target in inner:
            target_layer = rank(target.relative_to(root))
            if target_layer is not None and target_layer > layer:
                direct.append((line, f"includes {target.relative_to(root)}, "
                                     f"a layer above {LAYERS[layer]}/"))
        if layer > 0:
            direct += [(line, f"includes <{name}>, which only platform/ may include")
                       for line, name in outer if name not in STANDARD_HEADERS]
        mine = own_header(path, inner) if relative.parts[0] in ONE_WAY_FOLDERS else None
        for line, target in inner:
            if mine is None or target == mine:
                continue
            for source in sources_of.get(target, []):
                if any(back == mine for _, back in scan(source)[0]):
                    direct.append((line, f"includes {target.relative_to(root)}, whose source "
                                         f"{source.relative_to(root)} includes "
                                         f"{mine.relative_to(root)} back"))
        problems += [f"{relative}:{line}: {what}" for line, what in sorted(direct)]
        if layer == 0:
            continue
        # What platform headers bring in with them (a header of a layer above platform/ that
        # includes one itself is reported on its own, above).
        seen, stack = {path}, [(t, [t]) for _, t in inner]
        while stack:
            header, chain = stack.pop()
            if header in seen:
                continue
            seen.add(header)
            deeper, header_outer = scan(header)
            if rank(header.relative_to(root)) != 0:
                stack.extend((t, chain + [t]) for _, t in deeper)
                continue
            for line, name in header_outer:
                if name not in STANDARD_HEADERS:
                    via = " -> ".join(str(h.relative_to(root)) for h in chain)
                    problems.append(f"{relative}: reaches <{name}> through {via}:{line}, "
                                    f"which only platform/ may include")
            stack.extend((t, chain + [t]) for _, t in deeper)
    return problems


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} breach(es) of the layering "
              f"({' < '.join(LAYERS)}; only platform/ includes headers outside the standard "
              f"library)")
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
