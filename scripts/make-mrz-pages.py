#!/usr/bin/env python3
"""Synthetic passport data pages for measuring and testing the MRZ reader.

Each page is a TD3 data page (header, photo box, printed fields, two OCR-B zone lines) with
random but internally consistent ICAO 9303 data, then degraded the way a phone photo is:
Gaussian blur, a rotation of up to 3 degrees either way, sensor noise and JPEG quality 60.
The pages go to OUT_DIR as page-NNN.jpg and their data to OUT_DIR/truth.jsonl (one JSON object
per page: file, line1, line2, document_number, nationality, birth_date, expiry_date, surname,
given_names).

Usage: make-mrz-pages.py OUT_DIR [--count N] [--seed S] [--width PX]
Needs ImageMagick's `convert` and the OCR-B font (Debian package fonts-ocr-b).
"""
import argparse
import json
import os
import random
import subprocess
import sys

SURNAMES = ["NGUYEN", "TRAN", "LE", "PHAM", "HOANG", "HUYNH", "PHAN", "VU", "VO", "DANG",
            "BUI", "DO", "HO", "NGO", "DUONG", "LY", "TRUONG", "DINH", "LAM", "MAI",
            "TON NU", "LE THI", "CHU", "QUACH", "KIEU", "TIEU", "ONG", "SMITH", "ERIKSSON"]
GIVEN = ["VAN", "THI", "MINH", "ANH", "HOA", "LAN", "QUANG", "DUC", "THU", "HUONG", "KHANH",
         "LINH", "TUAN", "BAO", "NGOC", "HAI", "SON", "PHUONG", "TRUNG", "MAI", "CUONG",
         "GIANG", "XUAN", "YEN", "KIM", "DUY", "HIEU", "QUYNH", "ZUNG", "SEN", "ESTER"]
STATES = ["VNM", "VNM", "VNM", "VNM", "UTO", "KOR", "JPN", "AUS", "FRA", "D<<", "GBR", "USA"]

FONT_MRZ = "OCR-B-Regular"
FONT_TEXT = "DejaVu-Sans"


def check_digit(field):
    total = 0
    for i, c in enumerate(field):
        if c.isdigit():
            v = int(c)
        elif "A" <= c <= "Z":
            v = ord(c) - ord("A") + 10
        else:
            v = 0
        total += v * (7, 3, 1)[i % 3]
    return str(total % 10)


def random_date(rng, first_year, last_year):
    return rng.randint(first_year, last_year), rng.randint(1, 12), rng.randint(1, 28)


def yymmdd(date):
    y, m, d = date
    return f"{y % 100:02d}{m:02d}{d:02d}"


def iso(date):
    return f"{date[0]:04d}-{date[1]:02d}-{date[2]:02d}"


def document_number(rng):
    style = rng.random()
    if style < 0.5:  # a letter and seven digits, one filler
        return rng.choice("BCKNP") + "".join(rng.choice("0123456789") for _ in range(7)) + "<"
    if style < 0.8:  # nine digits
        return "".join(rng.choice("0123456789") for _ in range(9))
    alnum = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789"
    return "".join(rng.choice(alnum) for _ in range(9))


def personal_number(rng):
    if rng.random() < 0.5:
        return "<" * 14, "<"
    digits = "".join(rng.choice("0123456789") for _ in range(12))
    field = (digits + "<" * 14)[:14]
    return field, check_digit(field)


