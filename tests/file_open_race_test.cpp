// The reader's look at a file and its open are one step: a path swapped
// between a regular file and something that must never be opened (a named
// pipe, a character device) while it is read is either read as the file or
// refused, and the other thing is never opened. inotify on the pipe or the
// device node sees every open of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "machine/file_reader.h"
#include "machine/file_writer.h"
#include "scratch_directory.h"

namespace botnim {
namespace {

using botnim::testing::ScratchDirectory;

// Counts opens of `watched` while a thread keeps swapping `path` (by
// rename, so it always exists) between a regular file and a link to
// `watched` (or `watched` itself, moved in place) and the reader reads it.
// With `save`, the reads are saves of the program's own file instead.
int opens_during_swaps(const ScratchDirectory& dir, const std::filesystem::path& watched,
                       bool swap_as_link, int reads, bool save = false) {
  const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(notify, 0);
  dir.write("regular", std::string_view("\x01\x00\x02\x00\x3b\x00", 6));
  const std::filesystem::path path = dir / "CONFIG.BOT";
  const std::filesystem::path file_copy = dir / "file.new";
  const std::filesystem::path other_copy = dir / "other.new";
  EXPECT_GE(::inotify_add_watch(notify, watched.c_str(), IN_OPEN), 0);

  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    while (!stop) {
      // A fresh regular file, then the other thing, each renamed over the path.
      std::filesystem::copy_file(dir / "regular", file_copy,
                                 std::filesystem::copy_options::overwrite_existing);
      std::rename(file_copy.c_str(), path.c_str());
      if (swap_as_link) {
        ::symlink(watched.c_str(), other_copy.c_str());
        std::rename(other_copy.c_str(), path.c_str());
      } else {
        std::rename(watched.c_str(), path.c_str());
        std::rename(path.c_str(), watched.c_str());
      }
    }
  });
  int read_as_file = 0;
  for (int i = 0; i < reads; ++i) {
    if (save) {
      const std::uint8_t bytes[6] = {1, 0, 2, 0, 0x3b, 0};
      if (!write_whole_file(path, bytes, WriteTarget::regular_file)) ++read_as_file;
      continue;
    }
    const FileBytes got = read_whole_file(path, FileKind::window_state);
    if (got.ok()) {
      EXPECT_EQ(got.bytes.size(), 6u);
      ++read_as_file;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(read_as_file, 0) << "the swap never showed the regular file";

  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(notify, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(notify);
  return opens;
}

TEST(FileOpenRace, NamedPipeSwappedInIsNeverOpened) {
  for (const bool as_link : {true, false}) {
    SCOPED_TRACE(as_link ? "a link to the pipe" : "the pipe itself");
    ScratchDirectory dir;
    const auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(opens_during_swaps(dir, pipe, as_link, 20000), 0);
  }
}

TEST(FileOpenRace, DeviceSwappedInIsNeverOpened) {
  ScratchDirectory dir;
  const auto device = dir / "zero";
  // A device node of the test's own (/dev/zero's numbers), so that no other
  // process's opens are counted; making one needs root.
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) != 0)
    GTEST_SKIP() << "cannot make a device node here (not root?)";
  for (const bool as_link : {true, false}) {
    SCOPED_TRACE(as_link ? "a link to the device" : "the device itself");
    EXPECT_EQ(opens_during_swaps(dir, device, as_link, 20000), 0);
  }
}

// The program's own file is saved only as a regular file: a link to a pipe
// swapped in is refused or replaced, never opened.
TEST(FileOpenRace, SavingNeverOpensAPipeSwappedIn) {
  ScratchDirectory dir;
  const auto pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(opens_during_swaps(dir, pipe, true, 3000, true), 0);
}

}  // namespace
}  // namespace botnim
