#!/usr/bin/env python3
"""Read rate of passport zones on pages from make-mrz-pages.py, through `korvane-tool ocr`.

For every page: is the zone in the fields valid with the right document number, nationality and
dates, and are the names exact. Counted with the repair pass (the product as it is) and without
it (the same run with the repaired lines taken out of the text and the zone read again with
`korvane-tool mrz`).

Usage: measure-mrz-pages.py PAGES_DIR [--tool build/korvane-tool] [--now 2026-12-17]
"""
import argparse
import json
import os
import re
import subprocess
import sys

ZONE_LINE = re.compile(r"^[A-Z0-9<]{44}$")


def matches(mrz, truth):
    if not mrz or not mrz.get("valid"):
        return False, False
    data = (mrz["document_number"] == truth["document_number"]
            and mrz["nationality"] == truth["nationality"]
            and mrz["birth_date"] == truth["birth_date"]
            and mrz["expiry_date"] == truth["expiry_date"])
    names = mrz["surname"] == truth["surname"] and mrz["given_names"] == truth["given_names"]
    return data, data and names


def zone_of(tool, text, now):
    run = subprocess.run([tool, "mrz", "--now", now], input=text, capture_output=True, text=True)
    return json.loads(run.stdout) if run.returncode == 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pages_dir")
    parser.add_argument("--tool", default="build/korvane-tool")
    parser.add_argument("--now", default="2026-12-17")
    parser.add_argument("--details", help="write each page's outcome here (JSON lines)")
    args = parser.parse_args()
    with open(os.path.join(args.pages_dir, "truth.jsonl"), encoding="utf-8") as f:
        truths = [json.loads(line) for line in f]
    files = [os.path.join(args.pages_dir, t["file"]) for t in truths]
    run = subprocess.run([args.tool, "ocr", "--now", args.now] + files, capture_output=True,
                         text=True, check=True)
    results = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
    if len(results) != len(truths):
        sys.exit(f"expected {len(truths)} results, got {len(results)}")
    counts = {"with": [0, 0], "without": [0, 0]}
    repaired = wrong_valid = 0
    details = open(args.details, "w", encoding="utf-8") if args.details else None
    for truth, result in zip(truths, results):
        text = result["text"]
        lines = text.split("\n")
        was_repaired = result.get("mrz_repaired", len(lines) > 2 and bool(
            ZONE_LINE.match(lines[0]) and ZONE_LINE.match(lines[1])))
        repaired += was_repaired
        with_pass = (result["fields"] or {}).get("mrz")
        without_pass = zone_of(args.tool, "\n".join(lines[2:]), args.now) if was_repaired \
            else with_pass
        for key, mrz in (("with", with_pass), ("without", without_pass)):
            data, names = matches(mrz, truth)
            counts[key][0] += data
            counts[key][1] += names
        if details:
            details.write(json.dumps({"file": truth["file"], "retry": result["mrz_retry"],
                                      "repaired": was_repaired, "with": matches(with_pass, truth),
                                      "without": matches(without_pass, truth),
                                      "truth": [truth["line1"], truth["line2"]],
                                      "text": text}) + "\n")
        if with_pass and with_pass.get("valid") and not matches(with_pass, truth)[0]:
            wrong_valid += 1
            print("valid but wrong:", truth["file"], file=sys.stderr)
    n = len(truths)
    for key in ("without", "with"):
        data, names = counts[key]
        print(f"{key:>7} the repair pass: number, nationality and dates right {data}/{n} "
              f"({100 * data / n:.0f} %), names exact too {names}/{n} ({100 * names / n:.0f} %)")
    print(f"repair pass used on {repaired}/{n} pages; valid zone with a wrong value: {wrong_valid}")


if __name__ == "__main__":
    main()
