#!/usr/bin/env bash
# korvane-tool: help, version, and usage errors with exit 2.
set -u
tool="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
"$tool" --help | grep -q "usage: korvane-tool" || fail "--help"
"$tool" version | grep -q '"version"' || fail "version"
"$tool" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no command must exit 2"
"$tool" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown command must exit 2"
"$tool" version extra >/dev/null 2>&1; [ $? -eq 2 ] || fail "extra argument must exit 2"
# validate: exact issue lines, exit 1 when any document fails, 0 when all pass, 2 without a path.
src="$(cd "$(dirname "$0")/.." && pwd)"
abs_tool="$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")"
out="$(cd "$src/rules" && "$abs_tool" validate testdata 2>/dev/null)"; rc=$?
[ $rc -eq 1 ] || fail "validate must exit 1 when a document fails (got $rc)"
[ "$out" = "$(cat "$src/rules/testdata/validate_expected.txt")" ] || fail "validate output differs: $out"
"$tool" validate "$src/rules/testdata/basic.json" "$src/rules/testdata/full.json" >/dev/null 2>&1 || fail "valid documents must exit 0"
"$tool" validate "$src/data/adapters" >/dev/null 2>&1 || fail "the shipped adapters must validate"
dup="$("$tool" validate "$src/rules/testdata/basic.json" "$src/rules/testdata/basic.json" 2>/dev/null)"
echo "$dup" | grep -q "^XKV country.iso3: another document of the set is also XKV" || fail "duplicate country"
"$tool" validate "$src/rules/testdata/missing.json" >/dev/null 2>&1; [ $? -eq 1 ] || fail "missing file must exit 1"
"$tool" validate >/dev/null 2>&1; [ $? -eq 2 ] || fail "validate without a path must exit 2"
# validate --kind return-customs: "<path>: <message>" per issue, exit 1; the shipped dataset passes.
"$tool" validate --kind return-customs "$src/data/customs_vn.json" >/dev/null 2>&1 || fail "the shipped return customs must validate"
rc_out="$("$tool" validate --kind return-customs "$src/tests/data/broken_destination.json" 2>/dev/null)"; rc=$?
[ $rc -eq 1 ] && [ "$rc_out" = "customs.1.destination_country: Return rules must target VNM" ] || fail "return customs issue line (got $rc: $rc_out)"
"$tool" validate --kind nonsense x >/dev/null 2>&1; [ $? -eq 2 ] || fail "validate with an unknown kind must exit 2"
# validate --kind photo-types and photo layout: the shipped types pass, each broken fixture names its fault.
"$tool" validate --kind photo-types "$src/data/photo_types.json" >/dev/null 2>&1 || fail "the shipped photo types must validate"
pt_out="$("$tool" validate --kind photo-types "$src/documents/testdata/broken_photo_head_order.json" 2>/dev/null)"; rc=$?
[ $rc -eq 1 ] && [ "$pt_out" = "specs.1.head_min_mm: head_min_mm must be ≤ head_max_mm" ] || fail "photo types issue line (got $rc: $pt_out)"
layout="$("$tool" photo layout usa_visa_2x2)" || fail "photo layout of a shipped type"
echo "$layout" | grep -q '"file_name":"anh-the-50.8x50.8mm.jpg"' || fail "photo layout file name: $layout"
echo "$layout" | grep -q '"copies":2' || fail "photo layout sheet: $layout"
"$tool" photo layout no_such_type >/dev/null 2>&1; [ $? -eq 1 ] || fail "photo layout of an unknown type must exit 1"
"$tool" photo layout --types "$src/documents/testdata/broken_photo_duplicate.json" a >/dev/null 2>&1; [ $? -eq 1 ] || fail "photo layout with broken types must exit 1"
"$tool" photo layout >/dev/null 2>&1; [ $? -eq 2 ] || fail "photo layout without an id must exit 2"
# photo render: the three files at their pixel sizes and densities; bad images exit 1, bad marks 2.
pr_dir="$(mktemp -d)"; trap 'rm -rf "$pr_dir"' EXIT
convert -size 600x800 xc:'rgb(235,235,235)' -fill red -draw "rectangle 296,156 303,163" "$pr_dir/in.jpg" || fail "convert for photo render"
mkdir "$pr_dir/out"
render="$("$tool" photo render --type nzl_visa_online --crown 300,160 --chin 300,560 --zoom 0.98 --out "$pr_dir/out" "$pr_dir/in.jpg")" || fail "photo render"
echo "$render" | grep -q '"key":"resolution"' && echo "$render" | grep -q '"key":"background"' || fail "photo render checks: $render"
pr_sizes="$(cd "$pr_dir/out" && identify -format "%f %wx%h %x\n" anh-the-35x45mm.jpg to-in-10x15-6-anh.jpg anh-so-1200x1543.jpg)"
[ "$pr_sizes" = "$(printf 'anh-the-35x45mm.jpg 827x1063 600\nto-in-10x15-6-anh.jpg 1200x1800 300\nanh-so-1200x1543.jpg 1200x1543 72')" ] || fail "photo render files: $pr_sizes"
"$tool" photo render --type schengen_icao_35x45 --crown 300,160 --chin 300,560 --out "$pr_dir/out" "$pr_dir/out" >/dev/null 2>&1; [ $? -eq 1 ] || fail "photo render of a directory must exit 1"
head -c 500 "$pr_dir/in.jpg" > "$pr_dir/cut.jpg"
pr_err="$("$tool" photo render --type schengen_icao_35x45 --crown 300,160 --chin 300,560 --out "$pr_dir/out" "$pr_dir/cut.jpg" 2>&1 >/dev/null)"; rc=$?
[ $rc -eq 1 ] && echo "$pr_err" | grep -q "^photo_unreadable: Không đọc được ảnh" || fail "photo render of a truncated JPEG (got $rc: $pr_err)"
"$tool" photo render --type schengen_icao_35x45 --crown 300 --chin 300,560 --out "$pr_dir/out" "$pr_dir/in.jpg" >/dev/null 2>&1; [ $? -eq 2 ] || fail "photo render with a bad mark must exit 2"
"$tool" photo render --type schengen_icao_35x45 --crown 300,160 --chin 300,560 --zoom -1 --out "$pr_dir/out" "$pr_dir/in.jpg" >/dev/null 2>&1; [ $? -eq 2 ] || fail "photo render with a bad zoom must exit 2"
# ---- data packs: keygen, pack build / verify, ed25519-verify ----
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
key_json="$("$tool" keygen --out "$work/k.pem")" || fail "keygen"
[ "$(stat -c %a "$work/k.pem")" = 600 ] || fail "private key file must be mode 0600"
pub="$(echo "$key_json" | sed -n 's/.*"public_key":"\([0-9a-f]\{64\}\)".*/\1/p')"
echo "$key_json" | grep -q "\"key_id\":\"kr-${pub:0:8}\"" || fail "keygen key id: $key_json"
"$tool" keygen --out "$work/k.pem" >/dev/null 2>&1; [ $? -eq 1 ] || fail "keygen must not overwrite a key"
mkdir "$work/ok" && cp "$src/rules/testdata/basic.json" "$src/rules/testdata/full.json" "$work/ok/"
"$tool" pack build --adapters "$src/rules/testdata" --version 2026.11.1 --key "$work/k.pem" \
  --out "$work/bad.json" >/dev/null 2>&1; [ $? -eq 1 ] || fail "pack build of invalid adapters must exit 1"
