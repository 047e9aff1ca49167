// The vault's operations as RPC methods (the interface's only way to the vault).
//
//   refreshState {} -> state               lock {} -> state          wipe {} -> state
//   init {passphrase} -> state             unlock {passphrase} -> state        (asynchronous)
//   changeSecret {old_passphrase, new_passphrase} -> null                      (asynchronous)
//   touch {} -> null                       setAutoLockMinutes {minutes} -> null
//   checkSecret {text} -> message | null
//   docs {trip_id?, member_id?} -> [records]     addDoc {bytes_b64, meta} -> record (async)
//   readDoc {id} -> {bytes_b64}            removeDoc {id} -> null
//   removeTripDocs {trip_id} -> null
//   hasSecret {name} -> boolean            setSecret {name, value: text | null} -> null
//
// A secret's value never goes back to the interface: the core reads it where it uses it.
// A state is "uninitialized", "locked" or "unlocked". Key derivation and sealing a new document
// run off the core thread, so other calls are answered meanwhile. A bad parameter is an error
// naming it, and nothing is changed.
#pragma once

#include "documents/vault.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

// The vault must outlive the dispatcher's use of these methods.
void registerVaultMethods(api::Dispatcher& dispatcher, Vault& vault);

}  // namespace korvane::documents
