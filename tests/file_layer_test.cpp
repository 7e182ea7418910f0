// The file layer against real faults: named pipes, devices, directories,
// links, read-only and immutable files, and a write that runs out of room.
// Each case checks that the reader or writer gives the reason and that the
// path it was given is exactly as it was before.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "figures/image_catalogue.h"
#include "gtest/gtest.h"
#include "machine/file_reader.h"
#include "machine/file_writer.h"
#include "scratch_directory.h"

namespace botnim {
namespace {

namespace fs = std::filesystem;
using testing::running_as_root;
using testing::ScratchDirectory;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// What is at a path, to compare before and after: its type, mode, device
// number and content (a regular file's, or a link's target).
std::string what_is_at(const fs::path& path) {
  struct stat info {};
  // lstat describes a link itself and not its target, so a link replaced by a file shows up as a
  // change.
  if (::lstat(path.c_str(), &info) != 0) return "nothing";
  std::string text =
      "mode " + std::to_string(info.st_mode) + " rdev " + std::to_string(info.st_rdev);
  std::error_code ignored;
  if (S_ISLNK(info.st_mode)) text += " link to " + fs::read_symlink(path, ignored).string();
  if (S_ISREG(info.st_mode)) {
    // Over a megabyte, or without read permission, the content comes back empty and the comparison
    // rests on the mode and device number alone.
    const FileBytes content = read_whole_file(path, 1 << 20);
    text += " content " + std::string(content.bytes.begin(), content.bytes.end());
  }
  return text;
}

// A character device of our own that fails every write with ENOSPC, as
// /dev/full does: made with mknod where allowed (as root), otherwise a link
// to /dev/full, which is followed to the device.
fs::path full_device(const ScratchDirectory& dir) {
  const fs::path node = dir / "full";
  // mknod fails without the privilege to make devices, and the link then takes its place. A test
  // that uses this path thus meets either a device node or a link to one.
  if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) return node;
  fs::create_symlink("/dev/full", node);
  return node;
}

bool make_immutable(const fs::path& path, bool on) {
  // Read-only access is enough to change the flags, and an immutable file could not be opened for
  // writing when the flag is to be cleared.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Changes one bit and keeps the file's other flags as they were read.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  // Skipped if the flags could not be read, since writing back a guess would clear them. False
  // also covers file systems without such flags and users who may not set them.
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// ---- reading ----

struct RefusedRead {
  const char* what;
  std::function<fs::path(const ScratchDirectory&)> make;
  const char* reason;
};

// The parameter carries the entire case; the fixture adds no state.
class RefusedReadTest : public ::testing::TestWithParam<RefusedRead> {};

// Tries the same path with both readers, the one for a whole file and the one for its start, and
// compares the path before and after. The two must agree on a refusal except when size is the
// cause.
TEST_P(RefusedReadTest, GivesTheNameAndTheReasonAndReadsNothing) {
  const ScratchDirectory dir;
  const fs::path path = GetParam().make(dir);
  const std::string before = what_is_at(path);
  // The limit of 8 goes with the over_the_limit case, whose file has nine bytes and whose reason
  // quotes the number.
  const FileBytes whole = read_whole_file(path, 8);
  ASSERT_FALSE(whole.ok());
  EXPECT_TRUE(whole.bytes.empty());
  EXPECT_NE(whole.error->message().find(path.string()), std::string::npos)
      << whole.error->message();
  EXPECT_NE(whole.error->reason.find(GetParam().reason), std::string::npos) << whole.error->reason;

  // A pattern that shows whether a refused read has touched the caller's block.
  std::vector<std::uint8_t> block(4, 0xAA);
  const FileStart start = read_file_start(path, block);
  if (std::string_view(GetParam().reason).starts_with("larger")) {
    // Reading only the start is bounded by the block: a large file is fine.
    EXPECT_TRUE(start.ok());
    EXPECT_EQ(start.count, 4u);
  } else {
    EXPECT_FALSE(start.ok());
    EXPECT_EQ(block, std::vector<std::uint8_t>(4, 0xAA));
  }
  EXPECT_EQ(what_is_at(path), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedReadTest,
                         ::testing::Values(RefusedRead{"directory",
                                                       [](const auto& d) {
                                                         fs::create_directory(d / "d");
                                                         return d / "d";
                                                       },
                                                       "Is a directory"},
                                           // A plain open would wait here for a writer for ever.
                                           RefusedRead{"named_pipe",
                                                       [](const auto& d) {
                                                         ::mkfifo((d / "p").c_str(), 0644);
                                                         return d / "p";
                                                       },
                                                       "named pipe"},
                                           // Endless bytes: read as a file, memory would fill.
                                           RefusedRead{"link_to_dev_zero",
                                                       [](const auto& d) {
                                                         // The link is followed for reading, so the refusal
                                                         // has to come from what it leads to.
                                                         fs::create_symlink("/dev/zero", d / "z");
                                                         return d / "z";
                                                       },
                                                       "device"},
                                           RefusedRead{"missing",
                                                       [](const auto& d) { return d / "absent"; },
                                                       "No such file or directory"},
                                           RefusedRead{"dangling_link",
                                                       [](const auto& d) {
                                                         // The link exists but its target does not, and the
                                                         // reason is the same as for a path that is absent.
                                                         fs::create_symlink(d / "gone", d / "l");
                                                         return d / "l";
                                                       },
                                                       "No such file or directory"},
                                           RefusedRead{"over_the_limit",
                                                       [](const auto& d) {
                                                         // Nine bytes, one more than the limit of 8.
                                                         d.write("big", "123456789");
                                                         return d / "big";
                                                       },
                                                       "larger than the 8 bytes"}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(FileReaderTest, ReadsRegularFilesAndLinksToThemUpToTheLimit) {
  const ScratchDirectory dir;
  dir.write("eight", "12345678");
  fs::create_symlink(dir / "eight", dir / "link");
  for (const char* name : {"eight", "link"}) {
    // Eight bytes with a limit of 8: the limit itself is still allowed.
    const FileBytes read = read_whole_file(dir / name, 8);
    ASSERT_TRUE(read.ok()) << read.error->message();
    EXPECT_EQ(read.bytes, bytes_of("12345678"));
  }
  dir.write("empty", "");
  const FileBytes empty = read_whole_file(dir / "empty", 8);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.bytes.empty());

  // A file that says it is empty but is not (as /proc's are, or one that
  // grew after it was looked at) is read to its end, within the limit.
  const FileBytes status = read_whole_file("/proc/self/status", 1 << 16);
  ASSERT_TRUE(status.ok()) << status.error->message();
  EXPECT_EQ(std::string(status.bytes.begin(), status.bytes.begin() + 5), "Name:");
  // The limit has to hold for the bytes that arrive, since the size reported for this file is 0
  // and would pass a check made beforehand.
  const FileBytes cut = read_whole_file("/proc/self/status", 8);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error->reason.find("larger than the 8 bytes"), std::string::npos);

  // A short file fills only the start of the block; the rest stays.
  dir.write("two", "ab");
  // The dots stand for what the caller had in the block; two bytes read turn "...." into "ab..".
  std::vector<std::uint8_t> block(4, '.');
  const FileStart start = read_file_start(dir / "two", block);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start.count, 2u);
  EXPECT_EQ(block, bytes_of("ab.."));
}

TEST(FileReaderUnprivilegedTest, AnUnreadableFileSaysPermissionDenied) {
  // Permission bits do not stop root from reading, so the read would succeed and the test would
  // fail for the wrong reason.
  if (running_as_root()) GTEST_SKIP() << "root reads any file (checked by the unprivileged run)";
  const ScratchDirectory dir;
  dir.write("secret", "x");
  fs::permissions(dir / "secret", fs::perms::none);
  const FileBytes read = read_whole_file(dir / "secret", 8);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error->reason, "Permission denied");
}

TEST(FileReaderTest, EveryImageFileFitsTheImageLimit) {
  std::size_t largest = 0;
  for (const ImageFile& file : image_catalogue())
    largest = std::max<std::size_t>(largest, file.size);
  // Equality guards both directions: a smaller limit would refuse a valid image, and a larger one
  // would let through files bigger than the catalogue knows.
  EXPECT_EQ(largest, largest_file_size(FileKind::image)) << "the limit is the largest valid image";
}

TEST(FileReaderTest, GameFileNamesMatchRegardlessOfCase) {
  const ScratchDirectory dir;
  dir.write("head_a.bin", "h");
  // The result carries the name as it is on disk, not as it was asked for.
  EXPECT_EQ(game_file_path(dir.path(), "HEAD_A.BIN"), dir / "head_a.bin");
  const FileBytes read = read_game_file(dir.path(), "Head_A.Bin", FileKind::image);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, bytes_of("h"));
  // An exact name wins over one that differs in case.
  dir.write("HEAD_A.BIN", "H");
  EXPECT_EQ(game_file_path(dir.path(), "HEAD_A.BIN"), dir / "HEAD_A.BIN");
  // With no match in either case, the path keeps the requested name, so a later open fails with an
  // error that shows it.
  EXPECT_EQ(game_file_path(dir.path(), "BODY.BIN"), dir / "BODY.BIN");
}

