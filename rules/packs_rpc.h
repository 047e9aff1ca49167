// RPC methods of signed data packs.
//
//   installPackFile {bytes_b64} -> {ok, message_vi}   the user's pack file
//   resetToBuiltIn {}           -> {}                 back to the built-in set
//   loadSavedPack {}            -> {}                 start-up step; acts on its first call only
//
// Every change of the active set reaches the interface as the "rules" event (rules/rpc.h), so the
// sidebar's data line follows installs and resets. Storage failures are RPC errors; refusals are
// {ok false, message_vi}. Handlers run on the core thread; the context must outlive the
// dispatcher.
#pragma once

#include "api/dispatcher.h"
#include "rules/packs.h"

namespace korvane::rules {

void registerPackMethods(api::Dispatcher& dispatcher, const PackContext& context);

}  // namespace korvane::rules
