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
echo ok
