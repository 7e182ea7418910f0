// The game link: every recording a host writes goes through a link and
// comes back the same; links of the first version keep their meaning; and
// a text that is not exactly one game's, however it came to be, is refused
// with a reason.
#include "hosts/common/game_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/key_script_writer.h"
#include "random_recordings.h"

namespace botnim::host {
namespace {

KeyScript parsed(const std::string& text) {
  KeyScriptError error;
  auto script = parse_key_script(text, &error);
  EXPECT_TRUE(script) << error.message();
  return script ? *script : KeyScript{};
}

void expect_same_game(const KeyScript& got, const KeyScript& want, const std::string& shown) {
  EXPECT_EQ(got.seed, want.seed) << shown;
  EXPECT_EQ(got.settings, want.settings) << shown;
  ASSERT_EQ(got.keys.size(), want.keys.size()) << shown;
  for (std::size_t i = 0; i < want.keys.size(); ++i) {
    EXPECT_EQ(got.keys[i].codes, want.keys[i].codes) << shown << " key " << i;
    EXPECT_EQ(got.keys[i].delay_ms, want.keys[i].delay_ms) << shown << " key " << i;
  }
  EXPECT_EQ(got.trailing_wait_ms, want.trailing_wait_ms) << shown;
}

std::string link_of(const KeyScript& script) {
  std::string error;
  const auto text = encode_game_link(script, &error);
  EXPECT_TRUE(text) << error;
  return text ? *text : std::string();
}

// A payload made by hand, with the check and the encoding the format
// describes (written here apart from the encoder's).
std::string link_of_payload(std::vector<std::uint8_t> payload, int version = 1) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : payload) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text = std::to_string(version) + ".";
  std::uint32_t bits = 0;
  int count = 0;
  for (const std::uint8_t b : payload) {
    bits = (bits << 8) | b;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += digits[(bits >> count) & 63];
    }
  }
  if (count > 0) text += digits[(bits << (6 - count)) & 63];
  return text;
}

TEST(GameLink, RandomRecordingsComeBackFromTheirLinks) {
  std::mt19937_64 random(20261221);
  for (int run = 0; run < 400; ++run) {
    const std::string recorded = key_recording_text(testing::random_recording(random, {}));
    const KeyScript script = parsed(recorded);
    const std::string text = link_of(script);
    std::string error;
    const auto back = decode_game_link(text, &error);
    ASSERT_TRUE(back) << error << "\n" << recorded;
    expect_same_game(*back, script, recorded);
    EXPECT_EQ(link_of(*back), text) << "one game, one link";
  }
}

// A host that keeps its recording in memory (the page's Share) makes the
// link the recording's text would make.
TEST(GameLink, ARecordingInMemoryMakesTheLinkOfItsText) {
  std::mt19937_64 random(20270103);
  for (int run = 0; run < 400; ++run) {
    const KeyRecording recording = testing::random_recording(random, {});
    const std::string text = key_recording_text(recording);
    EXPECT_EQ(link_of(script_of(recording)), link_of(parsed(text))) << text;
  }
}

// Held as they are: a link made once must open the same game in every later
// build, and the same game must still make the same link.
TEST(GameLink, LinksOfTheFirstVersionKeepTheirGames) {
  const struct {
    const char* link;
    const char* script;
  } links[] = {
      {"1.AAEAGwDiW6jX", "ESC"},
      {"1.AAAAEtlB_w", ""},
      {"1.AwEAAAAHAA0AMQA3ADIANQAzADPQD_zYHiI",
       "# seed 1\nsettings:none\nENTER 1 7 2 5 3 3 wait:2000"},
      {"1.Bf____8GAH0CABAACMAlNIAZDfAuMsAMM-BdMegHN6CcASAAMgD8GvBm",
       "# seed 4294967295\nsettings:007d02001000\nwait:1200 4 wait:800 ENTER wait:1500 2 "
       "wait:400 3 wait:3000 1 wait:250 7 wait:5000 SPACE 2"},
      {"1.BAADATuC4OWkAUgBTYCV9SovLO9h",
       "settings:empty F1 wait:86400000 UP EXT:77 wait:86400000 wait:3600000"},
      {"1.AU0AAAAEADQADQAyADOgnAG428FI", "# seed 77\n4 ENTER 2 3 wait:20000"},
  };
  for (const auto& held : links) {
    std::string error;
    const auto game = decode_game_link(held.link, &error);
    ASSERT_TRUE(game) << held.link << ": " << error;
    expect_same_game(*game, parsed(held.script), held.link);
    EXPECT_EQ(link_of(parsed(held.script)), held.link);
  }
}