[ ! -e "$work/bad.json" ] || fail "no pack may be written when an adapter fails"
"$tool" pack build --adapters "$work/ok" --version 2026.11.1 --created-at 2026-11-01T00:00:00.000Z \
  --key "$work/k.pem" --out "$work/p.json" 2>/dev/null | grep -q '"adapter_count":2' || fail "pack build"
"$tool" pack verify "$work/p.json" --pubkey "$pub" | grep -q '"ok":true' || fail "pack verify"
"$tool" pack verify "$work/p.json" 2>/dev/null | grep -q "không được tin cậy" || fail "foreign key must be refused"
"$tool" pack build --adapters "$work/ok" --version next --key "$work/k.pem" --out "$work/x.json" \
  >/dev/null 2>&1; [ $? -eq 2 ] || fail "non-numeric --version must exit 2"
t1_key=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a
t1_sig=e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b
"$tool" ed25519-verify --pubkey $t1_key --sig $t1_sig --msg "" >/dev/null || fail "ed25519-verify RFC 8032 test 1"
"$tool" ed25519-verify --pubkey $t1_key --sig $t1_sig --msg 00 >/dev/null; [ $? -eq 1 ] || fail "ed25519-verify of another message must exit 1"
"$tool" ed25519-verify --pubkey $t1_key >/dev/null 2>&1; [ $? -eq 2 ] || fail "ed25519-verify usage"
# ---- end data packs ----
# ---- budget: estimateBudget parameters on stdin -> the estimate; exit 1 on bad input ----
budget_out="$(echo '{"destination":"SGP","days":5,"adults":1,"children":0,"profile":"balanced","contingency_pct":10,"traveller":{"passport_country":"VNM","residence_country":"VNM"}}' | "$tool" budget --now 2026-10-08)" || fail "budget"
echo "$budget_out" | grep -qF '"key":"prep:insurance"' || fail "budget output lacks the insurance line: $budget_out"
! echo "$budget_out" | grep -qF '"key":"fee:' || fail "a visa-free short stay must bill no fee: $budget_out"
echo '{"destination":"SGP","days":0}' | "$tool" budget >/dev/null 2>&1; [ $? -eq 1 ] || fail "budget with bad params must exit 1"
echo '{}' | "$tool" budget --now >/dev/null 2>&1; [ $? -eq 2 ] || fail "budget usage must exit 2"
# ---- end budget ----
# ---- mrz: recognised text on stdin -> its first MRZ record; exit 1 "no MRZ found" ----
l1='P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<'
mrz_out="$(printf 'PASSPORT\n%s\nL898902C36UTO7408122F1204159ZE184226B<<<<<10\n' "$l1" | "$tool" mrz)" || fail "mrz"
for want in '"format":"TD3"' '"document_number":"L898902C3"' '"birth_date":"1974-08-12"' '"valid":true'; do
  echo "$mrz_out" | grep -qF "$want" || fail "mrz output lacks $want: $mrz_out"
