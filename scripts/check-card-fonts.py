#!/usr/bin/python3
"""Checks that the wallet card's own fonts draw every character of the phrase table.

For each language the card's font stack is followed as a browser does: the first face whose
unicode-range holds the character serves it, so that face's cmap must hold it too, in both
weights. A character no face of the stack claims would fall back to whatever the system has,
which is exactly what the card must not depend on. Reads shell/static/card-fonts.css (written by
scripts/build-card-fonts.py) and data/phrases.json; exits 1 listing the gaps. Run by CTest.
"""
import json
import pathlib
import re
import sys

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
STATIC = ROOT / "shell" / "static"
CJK_FAMILY = {"ja": "Korvane Card JP", "ko": "Korvane Card KR", "zh-Hans": "Korvane Card SC",
              "zh-Hant": "Korvane Card TC", "yue": "Korvane Card HK"}
# Marks the card itself prints between the phrases and values.
CARD_MARKS = "·—/:()+-., "


def parse_ranges(text):
    ranges = []
    for part in text.split(","):
        bounds = part.strip().removeprefix("U+").split("-")
        ranges.append((int(bounds[0], 16), int(bounds[-1], 16)))
    return ranges


def read_faces():
    css = (STATIC / "card-fonts.css").read_text(encoding="utf-8")
    faces = []
    for block in re.findall(r"@font-face\s*{([^}]*)}", css):
        family = re.search(r'font-family:\s*"([^"]+)"', block).group(1)
        src = re.search(r'url\("([^"]+)"\)', block).group(1)
        weight = int(re.search(r"font-weight:\s*(\d+)", block).group(1))
        unicode_range = re.search(r"unicode-range:\s*([^;]+);", block)
        ranges = parse_ranges(unicode_range.group(1)) if unicode_range else [(0, 0x10FFFF)]
        cmap = TTFont(STATIC / src).getBestCmap()
        faces.append({"family": family, "src": src, "weight": weight, "ranges": ranges,
                      "cmap": cmap})
    return faces


def serving_face(faces, stack, weight, char):
    for family in stack:
        for face in faces:
            if face["family"] != family or face["weight"] != weight:
                continue
            if any(low <= ord(char) <= high for low, high in face["ranges"]):
                return face
    return None


def main():
    faces = read_faces()
    phrases = json.loads((ROOT / "data" / "phrases.json").read_text(encoding="utf-8"))
    texts = [("vi", text) for text in phrases["vietnamese"].values()] + [("vi", CARD_MARKS)]
    for language in phrases["languages"]:
        texts += [(language["code"], text) for text in language["strings"].values()]
    gaps = set()
    for code, text in texts:
        stack = ["Korvane Card"] + ([CJK_FAMILY[code]] if code in CJK_FAMILY else [])
        for char in text:
            for weight in (400, 700):
                face = serving_face(faces, stack, weight, char)
                if face is None:
                    gaps.add(f"{code} U+{ord(char):04X} {char!r} (weight {weight}): no face claims it")
                elif ord(char) not in face["cmap"]:
                    gaps.add(f"{code} U+{ord(char):04X} {char!r}: missing from {face['src']}")
    for gap in sorted(gaps):
        print(gap, file=sys.stderr)
    if gaps:
        return 1
    print(f"card fonts: {len(texts)} texts covered by {len(faces)} faces")
    return 0


if __name__ == "__main__":
    sys.exit(main())