def make_record(rng):
    surname = rng.choice(SURNAMES)
    given = " ".join(rng.choice(GIVEN) for _ in range(rng.randint(1, 3)))
    state = rng.choice(STATES)
    nationality = state if rng.random() < 0.8 else rng.choice(STATES)
    name_field = (surname.replace(" ", "<") + "<<" + given.replace(" ", "<") + "<" * 44)[:39]
    line1 = "P<" + state + name_field
    number = document_number(rng)
    birth = random_date(rng, 1940, 2020)
    expiry = random_date(rng, 2024, 2036)
    sex = rng.choice("MMFF<")
    personal, personal_check = personal_number(rng)
    upper = (number + check_digit(number) + nationality + yymmdd(birth) + check_digit(yymmdd(birth))
             + sex + yymmdd(expiry) + check_digit(yymmdd(expiry)) + personal + personal_check)
    composite = upper[0:10] + upper[13:20] + upper[21:43]
    line2 = upper + check_digit(composite)
    assert len(line1) == 44 and len(line2) == 44
    return {
        "line1": line1,
        "line2": line2,
        "document_number": number.replace("<", ""),
        "nationality": nationality.replace("<", ""),
        "birth_date": iso(birth),
        "expiry_date": iso(expiry),
        "surname": surname,
        "given_names": given,
        "sex": sex,
    }


def draw_page(record, path, rng, width):
    scale = width / 1250.0  # 125 mm wide page at 10 px per mm
    height = round(880 * scale)

    def s(v):
        return round(v * scale)

    def text(x, y, size, words, font=FONT_TEXT):
        return ["-font", font, "-pointsize", str(s(size)), "-annotate", f"+{s(x)}+{s(y)}", words]

    paper = rng.choice(["#f4f1e8", "#eef2ef", "#f6efe9", "#ffffff"])
    cmd = ["convert", "-size", f"{width}x{height}", f"xc:{paper}", "-fill", "#1d2a44"]
    cmd += text(40, 60, 26, "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM")
    cmd += text(40, 95, 22, "HỘ CHIẾU / PASSPORT")
    cmd += ["-fill", "#c9c9c9", "-draw", f"rectangle {s(40)},{s(130)} {s(330)},{s(520)}",
            "-fill", "#1d2a44"]
    rows = [
        ("Họ / Surname", record["surname"]),
        ("Chữ đệm và tên / Given names", record["given_names"]),
        ("Quốc tịch / Nationality", record["nationality"]),
        ("Ngày sinh / Date of birth", record["birth_date"]),
        ("Giới tính / Sex", record["sex"].replace("<", "X")),
        ("Số hộ chiếu / Passport No.", record["document_number"]),
        ("Có giá trị đến / Date of expiry", record["expiry_date"]),
    ]
    for i, (label, value) in enumerate(rows):
        y = 150 + i * 55
        cmd += text(370, y, 14, label)
        cmd += text(370, y + 26, 20, value)
    # The zone: 10 characters per inch, lines 4 mm apart, as on a real page.
    cmd += text(55, 770, 34, record["line1"], FONT_MRZ)
    cmd += text(55, 820, 34, record["line2"], FONT_MRZ)
    angle = rng.uniform(-3, 3)
    blur = rng.uniform(0.6, 1.4) * scale
    noise = rng.uniform(0.6, 1.2)
    cmd += ["-background", paper, "-rotate", f"{angle:.2f}",
            "-blur", f"0x{blur:.2f}",
            "-attenuate", f"{noise:.2f}", "+noise", "Gaussian",
            "-quality", "60", "-sampling-factor", "4:2:0", "-strip", path]
    subprocess.run(cmd, check=True)
    return {"angle": round(angle, 2), "blur": round(blur, 2), "noise": round(noise, 2)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=9303)
    parser.add_argument("--width", type=int, default=1500)
    args = parser.parse_args()
    if args.count < 1 or args.width < 400:
        sys.exit("make-mrz-pages: --count must be at least 1 and --width at least 400")
    os.makedirs(args.out_dir, exist_ok=True)
    rng = random.Random(args.seed)
    with open(os.path.join(args.out_dir, "truth.jsonl"), "w", encoding="utf-8") as truth:
        for n in range(1, args.count + 1):
            record = make_record(rng)
            name = f"page-{n:03d}.jpg"
            record["degradation"] = draw_page(record, os.path.join(args.out_dir, name), rng,
                                              args.width)
            record["file"] = name
            truth.write(json.dumps(record, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