// ---- writing: targets that must come through a failed write unchanged ----

struct RefusedWrite {
  const char* what;
  std::function<fs::path(const ScratchDirectory&)> make;
  const char* reason;
};

// Separate from the reading suite because the refusals differ: a link to a regular file can be
// read but not written through.
class RefusedWriteTest : public ::testing::TestWithParam<RefusedWrite> {};

// Takes the state of the target, of a neighbour and of the directory's listing, attempts one
// write, and expects the three to be unchanged.
TEST_P(RefusedWriteTest, LeavesTheTargetAndItsDirectoryAsTheyWere) {
  const ScratchDirectory dir;
  // Serves as the target of link_to_a_file, where a write that followed the link would damage it,
  // and as a bystander in the other cases.
  dir.write("other", "another file's bytes");
  const fs::path path = GetParam().make(dir);
  const std::string before = what_is_at(path);
  const std::string other_before = what_is_at(dir / "other");
  // Names left over from an unfinished replacement would show here, even when the target itself is
  // intact.
  const std::string listing_before = dir.listing();

  const auto error = write_whole_file(path, "new bytes");
  ASSERT_TRUE(error.has_value());
  // The error carries the path as the caller gave it, not the place a link leads to.
  EXPECT_EQ(error->path, path.string());
  EXPECT_NE(error->reason.find(GetParam().reason), std::string::npos) << error->message();

  EXPECT_EQ(what_is_at(path), before);
  EXPECT_EQ(what_is_at(dir / "other"), other_before);
  EXPECT_EQ(dir.listing(), listing_before) << "no file made or removed";
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedWriteTest,
                         ::testing::Values(
                             // As root, the old writer removed a device it could not write.
                             RefusedWrite{"full_device", full_device, "No space left on device"},
                             RefusedWrite{"named_pipe_without_reader",
                                          [](const auto& d) {
                                            ::mkfifo((d / "p").c_str(), 0644);
                                            return d / "p";
                                          },
                                          "No such device or address"},
                             RefusedWrite{"link_to_a_file",
                                          [](const auto& d) {
                                            fs::create_symlink(d / "other", d / "l");
                                            return d / "l";
                                          },
                                          "symbolic link to a file"},
                             RefusedWrite{"dangling_link",
                                          [](const auto& d) {
                                            fs::create_symlink(d / "would_be_made", d / "l");
                                            return d / "l";
                                          },
                                          "symbolic link to nothing"},
                             RefusedWrite{"link_to_a_directory",
                                          [](const auto& d) {
                                            fs::create_symlink(d.path(), d / "l");
                                            return d / "l";
                                          },
                                          "symbolic link to a directory"},
                             RefusedWrite{"directory",
                                          [](const auto& d) {
                                            fs::create_directory(d / "d");
                                            return d / "d";
                                          },
                                          "Is a directory"},
                             // Refused even by root, for whom the mode does not bind.
                             RefusedWrite{"read_only_file",
                                          [](const auto& d) {
                                            d.write("ro", "kept");
                                            fs::permissions(d / "ro", fs::perms::owner_read |
                                                                          fs::perms::group_read);
                                            return d / "ro";
                                          },
                                          "Permission denied"},
                             // The other name would keep the old bytes and this one
                             // would lose them: which file is meant is not clear.
                             RefusedWrite{"file_with_two_names",
                                          [](const auto& d) {
                                            fs::create_hard_link(d / "other", d / "h");
                                            return d / "h";
                                          },
                                          "has 2 names (hard links)"},
                             RefusedWrite{"missing_directory",
                                          [](const auto& d) { return d / "no" / "file"; },
                                          "No such file or directory"}),
                         [](const auto& test) { return std::string(test.param.what); });

