#!/usr/bin/env python3
"""The advisor's grounding check written with Python's `re`, as a yardstick for the C++ one.

Reads the corpus that `korvane_bench --benchmark_filter=AdvisorCheckGrounding1000` writes
({facts, answers: [{text, result}]}), checks every answer with the same six steps, compares the
outcome with the C++ result stored beside it and reports the time for the 1,000 answers.

usage: scripts/grounding_peer.py [CORPUS] [--repeat N]
"""

import json
import re
import statistics
import sys
import time
import unicodedata

DIGIT = "[0-9]"  # the C++ side reads ASCII digits only

NUMBER_WITH_UNIT = re.compile(
    r"(?<![0-9])(?<![0-9][.,])([0-9]++(?:[.,][0-9]++)*+)\s*"
    r"(ngày|days?|tháng|months?|giờ|hours?|h\b|năm|years?|USD|EUR|GBP|JPY|AUD|CAD|NZD|SGD|KRW"
    r"|CNY|TWD|HKD|THB|MYR|IDR|AED|TRY|VND|€|\$|£|¥|đồng|đ\b)",
    re.IGNORECASE,
)
AMOUNT_AFTER_CURRENCY = re.compile(
    r"(USD|EUR|GBP|AUD|CAD|NZD|SGD|€|\$|£|¥)\s?([0-9]++(?:[.,][0-9]++)*+)", re.IGNORECASE
)
VISA_FREE = re.compile(
    r"(miễn (thị thực|visa)|không cần (xin )?visa|visa[- ]free|no visa (is )?required)",
    re.IGNORECASE,
)
VISA_NEEDED = re.compile(r"(cần (xin )?visa|phải xin visa|visa (is )?required)", re.IGNORECASE)
NOT_NEEDED = re.compile(r"không cần (xin )?visa|no visa (is )?required", re.IGNORECASE)
CONDITION = re.compile(r"trừ khi|nếu|unless|if ", re.IGNORECASE)
CITATION = re.compile(r"\[([A-Z]{3}\.[a-z0-9_.-]+)\]")
APPROVAL_ODDS = re.compile(
    r"(tỉ lệ|tỷ lệ|xác suất|khả năng)\s*(đậu|được cấp|thành công)"
    r"|approval (rate|probability|chance)",
    re.IGNORECASE,
)
ANY_CITATION = re.compile(r"\[[A-Z]{3}\.")

THOUSANDS = re.compile(r"[.,](?=[0-9]{3}\b)")
DECIMAL = re.compile(r"[+-]?[0-9]*\.?[0-9]*")


def read_locale_number(text):
    """The locale number rule: "." or "," before exactly three digits separates thousands."""
    plain = THOUSANDS.sub("", text.strip(" \t\n\r\f\v"))
    plain = plain.replace(",", ".", 1)
    if not DECIMAL.fullmatch(plain) or not re.search(DIGIT, plain):
        return None
    return float(plain)


def block(code, detail):
    return {"code": code, "severity": "block", "detail": detail}


def check_grounding(answer, allowed, fact_ids, overall):
    text = unicodedata.normalize("NFC", answer)
    out = []

    def unsourced(written):
        value = read_locale_number(written)
        return value is not None and value != 0 and value not in allowed

    for m in NUMBER_WITH_UNIT.finditer(text):
        if unsourced(m.group(1)):
            out.append(block("unsourced_number",
                             f"Giá trị \"{m.group(0)}\" không có trong quy tắc đã duyệt."))
    for m in AMOUNT_AFTER_CURRENCY.finditer(text):
        if unsourced(m.group(2)):
            out.append(block("unsourced_number",
                             f"Số tiền \"{m.group(0)}\" không có trong quy tắc đã duyệt."))

    claims_free = VISA_FREE.search(text) is not None
    claims_needed = VISA_NEEDED.search(text) is not None and NOT_NEEDED.search(text) is None
    for item in overall:
        status = item["status"]
        if status == "visa_required" and claims_free:
            if CONDITION.search(text) is None:
                out.append(block("contradicts_visa_status",
                                 "Câu trả lời nói miễn visa trong khi quy tắc yêu cầu visa."))
        elif (status in ("visa_free", "visa_free_with_registration") and claims_needed
              and len(overall) == 1):
            out.append(block("contradicts_visa_status",
                             "Câu trả lời nói cần visa trong khi quy tắc cho miễn visa."))
        elif status == "conflict" and (claims_free or claims_needed):
            out.append(block("contradicts_visa_status",
                             "Nguồn đang mâu thuẫn — AI không được chọn một giá trị."))

    for m in CITATION.finditer(text):
        if m.group(1) not in fact_ids:
            out.append(block("unknown_citation", f"Trích dẫn [{m.group(1)}] không tồn tại."))
    if APPROVAL_ODDS.search(text):
        out.append(block("approval_probability",
                         "Không được đưa ra tỉ lệ/xác suất được cấp visa."))
    if (claims_free or claims_needed) and ANY_CITATION.search(text) is None:
        out.append({"code": "missing_citation", "severity": "warn",
                    "detail": "Khẳng định pháp lý thiếu mã nguồn."})
    return {"ok": all(v["severity"] != "block" for v in out), "violations": out}


def main(argv):
    path = "/tmp/korvane-grounding-corpus.json"
    repeat = 10
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == "--repeat" and args:
            repeat = int(args.pop(0))
        elif not arg.startswith("-"):
            path = arg
        else:
            print(__doc__, file=sys.stderr)
            return 2
    with open(path, encoding="utf-8") as f:
        corpus = json.load(f)
    facts = corpus["facts"]
    allowed = set(float(n) for n in facts["allowed_numbers"])
    fact_ids = set(fact["id"] for fact in facts["facts"])
    overall = facts["overall"]
    answers = [a["text"] for a in corpus["answers"]]

    mismatches = 0
    for entry in corpus["answers"]:
        if check_grounding(entry["text"], allowed, fact_ids, overall) != entry["result"]:
            mismatches += 1

    runs, cpu = [], []
    for _ in range(repeat):
        start, start_cpu = time.perf_counter(), time.process_time()
        for text in answers:
            check_grounding(text, allowed, fact_ids, overall)
        runs.append((time.perf_counter() - start) * 1000)
        cpu.append((time.process_time() - start_cpu) * 1000)
    blocked = sum(1 for a in corpus["answers"] if not a["result"]["ok"])
    print(f"answers: {len(answers)} ({blocked} withheld by the C++ check)")
    print(f"results differing from the C++ check: {mismatches}")
    print(f"python re, {len(answers)} answers: median {statistics.median(runs):.2f} ms, "
          f"best {min(runs):.2f} ms, CPU median {statistics.median(cpu):.2f} ms over {repeat} runs")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
