#!/usr/bin/env python3
"""Writes the fixtures of the documents tab's end-to-end test: passport.png (the ICAO specimen's
machine-readable zone under a few printed lines), insurance.pdf, whose page holds its words as
text, and hotel-scan.pdf, whose page is only a picture of words (a scan), so its text must come
from recognition. hotel.txt is written by hand. Pictures are made with ImageMagick (`convert`)."""
import subprocess
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def write_pdf(path: Path, objects: list[bytes]) -> None:
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))


def stream(data: bytes, extra: bytes = b"") -> bytes:
    return b"<< /Length %d %s>>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def text_pdf() -> None:
    lines = [
        "TRAVEL INSURANCE CERTIFICATE",
        "Insured person: ANNA MARIA ERIKSSON",
        "Period of cover: 2027-03-01 to 2027-03-31",
        "Sum insured: EUR 30.000",
    ]
    ops = "BT /F1 14 Tf 60 760 Td 20 TL " + " ".join(f"({line}) Tj T*" for line in lines) + " ET"
    write_pdf(HERE / "insurance.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        stream(ops.encode("ascii")),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])


def scan_pdf() -> None:
    width, height = 600, 300
    gray = subprocess.run(
        ["convert", "-size", f"{width}x{height}", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "30",
         "-fill", "black", "-annotate", "+30+70", "HOTEL RESERVATION",
         "-annotate", "+30+150", "Check-in: 2027-03-10", "-annotate", "+30+220", "Check-out: 2027-03-15",
         "-depth", "8", "gray:-"],
        check=True, capture_output=True).stdout
    assert len(gray) == width * height
    image = stream(zlib.compress(gray), b"/Type /XObject /Subtype /Image /Width %d /Height %d"
                   b" /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode " % (width, height))
    write_pdf(HERE / "hotel-scan.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 300] /Contents 4 0 R"
        b" /Resources << /XObject << /Im1 5 0 R >> >> >>",
        stream(b"q 600 0 0 300 0 0 cm /Im1 Do Q"),
        image,
    ])


def passport_png() -> None:
    subprocess.run(
        ["convert", "-size", "1000x640", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "30", "-fill", "black",
         "-annotate", "+60+80", "PASSPORT  UTOPIA", "-pointsize", "22",
         "-annotate", "+60+140", "Surname: ERIKSSON", "-annotate", "+60+180", "Given names: ANNA MARIA",
         "-annotate", "+60+220", "Passport No: L898902C3", "-font", "DejaVu-Sans-Mono", "-pointsize", "26",
         "-annotate", "+40+540", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
         "-annotate", "+40+590", "L898902C36UTO7408122F1204159ZE184226B<<<<<10",
         "-type", "Grayscale", "-depth", "8", "-strip", str(HERE / "passport.png")],
        check=True)


if __name__ == "__main__":
    passport_png()
    text_pdf()
    scan_pdf()