// A name at the length limit leaves no room for the usual temporary name
// (".NAME.XXXXXX"); the writer falls back to a short one in the same
// directory, and leaves nothing else.
TEST(FileWriterTest, LongNamesAndPathsAreWrittenThroughAShortTemporaryName) {
  const ScratchDirectory dir;
  const std::string longest_name(249, 'n');
  fs::path deep = dir.path();
  while (deep.string().size() < 4090 - 250) deep /= std::string(200, 'd');
  fs::create_directories(deep);
  const fs::path deepest = deep / std::string(4090 - deep.string().size() - 1, 'p');
  ASSERT_EQ(deepest.string().size(), 4090u);
  for (const fs::path& target : {dir / longest_name, deepest}) {
    SCOPED_TRACE(target.string().size());
    for (const char* bytes : {"first", "second"}) {  // new, then replaced
      const auto error = write_whole_file(target, bytes);
      EXPECT_FALSE(error.has_value()) << error->message();
      std::string read_back;
      std::ifstream(target) >> read_back;
      EXPECT_EQ(read_back, bytes);
      std::size_t files = 0;
      for (const auto& entry : fs::directory_iterator(target.parent_path()))
        files += entry.is_regular_file();
      EXPECT_EQ(files, 1u) << "a temporary file was left";
    }
    fs::remove(target);
  }
}