TEST(GameLink, AWholeGameIsAShortLink) {
  // Sixty keys, each after up to ten seconds' thought: a long game of Nim.
  std::mt19937_64 random(7);
  KeyScript script;
  script.seed = 123456789;
  script.settings = ScriptSettings{.file_found = true, .bytes = {0x00, 0x7d, 2, 0, 16, 0}};
  for (int i = 0; i < 60; ++i)
    script.keys.push_back({{static_cast<std::uint8_t>('1' + random() % 7)},
                           static_cast<std::int64_t>(random() % 10'000)});
  script.trailing_wait_ms = 5000;
  EXPECT_LT(link_of(script).size(), 400u);
}

TEST(GameLink, ScriptsNoLinkCanHoldAreRefused) {
  KeyScript odd_codes;
  odd_codes.keys.push_back({{0x12, 0x34}, 0});
  KeyScript long_settings;
  long_settings.settings =
      ScriptSettings{.file_found = true, .bytes = std::vector<std::uint8_t>(65)};
  KeyScript too_many;
  too_many.keys.assign(4000, {{'1'}, 100});
  KeyScript too_long_waits;
  too_long_waits.keys.assign(2, {{'1'}, longest_total_wait_ms});
  const struct {
    const KeyScript* script;
    const char* reason;
  } cases[] = {{&odd_codes, "not a PC key"},
               {&long_settings, "65 bytes"},
               {&too_many, "too long for a link (4000 keys"},
               {&too_long_waits, "waits add up"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(encode_game_link(*c.script, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(GameLink, HostileTextsAreRefusedWithAReason) {
  const std::string good = "1.AwEAAAAHAA0AMQA3ADIANQAzADPQD_zYHiI";
  std::string flipped = good;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "holds no game"},
      {good.substr(0, good.size() - 1), "damaged or cut short"},
      {good.substr(0, 20), "damaged or cut short"},
      {"1.", "damaged or cut short"},
      {flipped, "check does not match"},
      {good + "=", "holds \"=\" at character 38"},
      {good + "A", "damaged or cut short"},
      {std::string(8001, 'A'), "too long (8001 characters, at most 8000)"},
      {"1." + std::string(1 << 20, 'A'), "too long (1048578 characters"},
      {"2" + good.substr(1), "of version 2; this page reads version 1"},
      {"0" + good.substr(1), "of version 0"},
      {"v1." + good.substr(2), "not a game link"},
      {good.substr(2), "not a game link"},
      {"1.AwEAAAAHAA0AMQ\xc3\xa9"
       "3ADIANQAzADPQD_zYHiI",
       "a byte of code 195 at character 17"},
      {"1.AwEAAAAH AA0AMQA3ADIANQAzADPQD_zYHiI", "a byte of code 32 at character 11"},
      {std::string("1.AwEAAAAH\0AA0AMQA3ADIANQAzADPQD_zYHiI", 37), "a byte of code 0"},
      // Right checks over payloads no encoder makes.
      {link_of_payload({0x08, 0, 0}), "unknown flags"},
      {link_of_payload({0x06, 0, 0}), "unknown flags"},
      {link_of_payload({0x01, 1, 2}), "no seed"},
      {link_of_payload({0x04, 65}), "settings"},
      {link_of_payload({0x04, 3, 1, 2}), "settings"},
      {link_of_payload({0x00, 0x80, 0x00, 0}), "the number of keys"},  // 0 in two bytes
      {link_of_payload({0x00, 9, 0x00, '1', 0}), "the number of keys"},
      {link_of_payload({0x00, 1, 0x03, '1', 0}), "key 1"},  // kind 3
      {link_of_payload({0x00, 1, 0x80, 0x00, '1', 0}), "key 1"},
      {link_of_payload({0x00, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
       "the last wait"},
      {link_of_payload({0x00, 0, 0, 0}), "bytes after the game"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(decode_game_link(c.text, &error)) << c.text.substr(0, 60);
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << c.text.substr(0, 60) << ": " << error << " (wanted: " << c.reason << ")";
  }
  // The hand-made payloads are right apart from what each case breaks.
  std::string error;
  EXPECT_TRUE(decode_game_link(link_of_payload({0x00, 1, 0x00, '1', 0}), &error)) << error;
  EXPECT_EQ(link_of_payload({0x00, 1, 0x00, 27, 0}), "1.AAEAGwDiW6jX");
}

// However a link is cut or a character of it changed, it opens no game.
TEST(GameLink, NoCutOrChangedLinkOpensAGame) {
  const std::string good = link_of(parsed(
      "# seed 4294967295\nsettings:007d02001000\nwait:1200 4 wait:800 ENTER 2 3 wait:3000 1 7"));
  for (std::size_t length = 0; length < good.size(); ++length) {
    std::string error;
    EXPECT_FALSE(decode_game_link(good.substr(0, length), &error)) << length;
  }
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (std::size_t at = 2; at < good.size(); ++at)
    for (const char c : digits) {
      if (c == good[at]) continue;
      std::string changed = good;
      changed[at] = c;
      std::string error;
      EXPECT_FALSE(decode_game_link(changed, &error)) << changed;
    }
}

TEST(GameLink, TheAddressHoldsTheGameInItsFragment) {
  const struct {
    const char* base;
    const char* address;
  } cases[] = {
      {"https://example.org/nim/", "https://example.org/nim/#game=1.X"},
      {"https://example.org/nim/index.html", "https://example.org/nim/index.html#game=1.X"},
      {"http://127.0.0.1:8000/?fast=1", "http://127.0.0.1:8000/?fast=1#game=1.X"},
      {"https://example.org/#top", "https://example.org/#game=1.X"},
  };
  for (const auto& c : cases) EXPECT_EQ(game_link_address(c.base, "1.X"), c.address) << c.base;
}

}  // namespace
}  // namespace botnim::host
