#!/bin/sh
# Regenerates the passport data-page fixtures of the text recognition tests (ImageMagick).
# Specimen values of the ICAO Utopia passport; no real person's data.
set -eu
cd "$(dirname "$0")"

page() {  # OUT LINE1 LINE2
  convert -size 1000x700 xc:white -fill '#d8d8d8' -draw 'rectangle 40 110 280 420' \
    -fill black -font DejaVu-Sans-Bold -pointsize 40 -annotate +340+80 'UTOPIA' \
    -font DejaVu-Sans -pointsize 20 \
    -annotate +340+130 'Passport / Passeport' \
    -annotate +340+180 'Surname: ERIKSSON' \
    -annotate +340+220 'Given names: ANNA MARIA' \
    -annotate +340+260 'Nationality: UTOPIAN' \
    -annotate +340+300 'Date of birth: 12 AUG 1974' \
    -annotate +340+340 'Date of expiry: 15 APR 2012' \
    -font DejaVu-Sans-Mono -pointsize 34 \
    -annotate +40+570 "$2" -annotate +40+630 "$3" \
    -strip -depth 8 -type TrueColor "PNG24:$1"
}

TD3_1='P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<'
TD3_2='L898902C36UTO7408122F1204159ZE184226B<<<<<10'
TD2_1='I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<'
TD2_2='D231458907UTO7408122F1204159<<<<<<<6'

page passport-td3.png "$TD3_1" "$TD3_2"
page passport-td2.png "$TD2_1" "$TD2_2"
convert passport-td3.png -quality 85 passport-td3.jpg
convert passport-td2.png -quality 85 passport-td2.jpg
# Stored turned a quarter left with EXIF orientation 6 (show turned right), as phones save photos.
convert passport-td3.png -rotate -90 -quality 85 -strip turned.jpg
python3 - <<'PY'
import struct
data = open("turned.jpg", "rb").read()
tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1) \
    + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack("<I", 0)
body = b"Exif\x00\x00" + tiff
app1 = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
open("passport-td3-exif6.jpg", "wb").write(data[:2] + app1 + data[2:])
PY
rm turned.jpg
