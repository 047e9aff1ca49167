// Prompts for the language models and the personal-data guard that keeps sensitive questions
// away from the cloud model.
//
// The system prompt is fixed; the user prompt lists the reviewed facts with their rule ids and
// the question as typed. looksSensitive errs towards "sensitive": text it cannot examine counts
// as sensitive, so a failure keeps the question on the machine.
//
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "advisor/facts.h"

namespace korvane::advisor {

struct PromptPair {
  std::string system;
  std::string user;
};

// Eight lines joined with line feeds, no final line feed.
std::string_view systemPrompt();

PromptPair buildPrompt(std::string_view question, const FactSet& facts);

// True when the text seems to hold a passport number, an MRZ, an identity card or account
// number, or the words for balance, bank statement, passport number or card number (caseless).
bool looksSensitive(std::string_view text);

}  // namespace korvane::advisor
