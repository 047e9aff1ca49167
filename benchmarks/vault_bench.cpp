// Unlocking the vault (600,000 PBKDF2-HMAC-SHA-256 iterations) beside the same derivation by the
// openssl command line on this machine; ours should take at most 1.1 times as long.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "documents/vault.h"
#include "documents/vault_header.h"
#include "documents/vault_testing.h"
#include "host/file_store.h"
#include "host/host_commands.h"

namespace {

using namespace korvane;

constexpr const char* kPassphrase = "correct horse battery";

// A created vault (header and empty index) in a fresh folder, unlocked and locked again per run.
void BM_VaultUnlock600k(benchmark::State& state) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvane-vault-bench";
  std::filesystem::remove_all(folder);
  host::HostCommands commands(host::fixedDataLocation(folder));
  host::FileStore files(commands);
  documents::testing::ManualExecutor executor;
  documents::Vault vault(files, executor);
  std::optional<Status> created;
  vault.init(kPassphrase, [&](Status s) { created = s; });
  executor.runAll();
  if (!created || !*created) {
    state.SkipWithError("cannot create the vault");
    return;
  }
  for (auto _ : state) {
    vault.lock();
    std::optional<Status> opened;
    vault.unlock(kPassphrase, [&](Status s) { opened = s; });
    executor.runAll();
    if (!opened || !*opened) state.SkipWithError("unlock failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_VaultUnlock600k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: `openssl kdf` deriving 32 bytes with the same parameters (process start included,
// a few milliseconds of the total).
void BM_OpensslKdfCommand600k(benchmark::State& state) {
  const char* command =
      "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:'correct horse battery' "
      "-kdfopt salt:0123456789abcdef -kdfopt iter:600000 PBKDF2 > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command) != 0) state.SkipWithError("openssl kdf failed");
  }
}
BENCHMARK(BM_OpensslKdfCommand600k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
