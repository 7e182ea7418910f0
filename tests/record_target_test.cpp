// Where --record writes: relative to where botnim was started, never onto
// one of the game's files, and with an end screen that is not the
// recording itself.
#include "hosts/sdl/record_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/common/game_file_target.h"
#include "machine/file_writer.h"

namespace botnim::sdl {
namespace {

namespace fs = std::filesystem;

TEST(EndScreenPath, DiffersFromTheRecordingWhateverItsName) {
  const struct {
    const char* keys;
    const char* end_screen;
  } cases[] = {
      {"/x/game.keys", "/x/game.png"},
      {"/x/game", "/x/game.png"},
      {"/x/game.png", "/x/game.end.png"},
      {"/x/a.b.png", "/x/a.b.end.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(end_screen_path(c.keys), c.end_screen) << c.keys;
}

class RecordTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("botnim_record_target_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    game_ = root_ / "game";
    start_ = root_ / "home";
    fs::create_directories(game_);
    fs::create_directories(start_);
    for (const auto& name : files_) std::ofstream(game_ / name) << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::optional<RecordTarget> target(const fs::path& given, std::string* error) {
    return record_target(given, start_, game_, files_, own_, error);
  }
  fs::path root_;
  fs::path game_;
  fs::path start_;
  std::vector<std::string> files_ = {"CONFIG.BOT", "HEAD_A.BIN", "BODY.BIN"};
  std::vector<fs::path> own_;
};

TEST_F(RecordTargetTest, ARelativePathIsTakenFromTheStartDirectory) {
  std::string error;
  const auto relative = target("rec/game.keys", &error);
  ASSERT_TRUE(relative) << error;
  EXPECT_EQ(relative->keys, start_ / "rec/game.keys");
  EXPECT_EQ(relative->end_screen, start_ / "rec/game.png");
  // A new recording of its own in the game directory is the player's file.
  EXPECT_TRUE(target(game_ / "game.keys", &error)) << error;
}

TEST_F(RecordTargetTest, TheGamesOwnFilesAreRefusedForTheRecordingAndItsEndScreen) {
  files_.push_back("SHOT.PNG");  // a game file an end screen could land on
  std::ofstream(game_ / "SHOT.PNG") << "x";
  fs::create_hard_link(game_ / "HEAD_A.BIN", start_ / "linked.keys");
  const struct {
    fs::path path;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {game_ / "CONFIG.BOT", "the recording"},
      {game_ / "config.bot", "the recording"},  // found regardless of case, as the game finds it
      {game_ / "HEAD_A.BIN", "the recording"},
      {game_ / ".." / "game" / "BODY.BIN", "the recording"},  // the directory named another way
      {start_ / "linked.keys", "the recording"},              // the same file under another name
      {game_ / "shot.keys", "its end screen"},                // would draw over SHOT.PNG
      {game_ / "HEAD_A.BIN.keys", nullptr},
      {start_ / "CONFIG.BOT", nullptr},  // not the game directory's
  };
  for (const auto& c : cases) {
    std::string error;
    const auto found = target(c.path, &error);
    if (!c.refusal) {
      EXPECT_TRUE(found) << c.path << ": " << error;
      continue;
    }
    EXPECT_FALSE(found) << c.path;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_NE(error.find("the game's"), std::string::npos) << error;
  }
}

// The window-state file is the program's own, wherever it is: replaced at
// close, it would undo the recording.
TEST_F(RecordTargetTest, TheWindowStateFileIsRefusedByPathAndAsTheSameFile) {
  fs::create_directories(root_ / "config" / "botling-nim");
  own_.push_back(root_ / "config" / "botling-nim" / "window");
  std::ofstream(own_[0]) << "800x600\n";
  fs::create_hard_link(own_[0], start_ / "state.keys");
  for (const fs::path& path :
       {own_[0], root_ / "config" / "." / "botling-nim" / "window", start_ / "state.keys"}) {
    std::string error;
    EXPECT_FALSE(target(path, &error)) << path;
    EXPECT_NE(error.find("the program's own"), std::string::npos) << error;
  }
  // A state file not made yet is refused by its path alone.
  fs::remove(own_[0]);
  std::string error;
  EXPECT_FALSE(target(own_[0], &error));
  EXPECT_TRUE(target(start_ / "window", &error)) << error;
}

// The guard a program sets for its game directory: every writer refuses
// the game's files (in any case, the directory named any way), while the
// game's own save goes through; gone with the guard.
TEST_F(RecordTargetTest, TheGuardKeepsEveryWriterOffTheGamesFiles) {
  {
    const host::GameFilesGuard guarded(game_, files_);
    for (const fs::path& path : {game_ / "HEAD_A.BIN", game_ / "config.bot",
                                 root_ / "game" / ".." / "game" / "BODY.BIN"}) {
      const auto refused = write_whole_file(path, "over");
      ASSERT_TRUE(refused) << path;
      EXPECT_NE(refused->reason.find("the game's"), std::string::npos) << refused->message();
    }
    EXPECT_FALSE(write_whole_file(game_ / "CONFIG.BOT", "saved", WriteTarget::game_file));
    EXPECT_FALSE(write_whole_file(game_ / "shot.png", "a screenshot"));
  }
  std::ifstream head(game_ / "HEAD_A.BIN");
  std::string bytes;
  head >> bytes;
  EXPECT_EQ(bytes, "x");
  EXPECT_FALSE(write_whole_file(game_ / "HEAD_A.BIN", "y")) << "the guard outlived its scope";
}

}  // namespace
}  // namespace botnim::sdl