done
century() { printf '%s\nL898902C36UTO3008122F3004157ZE184226B<<<<<10\n' "$l1" | "$tool" mrz --now "$1"; }
century 2026-10-08 | grep -qF '"birth_date":"1930-08-12"' || fail "mrz --now 2026: birth 30 is 1930"
century 2031-01-01T00:00:00.000Z | grep -qF '"birth_date":"2030-08-12"' || fail "mrz --now 2031: birth 30 is 2030"
nomrz_err="$(echo "no zone here" | "$tool" mrz 2>&1 >/dev/null)"; rc=$?
[ $rc -eq 1 ] && [ "$nomrz_err" = "no MRZ found" ] || fail "mrz without a zone must exit 1 with \"no MRZ found\" (got $rc: $nomrz_err)"
echo "" | "$tool" mrz --now someday >/dev/null 2>&1; [ $? -eq 1 ] || fail "mrz with a bad --now must exit 1"
echo "" | "$tool" mrz extra >/dev/null 2>&1; [ $? -eq 2 ] || fail "mrz usage must exit 2"
# ---- end mrz ----
# ---- trip-file open: password on stdin -> the payload; exit 1 "<code>: <message>" ----
tf="$src/trips/testdata"
echo 'mật khẩu đúng' | "$tool" trip-file open "$tf/good_1000.krtrip" | grep -qF '"kind":"korvane.trip.payload.v1"' || fail "trip-file open of a good file"
tf_err="$(echo 'sai' | "$tool" trip-file open "$tf/good_1000.krtrip" 2>&1 >/dev/null)"; rc=$?
[ $rc -eq 1 ] && [ "$tf_err" = "wrong_password: Sai mật khẩu hoặc tệp đã bị thay đổi." ] || fail "trip-file open with a wrong password (got $rc: $tf_err)"
echo 'x' | "$tool" trip-file open >/dev/null 2>&1; [ $? -eq 2 ] || fail "trip-file usage must exit 2"
# ---- end trip-file open ----
# ---- learn check: the built-in learning set is sound, a broken folder names its faults ----
"$tool" learn check | grep -q '"ok":true' || fail "learn check of the built-in set"
learn_out="$("$tool" learn check "$src/learn/testdata/broken")"; rc=$?
[ $rc -eq 1 ] && echo "$learn_out" | grep -qx 'articles\[0\].related\[0\]: Unknown article khong-co-bai' || fail "learn check of a broken folder (got $rc: $learn_out)"
"$tool" learn lint >/dev/null 2>&1; [ $? -eq 2 ] || fail "learn usage must exit 2"
# ---- end learn check ----
# ---- advise: facts and explanation from a profile; the grounding check of an answer ----
adv_out="$(echo '{"passport_country":"VNM","destination_country":"JPN","travel_date":"2026-11-01"}' | "$tool" advise facts --now 2026-10-01)" || fail "advise facts"
echo "$adv_out" | grep -qF '"explanation":"' && echo "$adv_out" | grep -qF '"allowed_numbers":[' || fail "advise facts output: $adv_out"
gr_facts='{"facts":[{"id":"XKV.visa","text_vi":"30 ngày","values":[30]}],"allowed_numbers":[30],"overall":[]}'
echo "{\"text\":\"Lưu trú 30 ngày [XKV.visa]\",\"facts\":$gr_facts}" | "$tool" advise ground | grep -qF '"ok":true' || fail "advise ground of a grounded answer"
echo "{\"text\":\"Lưu trú 45 ngày [XKV.visa]\",\"facts\":$gr_facts}" | "$tool" advise ground | grep -qF '"code":"unsourced_number"' || fail "advise ground of an unsourced number"
echo '{"text":1}' | "$tool" advise ground >/dev/null 2>&1; [ $? -eq 1 ] || fail "advise ground of bad input must exit 1"
"$tool" advise frobnicate </dev/null >/dev/null 2>&1; [ $? -eq 2 ] || fail "advise usage must exit 2"
# ---- end advise ----
# ---- letter: typed values on stdin -> the letter; --text is the plain letter ----
echo '{"travel_from":"2026-10-01","travel_to":"2026-10-03"}' | "$tool" letter --template itinerary --lang en --text | grep -qxF '3 | 3 October 2026 |  |  | —' || fail "letter --text of an itinerary"
echo '{"sponsor_name":"<b>"}' | "$tool" letter --template sponsor_letter --html | grep -qF '&lt;b&gt;' || fail "letter --html escapes typed values"
echo '{}' | "$tool" letter --template none >/dev/null 2>&1; [ $? -eq 1 ] || fail "letter with an unknown template must exit 1"
echo '{}' | "$tool" letter --lang vi >/dev/null 2>&1; [ $? -eq 2 ] || fail "letter usage must exit 2"
# ---- end letter ----
# ---- ocr: files -> one JSON line each (real recognition); undecodable is empty text, PDF exit 1 ----
ocr_dir="$src/documents/testdata/ocr"
ocr_work="$(mktemp -d)"
head -c 3000 "$ocr_dir/passport-td3.jpg" >"$ocr_work/cut.jpg"
ocr_out="$("$tool" ocr --now 2026-10-08 "$ocr_dir/passport-td3.png" "$ocr_work/cut.jpg")" || fail "ocr"
[ "$(echo "$ocr_out" | wc -l)" -eq 2 ] || fail "ocr must print one line per file: $ocr_out"
first="$(echo "$ocr_out" | head -n 1)"
for want in '"kind":"passport"' '"document_number":"L898902C3"' '"valid":true' '"fitted_width":1000' '"mrz_retry":false'; do
  echo "$first" | grep -qF "$want" || fail "ocr output lacks $want: $first"
done
echo "$ocr_out" | tail -n 1 | grep -qF '"text":""' || fail "an undecodable image must be empty text"
printf '%%PDF-1.4\n' >"$ocr_work/scan.pdf"
pdf_err="$("$tool" ocr "$ocr_work/scan.pdf" 2>&1 >/dev/null)"; rc=$?
[ $rc -eq 1 ] && echo "$pdf_err" | grep -qF "PDF is read by the interface" || fail "ocr of a PDF must exit 1 (got $rc: $pdf_err)"
"$tool" ocr "$ocr_work/missing.png" >/dev/null 2>&1; [ $? -eq 1 ] || fail "ocr of a missing file must exit 1"
"$tool" ocr >/dev/null 2>&1; [ $? -eq 2 ] || fail "ocr usage must exit 2"
rm -rf "$ocr_work"
# ---- end ocr ----
echo ok