// While a guard is set, no writer but the game's own save replaces what it
// names, whatever the target allows.
TEST(FileWriterTest, AGuardedTargetIsRefusedToAllButTheGamesOwnSave) {
  const ScratchDirectory dir;
  dir.write("CONFIG.BOT", "kept");
  dir.write("other", "free");
  set_write_guard([&](const fs::path& target) -> std::optional<std::string> {
    if (target.filename() == "CONFIG.BOT") return std::string("the game's CONFIG.BOT");
    return std::nullopt;
  });
  for (const WriteTarget allowed : {WriteTarget::any, WriteTarget::regular_file}) {
    const auto error = write_whole_file(dir / "CONFIG.BOT", "new", allowed);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "cannot write " + (dir / "CONFIG.BOT").string() +
                                    ": is the game's CONFIG.BOT, not written");
  }
  EXPECT_EQ(dir.read("CONFIG.BOT"), "kept");
  EXPECT_FALSE(write_whole_file(dir / "other", "written"));
  EXPECT_FALSE(write_whole_file(dir / "CONFIG.BOT", "saved", WriteTarget::game_file));
  EXPECT_EQ(dir.read("CONFIG.BOT"), "saved");
  set_write_guard({});
  EXPECT_FALSE(write_whole_file(dir / "CONFIG.BOT", "free again"));
  EXPECT_EQ(dir.listing(), "CONFIG.BOT\nother\n");
}

TEST(FileWriterTest, AnImmutableFileStaysAsItWas) {
  const ScratchDirectory dir;
  dir.write("fixed", "kept");
  // Needs both the privilege and a file system that has the flag; without them there is nothing to
  // test.
  if (!make_immutable(dir / "fixed", true))
    GTEST_SKIP() << "no immutable files here (needs root on a file system that has them)";
  const auto error = write_whole_file(dir / "fixed", "new");
  // Cleared before the assertions, because a failed one leaves the test and an immutable file
  // cannot be deleted with its directory.
  make_immutable(dir / "fixed", false);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->reason, "Operation not permitted");
  EXPECT_EQ(dir.read("fixed"), "kept");
  EXPECT_EQ(dir.listing(), "fixed\n");
}

// ---- writing: what is written ----

