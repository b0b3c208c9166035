#!/usr/bin/env python3
"""Prints gcovr's summary (--json-summary) per folder of the product code and
in all, each row with the number of source files it counts.
   coverage_areas.py SUMMARY_JSON"""
import json
import sys

# A file counts in the first folder its path (from the source root) starts
# with: the check library, its host layer and the guard, then the tools'
# shared code, their host layer and the tools themselves.
FOLDERS = ["lib/", "host/library/", "guard/", "common/", "host/tools/",
           "hdrgen/", "davod/", "blkcheck/"]
KINDS = ("line", "function", "branch")


def figure(covered, total):
    percent = 100.0 * covered / total if total else 100.0
    return f"{percent:5.1f} % of {total:5d}"


def row(name, files, sums):
    cells = "   ".join(figure(sums[k + "_covered"], sums[k + "_total"]) for k in KINDS)
    return f"  {name:<14} {files:5d}   {cells}"


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        summary = json.load(f)
    groups = {folder: [] for folder in FOLDERS}
    groups["elsewhere"] = []
    for entry in summary["files"]:
        name = entry["filename"]
        groups[next((d for d in FOLDERS if name.startswith(d)), "elsewhere")].append(entry)
    head = "   ".join(f"{name:<14}" for name in ("lines", "functions", "branches"))
    print(f"  {'folder':<14} {'files':>5}   {head}")
    keys = [k + end for k in KINDS for end in ("_covered", "_total")]
    for folder, files in groups.items():
        if files:
            print(row(folder, len(files), {key: sum(e[key] for e in files) for key in keys}))
    print(row("all of these", len(summary["files"]), summary))


if __name__ == "__main__":
    main()
