// VaultLink: what the persistence layer asks of the document vault.
//
// Saving the settings passes the new auto-lock period to the running vault, and wiping all data
// wipes the vault after the records. The vault implements this interface and is attached to the
// repository by the composition root once it exists; until then both steps are skipped (there is
// no vault to lock or to remove). Called on the core thread.
#pragma once

#include "base/result.h"

namespace korvane::store {

class VaultLink {
 public:
  virtual ~VaultLink() = default;
  // `minutes` <= 0 turns auto-lock off.
  virtual void setAutoLockMinutes(double minutes) = 0;
  // Locks at once, removes the vault folder and everything in it, refreshes the vault state.
  virtual Status wipe() = 0;
};

}  // namespace korvane::store
