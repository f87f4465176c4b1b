#!/usr/bin/env python3
"""Fails when a quoted #include reaches upward across the source tree's layers.

Usage: python3 scripts/check_includes.py [ROOT]

ROOT is the source root (default: the folder above scripts/). Every top-level folder named in
ALLOWED is a layer; a source file's layer is the first folder of its path from ROOT. Sources
include project headers by their path from the source root ("core/Paths.h"), so the first
folder of a quoted include names the layer it reaches into. A quoted include that does not
start with a layer folder ("Foo.h", "support/X.h") is found beside the including file and so
stays in that file's layer.

The build only lets a library see the layers it links, but a header that happens to be reachable
through a linked library still compiles; this check catches such edges before they set.

Besides the layer table:
  * a ".." component or an absolute path is always refused: it hides which layer it reaches;
  * pages: the files directly in pages/ are the shared page kit. A page family
    (pages/<family>/...) may include the kit and its own family, never another family; the kit
    may include no family at all;
  * platform backends: a file whose folder path below platform/ names a backend (BACKENDS) in
    its first or second folder (platform/<backend>/... is the backend's shared support,
    platform/<kind>/<backend>/... its implementation of that kind) belongs to that backend.
    It may include anything in platform/ except a folder of another backend at either of those
    places. So platform/wave/alsa/ may include platform/wave/*.h, platform/mixer/alsa/ and
    platform/alsa/, but not platform/wave/virtual/ nor platform/virtual/.

Angle-bracket includes are system or library headers and are not checked. Preprocessor
conditions and block comments are not interpreted: an #include line inside "#if 0" or a
/* ... */ block is still checked, so dead includes get removed rather than hidden.

Prints one line per violation and exits 1; prints nothing and exits 0 when the tree is clean;
exits 2 on a usage error.
"""

import argparse
import os
import re
import sys

# Layer -> the other layers its sources may include. Every layer may include itself.
ALLOWED = {
    "core":     [],
    "ui":       ["core"],
    "skin":     ["core", "ui"],
    "platform": ["core"],
    "effects":  ["core"],
    "mixer":    ["core", "platform"],
    "audio":    ["core", "platform", "mixer", "effects"],
    "net":      ["core"],
    "views":    ["core", "ui", "skin", "audio"],
    "media":    ["core", "ui", "skin", "platform", "views"],
    "pages":    ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media"],
    "shell":    ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media", "pages"],
    "server":   ["core", "net"],
    "keyboard": ["core"],
    "tools":    ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media"],
    "tests":    ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media", "pages", "shell", "server", "keyboard", "tools"],
    "bench":    ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media", "pages", "shell", "server", "keyboard", "tools", "tests"],
    "fuzz":     ["core", "ui", "skin", "platform", "effects", "mixer", "audio", "net", "views",
                 "media", "pages", "shell", "server", "keyboard", "tools", "tests"],
}

# Folder names below platform/ that hold one backend's code.
BACKENDS = {"alsa", "virtual", "pulse", "gstreamer"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# Bytes, not text: sources carry GBK as well as UTF-8 literals, and splitting on b"\n" alone
# keeps line numbers equal to the compiler's (str.splitlines also breaks at \f and friends).
INCLUDE_LINE = re.compile(rb'^\s*#\s*include\s*"([^"]*)"')


def split_path(path):
    return [p for p in re.split(r"[/\\]", path) if p not in ("", ".")]


def resolve(source_parts, include):
    """The include's path from ROOT as a list of folders, or None if it cannot be placed."""
    parts = split_path(include)
    if not parts:
        return None
    explicitly_relative = include.startswith("./") or include.startswith(".\\")
    if parts[0] in ALLOWED and not explicitly_relative:
        return parts
    return source_parts[:-1] + parts


def backend_of(platform_parts):
    """The backend a path below platform/ belongs to, or None; the file name itself is ignored."""
    folders = platform_parts[:-1]
    for depth in (0, 1):
        if len(folders) > depth and folders[depth] in BACKENDS:
            return folders[depth]
    return None


def check_include(source_parts, include):
    """The reason `include` is refused in the file at `source_parts`, or None when allowed."""
    layer = source_parts[0]
    if ".." in re.split(r"[/\\]", include):
        return f'"{include}" climbs out with ".."; include it by its path from the source root'
    if include.startswith(("/", "\\")) or re.match(r"^[A-Za-z]:", include):
        return f'"{include}" is an absolute path; include it by its path from the source root'
    target = resolve(source_parts, include)
    if target is None:
        return f'"{include}" names no file'
    target_layer = target[0]
    if target_layer != layer and target_layer not in ALLOWED[layer]:
        return f"layer '{layer}' may not include \"{include}\""

    if layer == "pages" and target_layer == "pages":
        own_family = source_parts[1] if len(source_parts) > 2 else None
        target_family = target[1] if len(target) > 2 else None
        if target_family is not None and target_family != own_family:
            if own_family is None:
                return (f"the shared page kit in pages/ may not include the page family "
                        f"'{target_family}' (\"{include}\")")
            return (f"page family '{own_family}' may not include the page family "
                    f"'{target_family}' (\"{include}\")")

    if layer == "platform" and target_layer == "platform":
        own_backend = backend_of(source_parts[1:])
        target_backend = backend_of(target[1:])
        if own_backend is not None and target_backend not in (None, own_backend):
            return (f"backend '{own_backend}' may not include the '{target_backend}' backend "
                    f"(\"{include}\")")
    return None


def source_files(root):
    for layer in sorted(ALLOWED):
        top = os.path.join(root, layer)
        if not os.path.isdir(top):
            continue
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = sorted(d for d in subfolders
                                   if not d.startswith(".") and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def check_tree(root):
    """Every violation under root as 'path:line: reason', in a stable order."""
    problems = []
    for path in source_files(root):
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        source_parts = relative.split("/")
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        for number, line in enumerate(lines, start=1):
            match = INCLUDE_LINE.match(line)
            if not match:
                continue
            include = match.group(1).decode("utf-8", errors="replace")
            reason = check_include(source_parts, include)
            if reason:
                problems.append(f"{relative}:{number}: {reason}")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(
        description="Fail when a quoted #include crosses a layer boundary upward.")
    parser.add_argument("root", nargs="?",
                        default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the source root (default: the folder above scripts/)")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.root):
        parser.error(f"no such folder: {args.root}")

    problems = check_tree(args.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
