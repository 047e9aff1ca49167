// The emergency wallet card as RPC methods.
//
//   cardLanguages {iso3} -> [{code, name_vi, rtl}]   (empty: the card is English only)
//   walletCard {iso3, values?, language?} -> card model (documents/phrase_card.h)
//
// Both are stateless: the typed values are read for the one answer and kept nowhere. A country
// without an installed adapter gets a Vietnamese error the screen can show; a malformed parameter
// an English one naming it. Handlers read the active rule store at call time. Core thread.
#pragma once

#include "rules/active_set.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

void registerPhraseCardMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set);

}  // namespace korvane::documents
