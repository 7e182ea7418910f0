// One command-line shape for both programs: --opt value and --opt=value
// alike, --help and --version, and errors that name the option.
#include "hosts/common/command_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "hosts/sdl/window_options.h"
#include "tools/replay/replay_arguments.h"

namespace botnim {
namespace {

// Runs argument lists through split_options against a small table and checks either the exact
// error text or the options in the order given. The last two checks share one error string, so the
// second failing call has to replace the text the first one left.
TEST(CommandLine, ValuesAttachedOrSeparateAndTheErrorsOfTheShape) {
  static constexpr host::OptionSpec table[] = {{"--help"}, {"--dir", true}, {"--flag"}};
  // The first equals sign ends the name, so "--dir=a=b" gives the name "--dir" and the value
  // "a=b". An unlisted option is reported without its attached part: "--other=1" is named as
  // "--other".
  const struct {
    std::vector<std::string_view> args;
    const char* error;  // nullptr: parses to dir "a=b" (when given) and the flag
  } cases[] = {
      {{"--dir", "a=b", "--flag"}, nullptr},       {{"--dir=a=b", "--flag"}, nullptr},
      {{"--dir"}, "--dir needs a value"},          {{"--dir="}, "--dir needs a value"},
      {{"--dir", ""}, "--dir needs a value"},      {{"--flag=1"}, "--flag takes no value"},
      {{"--other"}, "unknown option \"--other\""}, {{"--other=1"}, "unknown option \"--other\""},
      {{"-x"}, "unknown option \"-x\""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto given = host::split_options(c.args, table, &error);
    if (c.error) {
      EXPECT_FALSE(given) << c.args[0];
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_TRUE(given) << error;
    ASSERT_EQ(given->size(), 2u);
    EXPECT_EQ((*given)[0].name, "--dir");
    EXPECT_EQ((*given)[0].value, "a=b");
    EXPECT_EQ((*given)[1].name, "--flag");
  }
  std::string error;
  // The table has no entry for "-h", so the parser itself has to turn it into "--help".
  const auto help = host::split_options(std::vector<std::string_view>{"-h"}, table, &error);
  ASSERT_TRUE(help);
  EXPECT_EQ((*help)[0].name, "--help");
  // A bad argument a megabyte long is named, not echoed whole.
  const std::string huge(1 << 20, 'x');
  EXPECT_FALSE(host::split_options(std::vector<std::string_view>{huge}, table, &error));
  EXPECT_LT(error.size(), 100u);
  // Control bytes would end the line or reach the terminal.
  EXPECT_FALSE(host::split_options(std::vector<std::string_view>{"--a\n\x1b[2J"}, table, &error));
  // Control bytes come out as visible hex text: the newline as \x0a and the escape as \x1b. The
  // printable "[2J" after them is left as it was.
  EXPECT_EQ(error, "unknown option \"--a\\x0a\\x1b[2J\"");
}

TEST(CommandLine, BothProgramsTakeBothShapesHelpAndVersion) {
  std::string error;
  // The views in an attached list point into these strings. A deque leaves its elements where they
  // are on push_back; a vector could move them and leave earlier views dangling.
  std::deque<std::string> kept;  // the attached forms, kept in place while parsed
  for (const bool attached : {false, true}) {
    auto args = [&](std::string_view name, std::string_view value) {
      kept.push_back(std::string(name) + "=" + std::string(value));
      return attached ? std::vector<std::string_view>{kept.back()}
                      : std::vector<std::string_view>{name, value};
    };
    const auto window = sdl::parse_window_options(args("--dir", "/g"), &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->directory, "/g");
    const auto replay = parse_replay_arguments(args("--dir", "/g"), &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->options.directory, "/g");
    const auto seeded = parse_replay_arguments(args("--seed", "12"), &error);
    ASSERT_TRUE(seeded) << error;
    // The seed arrives as the clock's seconds.
    EXPECT_EQ(seeded->options.clock_seconds, 12u);
    const auto keys = parse_replay_arguments(args("--keys", "6 ESC"), &error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->options.keys.keys.size(), 2u);
    // No keys at all is a script too.
    const auto none = parse_replay_arguments(args("--keys", ""), &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->options.keys.keys.empty());
  }
  for (const std::string_view flag : {"--help", "-h", "--version"}) {
    const std::vector<std::string_view> args{flag};
    const auto window = sdl::parse_window_options(args, &error);
    const auto replay = parse_replay_arguments(args, &error);
    ASSERT_TRUE(window && replay) << flag << ": " << error;
    // One comparison serves both expectations: "--version" means version without help, and the two
    // help spellings mean the reverse.
    const bool version = flag == "--version";
    EXPECT_EQ(window->show_version, version) << flag;
    EXPECT_EQ(replay->show_version, version) << flag;
    EXPECT_EQ(window->show_help, !version) << flag;
    EXPECT_EQ(replay->show_help, !version) << flag;
  }
}

}  // namespace
}  // namespace botnim
