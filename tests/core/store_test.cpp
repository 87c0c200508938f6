/*
 * Tests a file store against real files: Store::write goes through a .tmp name and keeps the
 * previous version as .bak, and Store::read falls back to that backup. The fixture gives each test
 * an empty folder and gathers log lines in g_lines, so a test can check both the files and the
 * warnings. The last two tests fork a child that writes under a size limit or until it is killed,
 * and the parent then inspects what is left on disk.
 */
#include "core/store.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/read_fallback_cases.h"

namespace fs = std::filesystem;
using wz::json;

namespace {

// Global because capture is a plain function and has no way to reach the fixture.
std::vector<std::string> g_lines;
void capture(const char* line) {
  g_lines.emplace_back(line);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side out of each
    // other's files.
    dir = fs::temp_directory_path() /
          ("wz_store_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    p = (dir / "hero.json").string();
    g_lines.clear();
    wz::set_log_sink(capture);
  }
  void TearDown() override {
    wz::set_log_sink(nullptr);
    fs::remove_all(dir);
  }
  static void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string slurp(const std::string& path) {
    // A file that can't be opened reads as an empty string, just like an empty one.
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  fs::path dir;
  std::string p;
};

TEST_F(StoreTest, FirstWriteLeavesNoBackupSecondKeepsThePrevious) {
  ASSERT_TRUE(wz::Store::write(p, {{"v", 1}}));
  EXPECT_TRUE(fs::exists(p));
  EXPECT_FALSE(fs::exists(p + ".bak"));
  ASSERT_TRUE(wz::Store::write(p, {{"v", 2}, {"name", "Jörg"}}));
  EXPECT_EQ(wz::Store::read(p), (json{{"v", 2}, {"name", "Jörg"}}));
  // Parsed straight from the backup, since Store::read would answer with the current file.
  EXPECT_EQ(json::parse(slurp(p + ".bak")), (json{{"v", 1}}));
  EXPECT_FALSE(fs::exists(p + ".tmp"));
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(StoreTest, TextWithoutBackupKeepsNoSecondCopyAndIsTheOwnersOnly) {
  ASSERT_TRUE(wz::Store::write_text(p, "[a]\nb = 1\n", false));
  ASSERT_TRUE(wz::Store::write_text(p, "[a]\nb = 2\n", false));
  EXPECT_EQ(slurp(p), "[a]\nb = 2\n");
  EXPECT_FALSE(fs::exists(p + ".bak"));
  EXPECT_FALSE(fs::exists(p + ".tmp"));
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StoreTest, APlantedLinkOrLeftoverAtTheTemporaryNameIsNeverWrittenThrough) {
  const std::string victim = (dir / "victim.txt").string();
  put(victim, "unberührt");
  // Opening the .tmp name for writing in the ordinary way would follow this link and overwrite the
  // victim.
  fs::create_symlink(victim, p + ".tmp");
  ASSERT_TRUE(wz::Store::write(p, {{"v", 1}}));
  EXPECT_EQ(slurp(victim), "unberührt");
  EXPECT_EQ(wz::Store::read(p), (json{{"v", 1}}));
  EXPECT_FALSE(fs::is_symlink(p + ".tmp"));
  // A half-written temporary file from a crash is replaced, not appended to.
  put(p + ".tmp", "{\"v\": 9, kaputt");
  ASSERT_TRUE(wz::Store::write(p, {{"v", 2}}));
  EXPECT_EQ(wz::Store::read(p), (json{{"v", 2}}));
}

TEST_F(StoreTest, ReadFallsBackToTheBackupAndNeverRepairs) {
  for (const auto& c : wz::test::read_fallback_cases()) {
    // The cases share one path, so both files go first; a null current or backup then means that
    // file doesn't exist.
    fs::remove(p);
    fs::remove(p + ".bak");
    if (c.current) put(p, c.current);
    if (c.backup) put(p + ".bak", c.backup);
    g_lines.clear();
    EXPECT_EQ(wz::Store::read(p), c.expected) << (c.current ? c.current : "(none)");
    ASSERT_EQ(g_lines.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(g_lines[0], "restored " + p + " from backup");
    }
    if (c.current) {
      EXPECT_EQ(slurp(p), c.current);
    }
  }
}

TEST_F(StoreTest, WriteOverACorruptFileMovesItToTheBackup) {
  put(p, "{broken");
  ASSERT_TRUE(wz::Store::write(p, {{"v", 3}}));
  EXPECT_EQ(wz::Store::read(p), (json{{"v", 3}}));
  // Compared as raw text because the damaged content isn't JSON.
  EXPECT_EQ(slurp(p + ".bak"), "{broken");
}

TEST_F(StoreTest, RetireRenamesBothAndLeavesTheTemporaryFile) {
  ASSERT_TRUE(wz::Store::write(p, {{"v", 1}}));
  ASSERT_TRUE(wz::Store::write(p, {{"v", 2}}));
  put(p + ".tmp", "{}");
  wz::Store::retire(p, ".deleted-1700000000");
  EXPECT_TRUE(fs::exists(p + ".deleted-1700000000"));
  EXPECT_TRUE(fs::exists(p + ".bak.deleted-1700000000"));
  EXPECT_TRUE(fs::exists(p + ".tmp"));
  // With both names moved away there is nothing to read, which gives an empty object and no error.
  EXPECT_EQ(wz::Store::read(p), json::object());
}

TEST_F(StoreTest, UnwritableFolderFailsWithAWarningThatNamesTheReason) {
  std::string missing = (dir / "no" / "such" / "hero.json").string();
  EXPECT_FALSE(wz::Store::write(missing, {{"v", 1}}));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "save failed: " + missing + ": No such file or directory");
}

// A full disk shows up as a short write or a failed sync: the save fails and both versions on
// disk stay as they were.
TEST_F(StoreTest, FullDiskFailsTheSaveAndKeepsBothVersions) {
  ASSERT_TRUE(wz::Store::write(p, {{"v", 1}}));
  ASSERT_TRUE(wz::Store::write(p, {{"v", 2}}));
  const std::string before = slurp(p), before_bak = slurp(p + ".bak");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process at the limit; ignored, it lets the write return an
    // error that the store can report.
    signal(SIGXFSZ, SIG_IGN);
    // The 4096-byte payload can't fit in 64 bytes. The limit is set in the child so that the
    // parent's own files stay unaffected.
    struct rlimit lim = {64, 64};
    setrlimit(RLIMIT_FSIZE, &lim);
    bool ok = wz::Store::write(p, {{"v", 3}, {"payload", std::string(4096, 'x')}});
    // Leaves without running the exit handlers and buffer flushes inherited from the test process.
    // Code 0 means the save failed, as wanted.
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report failure";
  EXPECT_EQ(slurp(p), before);
  EXPECT_EQ(slurp(p + ".bak"), before_bak);
  EXPECT_FALSE(fs::exists(p + ".tmp"));
}

// A writer killed at any moment leaves a readable record: the version it was writing or the one
// before it.
TEST_F(StoreTest, KilledWriterAlwaysLeavesTheLastOrPreviousVersion) {
  // Shared memory, because after a fork the child's writes to ordinary memory would be invisible
  // to the parent.
  auto* announced = static_cast<std::atomic<long>*>(mmap(nullptr, sizeof(std::atomic<long>),
                                                         PROT_READ | PROT_WRITE,
                                                         MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(announced, MAP_FAILED);
  new (announced) std::atomic<long>(0);
  auto record = [](long v) {
    // Both other fields derive from v, so a mix of two versions shows up: v = 1 gives check 10 and
    // 2001 payload bytes.
    return json{
        {"v", v}, {"check", v * 7 + 3}, {"payload", std::string(size_t(2000 + v % 5000), 'a')}};
  };
  // Even a child killed before its first save then leaves a version to read.
  ASSERT_TRUE(wz::Store::write(p, record(0)));
  std::mt19937 pick(12345);
  long next = 1;
  for (int round = 0; round < 150; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      wz::set_log_sink([](const char*) {});
      for (long v = next;; ++v) {
        // Announced before the write, so the file can lag behind this number but not run ahead of
        // it.
        announced->store(v);
        wz::Store::write(p, record(v));
      }
    }
    usleep(useconds_t(pick() % 4000));
    kill(child, SIGKILL);
    // The child must be gone before the file and the counter are read.
    waitpid(child, nullptr, 0);
    long last = announced->load();
    json got = wz::Store::read(p);
    ASSERT_TRUE(got.is_object() && got.contains("v")) << "round " << round;
    long v = got["v"].get<long>();
    // With next at 8, a child killed while writing 9 leaves 9 or 8; one killed before announcing
    // anything leaves both the counter and the file at 7.
    ASSERT_TRUE(v == last || v == last - 1 || (last < next && v == next - 1))
        << "round " << round << ": read " << v << ", writer was at " << last;
    ASSERT_EQ(got, record(v));
    next = v + 1;
    // Go on from what the disk holds, not from what was announced: if 9 was announced but 8
    // survived, the next child starts at 9 and the counter returns to 8.
    announced->store(v);
  }
  munmap(announced, sizeof(std::atomic<long>));
}

}  // namespace
