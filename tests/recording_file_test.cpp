// The recording's file: refused at start when it cannot be a recording,
// written straight through as the run goes, and a failed write said once
// while the run goes on.
#include "hosts/common/recording_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace botnim::host {
namespace {

namespace fs = std::filesystem;

class RecordingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("botnim_recording_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string contents(const fs::path& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
      char buffer[256];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
      std::fclose(in);
    }
    return text;
  }
  fs::path dir_;
};

TEST_F(RecordingFileTest, PathsThatCannotBeARecordingAreRefusedWithTheReason) {
  fs::create_directories(dir_ / "a-directory");
  ASSERT_EQ(::mkfifo((dir_ / "a-fifo").c_str(), 0600), 0);
  std::ofstream(dir_ / "target") << "kept";
  fs::create_symlink(dir_ / "target", dir_ / "a-symlink");
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {dir_ / "a-directory", "Is a directory"},
      {dir_ / "missing" / "game.keys", "No such file or directory"},
      {dir_ / "a-fifo", "not a regular file (a named pipe)"},  // no reader: refused at once
      {dir_ / "a-symlink", "Too many levels of symbolic links"},
      {"/dev/null", "not a regular file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(RecordingFile::open(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(contents(dir_ / "target"), "kept") << "written through the symlink";
}

TEST_F(RecordingFileTest, AnOldRecordingIsReplacedAndEachPieceIsOnDiskAtOnce) {
  const fs::path path = dir_ / "game.keys";
  std::ofstream(path) << "an older and longer recording\n";
  std::string error;
  auto file = RecordingFile::open(path, &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(contents(path), "");
  EXPECT_TRUE(file->append("wait:5 ESC\n"));
  // Read by another opening of the file while the writer is still open.
  EXPECT_EQ(contents(path), "wait:5 ESC\n");
  EXPECT_TRUE(file->append("wait:1\n"));
  EXPECT_EQ(contents(path), "wait:5 ESC\nwait:1\n");
  EXPECT_FALSE(file->failure());
}

// A file that may grow no further (the process's file size limit, as a
// full disk would): the write fails, is reported once, and later pieces
// are not tried.
TEST_F(RecordingFileTest, AWriteThatFailsIsReportedOnceAndLaterOnesAreNotTried) {
  const fs::path path = dir_ / "game.keys";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    auto file = RecordingFile::open(path, &error);
    if (!file) ::_exit(10);
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (!file->append("wait:5 ESC\n")) ::_exit(11);     // 11 bytes fit
    if (file->append("wait:100 ENTER\n")) ::_exit(12);  // past the limit
    if (!file->failure() || file->failure()->find("too large") == std::string::npos) ::_exit(13);
    const std::string first = *file->failure();
    if (file->append("x\n") || *file->failure() != first) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(path).substr(0, 11), "wait:5 ESC\n");
}

}  // namespace
}  // namespace botnim::host
