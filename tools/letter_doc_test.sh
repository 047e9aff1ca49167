#!/usr/bin/env bash
# A saved letter opened by a real word processor: the Vietnamese employment letter, saved as the
# `.doc` the letters tool writes (the core's HTML document, UTF-8), is converted by LibreOffice to
# plain text and to .docx. The text must keep the motto, the title and the typed values with
# their diacritics, with "&" and "<" restored from the markup; the .docx must keep the tables.
# Skipped when soffice is missing.
# usage: tools/letter_doc_test.sh KORVANE_TOOL
set -u
tool="${1:?usage: tools/letter_doc_test.sh KORVANE_TOOL}"
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v soffice >/dev/null 2>&1; then
  echo "letter doc: soffice not found, skipped"
  exit 0
fi
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
company='Công ty TNHH Đi & Về <Sài Gòn>'
values='{"company_name":"Công ty TNHH Đi & Về <Sài Gòn>","employee_name":"NGUYỄN VĂN AN",
  "position":"Kỹ sư phần mềm","destination":"Nhật Bản","travel_from":"2027-01-10",
  "travel_to":"2027-01-20","salary":"25.000.000 VND/tháng","passport_no":"C1234567"}'
echo "$values" | "$tool" letter --template employment_leave --lang vi --html >"$dir/letter.doc" ||
  fail "korvane-tool letter --html"

# A private profile: no first-start wizard, no clash with a running LibreOffice.
office=(soffice --headless --norestore "-env:UserInstallation=file://$dir/profile")
"${office[@]}" --convert-to 'txt:Text (encoded):UTF8' --outdir "$dir" "$dir/letter.doc" \
  >"$dir/txt.log" 2>&1 || fail "conversion to text: $(cat "$dir/txt.log")"
# Opened as a user's double-click would (type detection finds the HTML), so the Word export filter
# is named: the bare extension finds none for a web document.
"${office[@]}" --convert-to 'docx:MS Word 2007 XML' --outdir "$dir" "$dir/letter.doc" >"$dir/docx.log" 2>&1 ||
  fail "conversion to docx: $(cat "$dir/docx.log")"
[ -s "$dir/letter.txt" ] || fail "no text written: $(cat "$dir/txt.log")"
[ -s "$dir/letter.docx" ] || fail "no docx written: $(cat "$dir/docx.log")"

for expected in "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM" "Độc lập – Tự do – Hạnh phúc" \
  "GIẤY XÁC NHẬN CÔNG VIỆC VÀ NGHỈ PHÉP" "$company xác nhận:" "NGUYỄN VĂN AN" \
  "Kỹ sư phần mềm" "25.000.000 VND/tháng" "từ ngày 10/01/2027 đến ngày 20/01/2027" \
  "(Ký, ghi rõ họ tên và đóng dấu)"; do
  grep -qF -- "$expected" "$dir/letter.txt" || fail "the text lacks \"$expected\": $(head -c 600 "$dir/letter.txt")"
done
grep -qF "&lt;" "$dir/letter.txt" && fail "markup escapes left in the text"

document="$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode())' "$dir/letter.docx")" ||
  fail "the docx is not a readable package"
tables="$(grep -o "<w:tbl>" <<<"$document" | wc -l)"
[ "$tables" -ge 2 ] || fail "the docx keeps $tables of the 2 tables"
grep -qF "Công ty TNHH Đi &amp; Về &lt;Sài Gòn&gt;" <<<"$document" || fail "the docx lacks the company name"
echo "ok"
