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
echo ok
