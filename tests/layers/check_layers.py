#!/usr/bin/env python3
"""Fails when a source file includes from a folder above its own.

Usage: check_layers.py SRC_FOLDER QT_WIDGETS_INCLUDE_FOLDER

The folders of src/ are ranked below; a file may include from its own folder and from
folders of a lower rank only. Folders of one rank are peers and never include each other.
core and storage also never include a Qt Widgets header.
"""
import os
import re
import sys

# Highest first. Each entry is one rank: a folder, or peers that know nothing of each other.
RANKS = [
    ["app"],
    ["cli", "updater"],
    ["ui/startup"],
    ["ui/mainwindow"],
    ["ui/reports"],
    ["ui/records"],
    ["ui/decisions"],
    ["ui/controls"],
    ["ui/kit"],
    ["core/startup"],
    # The reports fill workbooks (sheets) with the decisions' facts (documents).
    ["core/reports"],
    ["core/documents", "core/sheets", "core/backup", "core/net"],
    ["core/decisions"],
    ["core/records"],
    ["core/services"],
    ["storage"],
    ["platform"],
]
HEADLESS = ("core/", "storage/")

RANK_OF = {folder: len(RANKS) - i for i, rank in enumerate(RANKS) for folder in rank}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(path):
    """The ranked folder a path under src/ belongs to, or None."""
    for folder in sorted(RANK_OF, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def main():
    src, widgets = sys.argv[1], sys.argv[2]
    widget_headers = set(os.listdir(widgets)) if os.path.isdir(widgets) else set()
    if not widget_headers:
        print(f"no Qt Widgets headers in {widgets}")
        return 2
    problems = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            own = folder_of(path)
            if own is None:
                problems.append(f"{path}: lies in no known layer folder")
                continue
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read()
            for quote, target in INCLUDE.findall(text):
                if quote == "<":
                    base = target.split("/")[-1]
                    if own.startswith(HEADLESS) and (target.startswith("QtWidgets/") or base in widget_headers):
                        problems.append(f"{path}: includes the Qt Widgets header <{target}>")
                    continue
                if "/" not in target:
                    continue  # beside the file, in its own folder
                other = folder_of(target)
                if other is None:
                    problems.append(f'{path}: includes "{target}" from no known layer folder')
                elif other != own and RANK_OF[other] >= RANK_OF[own]:
                    problems.append(f'{path} ({own}) includes "{target}" ({other}), which is not below it')
    for problem in problems:
        print(problem)
    print(f"{len(problems)} layer problem(s)" if problems else "every include points down")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
