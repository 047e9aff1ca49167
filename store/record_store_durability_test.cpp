// A writer process is killed in the middle of a burst of puts; whatever it reported as stored
// must be there when the store opens again.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/record_store.h"
#include "tests/temp_dir.h"

namespace korvane::store {
namespace {

constexpr int kRounds = 3;
constexpr std::size_t kAcknowledgedBeforeKill = 150;

std::string numbered(std::string prefix, int n) {
  return prefix.append(std::to_string(n));
}

// The child: puts records as fast as it can and writes each id to `out` once put() returned.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& data, int round, int out) {
  host::HostCommands commands(host::fixedDataLocation(data));
  RecordStore store(commands);
  for (int i = 0;; ++i) {
    std::string row_prefix = numbered("r", round) + "-";
    std::string id = numbered(row_prefix, i);
    Json record{{"id", id}, {"n", i}, {"pad", std::string(512, 'x')}};
    if (!store.put(Table::kNotes, record, numbered("trip-", i % 7)).ok()) _exit(3);
    // Rewrite an older row too, so the kill may land in the middle of an update as well.
    if (i > 10 && !store
                       .put(Table::kNotes,
                            {{"id", numbered(row_prefix, i / 2)}, {"n", i / 2}, {"again", true}})
                       .ok()) {
      _exit(3);
    }
    std::string line = id + "\n";
    if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
  }
}

// Reads ids from the pipe; stops after `enough` of them, or at end of file.
void readIds(int in, std::string& pending, std::set<std::string>& ids, std::size_t enough) {
  char buffer[4096];
  std::size_t start = ids.size();
  while (ids.size() - start < enough) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      ids.insert(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
  }
}

TEST(StoreDurability, EveryAcknowledgedWriteSurvivesAKilledProcess) {
  testing::TempDir dir;
  std::set<std::string> acknowledged;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeUntilKilled(dir.path(), round, fds[1]);
    }
    ::close(fds[1]);
    std::string pending;
    std::size_t before = acknowledged.size();
    readIds(fds[0], pending, acknowledged, kAcknowledgedBeforeKill);
    ASSERT_GE(acknowledged.size() - before, kAcknowledgedBeforeKill) << "the writer stopped early";
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    readIds(fds[0], pending, acknowledged, SIZE_MAX);  // what it reported before dying
    ::close(fds[0]);
  }

  host::HostCommands commands(host::fixedDataLocation(dir.path()));
  RecordStore store(commands);
  ASSERT_TRUE(store.open().ok());
  for (const std::string& id : acknowledged) {
    auto record = store.get(Table::kNotes, id);
    ASSERT_TRUE(record.ok()) << record.error().message;
    ASSERT_TRUE(record->has_value()) << "lost acknowledged write " << id;
  }
  auto db = Connection::open(dir.path() / kDatabaseFileName);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(db->queryText("PRAGMA integrity_check")->value_or(""), "ok");
}

}  // namespace
}  // namespace korvane::store