TEST(FileWriterTest, ANewFileGetsTheUsualModeAndNothingElseIsLeft) {
  const ScratchDirectory dir;
  // A mask of 027 takes write from the group and everything from others, so 0666 becomes 0640. The
  // old mask is put back before the assertions, since it belongs to the whole process.
  const mode_t old_mask = ::umask(027);
  const auto error = write_whole_file(dir / "new", "bytes");
  ::umask(old_mask);
  ASSERT_FALSE(error) << error->message();
  EXPECT_EQ(dir.read("new"), "bytes");
  EXPECT_EQ(fs::status(dir / "new").permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(dir.listing(), "new\n");
  // A mask that would leave the owner locked out (the browser's file system
  // reports 0777) still gives a file its owner can read back.
  const mode_t browser_mask = ::umask(0777);
  // By the mask alone the mode would be 0; read and write for the owner remain, which gives 0600.
  const auto locked = write_whole_file(dir / "owner", "bytes");
  ::umask(browser_mask);
  ASSERT_FALSE(locked) << locked->message();
  EXPECT_EQ(fs::status(dir / "owner").permissions(), static_cast<fs::perms>(0600));
}

TEST(FileWriterTest, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
  const ScratchDirectory dir;
  dir.write("old", "a much longer old content");
  // A mode that a new file would hardly get from the umask, so finding it afterwards means it was
  // carried over from the old file.
  fs::permissions(dir / "old", static_cast<fs::perms>(0604));
  struct stat before {};
  ::stat((dir / "old").c_str(), &before);
  const auto error = write_whole_file(dir / "old", "short");
  ASSERT_FALSE(error) << error->message();
  // The new content is shorter than the old, so bytes left from the old file would show up at the
  // end.
  EXPECT_EQ(dir.read("old"), "short");
  EXPECT_EQ(fs::status(dir / "old").permissions(), static_cast<fs::perms>(0604));
  struct stat after {};
  ::stat((dir / "old").c_str(), &after);
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number. Other hard links to the old file would keep the old content.
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed into place";
  EXPECT_EQ(dir.listing(), "old\n");
}

// A link to a device is followed, unlike a link to a file, and neither the link nor the pipe may
// be replaced by a regular file.
TEST(FileWriterTest, DevicesAndPipesAreWrittenDirectly) {
  const ScratchDirectory dir;
  fs::create_symlink("/dev/null", dir / "null");
  {
    FileWriter writer(dir / "null");
    ASSERT_TRUE(writer.is_open());
    // False tells the caller beforehand that write_at will fail, so a header has to be complete
    // when it is first written.
    EXPECT_FALSE(writer.can_rewrite());
    EXPECT_TRUE(writer.write("anything"));
    EXPECT_FALSE(writer.write_at(0, bytes_of("x"))) << "a device cannot go back";
  }
  EXPECT_TRUE(fs::is_symlink(dir / "null"));

  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  // The reader is opened first because the writer is refused on a pipe that has none. O_NONBLOCK
  // lets this open return although no writer exists yet.
  const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // Sixteen bytes fit in the pipe's buffer, so one process can write them and then read them back
  // without blocking.
  const auto error = write_whole_file(dir / "pipe", "through the pipe");
  char got[64] = {};
  const ssize_t n = ::read(reader, got, sizeof got);
  ::close(reader);
  ASSERT_FALSE(error) << error->message();
  // read returns -1 on failure, which would become a huge length as a size_t; clamping to 0 gives
  // an empty string and a plain mismatch.
  EXPECT_EQ(std::string(got, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
            "through the pipe");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// With WriteTarget::regular_file, targets that the default accepts, such as a link to /dev/null,
// are refused too. An existing regular file is still replaced.
TEST(FileWriterTest, ProgramFilesMustBeRegular) {
  const ScratchDirectory dir;
  ::mkfifo((dir / "pipe").c_str(), 0644);
  fs::create_symlink("/dev/null", dir / "null");
  dir.write("file", "old");
  fs::create_symlink(dir / "file", dir / "link");
  for (const char* name : {"pipe", "null", "link"}) {
    const auto error = write_whole_file(dir / name, "x", WriteTarget::regular_file);
    ASSERT_TRUE(error.has_value()) << name;
  }
  EXPECT_EQ(dir.read("file"), "old");
  // The result holds an error or nothing, so false here means the write succeeded.
  EXPECT_FALSE(write_whole_file(dir / "file", "new", WriteTarget::regular_file));
  EXPECT_EQ(dir.read("file"), "new");
}

TEST(FileWriterTest, GoingBackOverWrittenBytesFillsInAHeader) {
  const ScratchDirectory dir;
  FileWriter writer(dir / "out");
  ASSERT_TRUE(writer.can_rewrite());
  writer.write("????body");
  // Four bytes at offset 0 overwrite the four question marks and leave "body" in place.
  writer.write_at(0, bytes_of("head"));
  // The content appears under its own name once finish succeeds, so the file is read after this
  // call.
  ASSERT_FALSE(writer.finish());
  EXPECT_EQ(dir.read("out"), "headbody");
}

TEST(FileWriterTest, AWriterNotFinishedLeavesNothing) {
  const ScratchDirectory dir;
  dir.write("kept", "old");
  {
    // Both writers go out of scope without finish, one for a new name and one over an existing
    // file. Their half-written data must be dropped, leaving the old file and no other name.
    FileWriter fresh(dir / "fresh");
    FileWriter replacing(dir / "kept");
    fresh.write("half");
    replacing.write("half");
  }
  EXPECT_EQ(dir.listing(), "kept\n");
  EXPECT_EQ(dir.read("kept"), "old");
}

// A write that runs out of room half way (the file size limit stands in for
// a full disk: the same failed write(2), without mounting anything). Run in
// a child, which the limit and its signal may not outlive.
TEST(FileWriterTest, AWriteThatRunsOutOfRoomLeavesNoEmptyOrHalfFile) {
  const ScratchDirectory dir;
  dir.write("kept", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process. Ignored, it lets the write fail with EFBIG, so the
    // writer gets to handle the error.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 3 bytes, so either text is cut off part of the way through.
    const rlimit limit{3, 3};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto fresh = write_whole_file(dir / "fresh", "more than three bytes");
    const auto kept = write_whole_file(dir / "kept", "more than three bytes");
    // Tests that both errors exist before reading their reasons. The child reports through its
    // exit code and leaves by _exit, which skips destructors, so the directory is still there for
    // the parent to inspect.
    const bool both_failed =
        fresh && kept && fresh->reason == "File too large" && kept->reason == "File too large";
    ::_exit(both_failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a normal exit from death by a signal; the exit code means something just in the first
  // case.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes should fail with EFBIG";
  EXPECT_EQ(dir.listing(), "kept\n");
  EXPECT_EQ(dir.read("kept"), "old");
}

// These need the permission bits to bind: run as an ordinary user (the
// unprivileged script runs them as nobody when the suite runs as root).
TEST(FileWriterUnprivilegedTest, ADirectoryThatMayNotBeWritten) {
  if (running_as_root()) GTEST_SKIP() << "root writes any directory";
  const ScratchDirectory dir;
  dir.write("writable", "old");
  // Mode 0500: names can still be looked up, but none can be added, removed or renamed.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  // No new file can be made...
  const auto error = write_whole_file(dir / "new", "x");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->reason, "Permission denied");
  // ...but a file that may be written is written where it is, whole.
  EXPECT_FALSE(write_whole_file(dir / "writable", "ne"));
  // Write permission has to return before the scratch directory can be emptied and removed.
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(dir.read("writable"), "ne");
  EXPECT_EQ(dir.listing(), "writable\n");
}

TEST(FileWriterUnprivilegedTest, AnotherUsersFileIsLeftAlone) {
  if (running_as_root()) GTEST_SKIP() << "root writes any file";
  if (!fs::exists("/etc/hostname")) GTEST_SKIP() << "no file of root's to try";
  // Taken beforehand so that the comparison covers content as well as mode, since an error alone
  // would not prove the file was left alone.
  const std::string before = what_is_at("/etc/hostname");
  const auto error = write_whole_file("/etc/hostname", "x");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(what_is_at("/etc/hostname"), before);
}

}  // namespace
}  // namespace botnim
