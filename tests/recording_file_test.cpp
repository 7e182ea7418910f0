// The recording's file: refused at start when it cannot be a recording,
// opened only once the game runs, never emptying an old recording before
// the first key, each piece on the disk whole at once, and a failed write
// said once while the run goes on.
#include "hosts/common/recording_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_directory.h"

namespace botnim::host {
namespace {

namespace fs = std::filesystem;
using botnim::testing::ScratchDirectory;

TEST(RecordingFileTest, PathsThatCannotBeARecordingAreRefusedAndLeftAlone) {
  const ScratchDirectory dir;
  fs::create_directories(dir / "a-directory");
  ASSERT_EQ(::mkfifo((dir / "a-fifo").c_str(), 0600), 0);
  dir.write("target", "kept");
  fs::create_symlink(dir / "target", dir / "a-symlink");
  dir.write("linked", "kept too");
  fs::create_hard_link(dir / "linked", dir / "second-name");
  dir.write("read-only", "old keys");
  fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::group_read);
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {dir / "a-directory", "Is a directory"},
      {dir / "missing" / "game.keys", "No such file or directory"},
      {dir / "a-fifo", "is a named pipe"},
      {dir / "a-symlink", "symbolic link to a file"},
      {"/dev/null", "is a device"},
      {dir / "second-name", "has 2 names (hard links)"},
      {dir / "read-only", "Permission denied"},  // root too
  };
  const std::string listing = dir.listing();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto refused = RecordingFile::refusal(c.path);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(c.path.string()), std::string::npos) << *refused;
    EXPECT_NE(refused->find(c.reason), std::string::npos) << *refused;
    // Refused at start() too, when the path changed after the check.
    RecordingFile file(c.path);
    file.append("wait:5 ESC\n", true);
    EXPECT_FALSE(file.start());
    ASSERT_TRUE(file.failure());
    EXPECT_NE(file.failure()->find(c.reason), std::string::npos) << *file.failure();
    file.finish();
  }
  EXPECT_EQ(dir.read("target"), "kept");
  EXPECT_EQ(dir.read("linked"), "kept too");
  EXPECT_EQ(dir.read("read-only"), "old keys");
  EXPECT_EQ(dir.listing(), listing) << "a file made or removed";
  EXPECT_FALSE(RecordingFile::refusal(dir / "new.keys"));
  EXPECT_FALSE(fs::exists(dir / "new.keys")) << "the check made the file";
}

TEST(RecordingFileTest, ANewRecordingIsMadeAtStartAndEachPieceIsOnDiskAtOnce) {
  const ScratchDirectory dir;
  const fs::path path = dir / "game.keys";
  RecordingFile file(path);
  EXPECT_TRUE(file.append("# header\n"));
  EXPECT_FALSE(fs::exists(path)) << "opened before the game runs";
  ASSERT_TRUE(file.start()) << *file.failure();
  EXPECT_TRUE(file.in_place());
  EXPECT_EQ(dir.read("game.keys"), "# header\n");
  EXPECT_TRUE(file.append("wait:5 ESC\n", true));
  // Read by another opening of the file while the writer is still open.
  EXPECT_EQ(dir.read("game.keys"), "# header\nwait:5 ESC\n");
  file.finish();
  EXPECT_EQ(dir.read("game.keys"), "# header\nwait:5 ESC\n");
  EXPECT_EQ(dir.listing(), "game.keys\n");
}

TEST(RecordingFileTest, AnOldRecordingStaysUntilTheFirstKeyAndWhenThereIsNone) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "a key" : "no key");
    const ScratchDirectory dir;
    dir.write("game.keys", "an older recording\n");
    ::chmod((dir / "game.keys").c_str(), 0640);
    RecordingFile file(dir / "game.keys");
    file.append("# header\n");
    ASSERT_TRUE(file.start()) << *file.failure();
    file.append("settings:none\n");
    EXPECT_EQ(dir.read("game.keys"), "an older recording\n");
    EXPECT_FALSE(file.in_place());
    if (key) {
      EXPECT_TRUE(file.append("wait:5 ESC\n", true));
      EXPECT_TRUE(file.in_place());
      EXPECT_EQ(dir.read("game.keys"), "# header\nsettings:none\nwait:5 ESC\n");
      struct stat info {};
      ASSERT_EQ(::stat((dir / "game.keys").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0640u) << "the old file's mode";
    }
    file.finish();
    EXPECT_EQ(dir.read("game.keys"),
              key ? "# header\nsettings:none\nwait:5 ESC\n" : "an older recording\n");
    EXPECT_EQ(dir.listing(), "game.keys\n") << "a temporary file was left";
  }
}

// A file that may grow no further (the process's file size limit, as a
// full disk would): the piece that does not fit is not left half written,
// the failure is reported once, and later pieces are not tried.
TEST(RecordingFileTest, APieceThatDoesNotFitIsCutOffWholeAndReportedOnce) {
  const ScratchDirectory dir;
  const fs::path path = dir / "game.keys";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    RecordingFile file(path);
    if (!file.start()) ::_exit(10);
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (!file.append("wait:5 ESC\n", true)) ::_exit(11);     // 11 bytes fit
    if (file.append("wait:100 ENTER\n", true)) ::_exit(12);  // 5 more would, the rest not
    if (!file.failure() || file.failure()->find("too large") == std::string::npos) ::_exit(13);
    const std::string first = *file.failure();
    if (file.append("x\n") || *file.failure() != first) ::_exit(14);
    file.finish();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("game.keys"), "wait:5 ESC\n");
}

}  // namespace
}  // namespace botnim::host
