#!/usr/bin/python3
"""Builds the wallet card's fonts into shell/static/fonts/ and their stylesheet card-fonts.css.

The card prints phrases in 33 languages and must look the same on every machine, so it carries
its own faces, taken from Debian's Noto packages (fonts-noto-core, fonts-noto-cjk) and converted
to WOFF2 with fontTools (fonttools, python3-brotli):
  - Noto Sans cut down to Latin (with Vietnamese), Greek and Cyrillic;
  - the script faces (Arabic, Devanagari, Sinhala, Thai, Lao, Khmer, Myanmar, Georgian) whole;
  - the JP, KR, SC, TC and HK faces of Noto Sans CJK cut down to the characters of the phrase
    table, so each CJK language keeps its own glyph forms at a few kilobytes a face.
Run it again after changing data/phrases.json; its outputs are committed, so the build never
needs it. scripts/check-card-fonts.py proves that every phrase is covered.
"""
import json
import pathlib
import subprocess
import sys

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "shell" / "static" / "fonts"
CSS = ROOT / "shell" / "static" / "card-fonts.css"
NOTO = pathlib.Path("/usr/share/fonts/truetype/noto")
NOTO_CJK = pathlib.Path("/usr/share/fonts/opentype/noto")
COPYRIGHTS = [pathlib.Path("/usr/share/doc/fonts-noto-core/copyright"),
              pathlib.Path("/usr/share/doc/fonts-noto-cjk/copyright")]
WEIGHTS = {"Regular": 400, "Bold": 700}

# Latin (with Vietnamese in Latin Extended Additional), Greek and Cyrillic, with their
# punctuation, spacing modifiers (Uzbek ‘) and combining marks.
LGC_RANGE = ("U+0000-024F, U+0250-02FF, U+0300-036F, U+0370-03FF, U+0400-052F, U+1E00-1EFF, "
             "U+1F00-1FFF, U+2000-206F, U+20A0-20CF, U+2100-215F, U+2190-21FF")

# Script faces used whole: (file stem, unicode-range the face serves on the card).
SCRIPT_FACES = [
    ("NotoSansArabic", "U+0600-06FF, U+0750-077F, U+08A0-08FF, U+FB50-FDFF, U+FE70-FEFF"),
    ("NotoSansDevanagari", "U+0900-097F, U+1CD0-1CFF, U+A8E0-A8FF"),
    ("NotoSansSinhala", "U+0D80-0DFF, U+111E0-111FF"),
    ("NotoSansThai", "U+0E00-0E7F"),
    ("NotoSansLao", "U+0E80-0EFF"),
    ("NotoSansKhmer", "U+1780-17FF, U+19E0-19FF"),
    ("NotoSansMyanmar", "U+1000-109F, U+A9E0-A9FF, U+AA60-AA7F"),
    ("NotoSansGeorgian", "U+10A0-10FF, U+1C90-1CBF, U+2D00-2D2F"),
]

# CJK faces: (suffix, index in the Noto Sans CJK collection, language tags it serves).
CJK_FACES = [("JP", 0, ["ja"]), ("KR", 1, ["ko"]), ("SC", 2, ["zh-Hans"]),
             ("TC", 3, ["zh-Hant"]), ("HK", 4, ["yue"])]
CJK_CODES = [code for _, _, codes in CJK_FACES for code in codes]
# Punctuation a typed CJK line commonly needs besides the phrases' own characters.
CJK_EXTRA = "，。、：；！？（）「」『』・／　－〜…"
SYSTEM_CJK = {
    "JP": '"Noto Sans CJK JP", "Hiragino Sans", "Yu Gothic", "Meiryo"',
    "KR": '"Noto Sans CJK KR", "Apple SD Gothic Neo", "Malgun Gothic"',
    "SC": '"Noto Sans CJK SC", "PingFang SC", "Microsoft YaHei"',
    "TC": '"Noto Sans CJK TC", "PingFang TC", "Microsoft JhengHei"',
    "HK": '"Noto Sans CJK HK", "PingFang HK", "Microsoft JhengHei"',
}


def pyftsubset(source, target, *options):
    subprocess.run(["pyftsubset", str(source), f"--output-file={target}", "--flavor=woff2",
                    "--layout-features=*", "--no-hinting", "--desubroutinize", *options],
                   check=True)


def cjk_text(phrases):
    chars = set(CJK_EXTRA)
    for language in phrases["languages"]:
        if language["code"] in CJK_CODES:
            for text in language["strings"].values():
                chars.update(ch for ch in text if ord(ch) >= 0x2E80)
    return "".join(sorted(chars))


def face_rule(family, file, weight, unicode_range=None):
    lines = ["@font-face {", f'  font-family: "{family}";',
             f'  src: url("fonts/{file}") format("woff2");', f"  font-weight: {weight};",
             "  font-display: block;"]
    if unicode_range:
        lines.append(f"  unicode-range: {unicode_range};")
    return "\n".join(lines + ["}"])


def ofl_text():
    """The OFL 1.1 text as Debian ships it: the stand-alone licence stanza of the package's
    copyright file (its "License: OFL-1.1" line followed by indented text)."""
    lines = COPYRIGHTS[0].read_text(encoding="utf-8").splitlines()
    start = next(i for i, line in enumerate(lines[:-1])
                 if line == "License: OFL-1.1" and lines[i + 1].startswith(" "))
    body = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    return "\n".join(body).strip() + "\n"


def write_licence():
    notice = ("Noto Sans, Noto Sans Arabic, Devanagari, Sinhala, Thai, Lao, Khmer, Myanmar and\n"
              "Georgian: Copyright 2010, 2012-2020 Google Inc.; 2015-2020 Google LLC.\n"
              "Noto Sans CJK (JP, KR, SC, TC, HK): Copyright 2014-2021 Adobe\n"
              "(http://www.adobe.com/), with Reserved Font Name 'Source'.\n"
              "The card's files (KorvaneCard-*.woff2) are subsets converted to WOFF2 from\n"
              "Debian's fonts-noto-core and fonts-noto-cjk by scripts/build-card-fonts.py.\n\n"
              "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n\n")
    (OUT / "NotoSans.OFL.txt").write_text(notice + ofl_text(), encoding="utf-8")


def main():
    phrases = json.loads((ROOT / "data" / "phrases.json").read_text(encoding="utf-8"))
    OUT.mkdir(parents=True, exist_ok=True)
    rules = []
    for weight_name, weight in WEIGHTS.items():
        file = f"KorvaneCard-Latin-{weight_name}.woff2"
        pyftsubset(NOTO / f"NotoSans-{weight_name}.ttf", OUT / file,
                   "--unicodes=" + LGC_RANGE.replace(" ", "").replace("U+", ""))
        rules.append(face_rule("Korvane Card", file, weight, LGC_RANGE))
        for stem, unicode_range in SCRIPT_FACES:
            file = f"KorvaneCard-{stem.removeprefix('NotoSans')}-{weight_name}.woff2"
            pyftsubset(NOTO / f"{stem}-{weight_name}.ttf", OUT / file, "--unicodes=*",
                       "--glyphs=*")
            rules.append(face_rule("Korvane Card", file, weight, unicode_range))
        text = cjk_text(phrases)
        for suffix, index, _ in CJK_FACES:
            file = f"KorvaneCard-CJK{suffix}-{weight_name}.woff2"
            pyftsubset(NOTO_CJK / f"NotoSansCJK-{weight_name}.ttc", OUT / file,
                       f"--font-number={index}", f"--text={text}")
            rules.append(face_rule(f"Korvane Card {suffix}", file, weight))
    write_licence()
    header = ("/* Generated by scripts/build-card-fonts.py: the wallet card's faces (Noto, SIL OFL 1.1,\n"
              "   see fonts/NotoSans.OFL.txt). Loaded by the card dialog only; served as it is, beside\n"
              "   app.css, so the fonts' addresses stay relative to the page. Each CJK language picks its\n"
              "   own face by lang, then the system's CJK fonts for characters beyond the subset. */\n")
    lang_rules = []
    for suffix, _, codes in CJK_FACES:
        selector = ", ".join(f".wallet-card :lang({code})" for code in codes)
        lang_rules.append(f'{selector} {{\n  font-family: "Korvane Card", "Korvane Card {suffix}", '
                          f"{SYSTEM_CJK[suffix]}, sans-serif;\n}}")
    CSS.write_text(header + "\n".join(rules + lang_rules) + "\n", encoding="utf-8")
    for path in sorted(OUT.glob("KorvaneCard-*.woff2")):
        print(f"{path.stat().st_size:>9}  {path.name}")


if __name__ == "__main__":
    sys.exit(main())
