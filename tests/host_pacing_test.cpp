// Pacing of the virtual clock against a fake wall clock, the sound stream
// made from the speaker's signal, and the repeats of a held key.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/pacer.h"
#include "hosts/common/typematic.h"
#include "machine/speaker_audio.h"

namespace botnim::host {
namespace {

constexpr virtual_time::Nanoseconds ms = 1'000'000;

class FakeHost : public PacingHost {
 public:
  virtual_time::Nanoseconds wall = 0;
  virtual_time::Nanoseconds oversleep = 0;  // each nap lasts this much longer
  std::vector<virtual_time::Nanoseconds> naps;
  int services = 0;
  bool stop = false;

  virtual_time::Nanoseconds wall_now() override { return wall; }
  void nap(virtual_time::Nanoseconds d) override {
    naps.push_back(d);
    wall += d + oversleep;
  }
  void service() override { ++services; }
  bool stopping() override { return stop; }
  virtual_time::Nanoseconds napped() const {
    virtual_time::Nanoseconds total = 0;
    for (auto d : naps) total += d;
    return total;
  }
};

TEST(HostPacer, SleepsAwayAVirtualLeadInShortServicedNaps) {
  FakeHost host;
  host.wall = 5000 * ms;
  Pacer pacer;
  pacer.start(0, host.wall);
  pacer.keep_in_step(45 * ms, host);  // a 45 ms busy wait
  EXPECT_EQ(host.napped(), 45 * ms);
  for (auto d : host.naps) EXPECT_LE(d, Pacer::longest_nap);
  EXPECT_EQ(host.services, static_cast<int>(host.naps.size()));
  EXPECT_EQ(pacer.lead(45 * ms, host.wall), 0);
  // Oversleeping leaves virtual time behind; the next wait is shorter by it.
  host.naps.clear();
  host.oversleep = ms;
  pacer.keep_in_step(65 * ms, host);
  EXPECT_EQ(pacer.lead(65 * ms, host.wall), -ms);
  host.naps.clear();
  host.oversleep = 0;
  pacer.keep_in_step(85 * ms, host);
  EXPECT_EQ(host.napped(), 19 * ms);
}

TEST(HostPacer, TinyLeadsAreNotSleptAndALagIsCaughtUpWithoutSleeping) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  pacer.keep_in_step(Pacer::slack - 1, host);
  EXPECT_TRUE(host.naps.empty());
  // The host is slow: 200 ms of wall time for 100 ms of virtual time.
  host.wall = 200 * ms;
  pacer.keep_in_step(100 * ms, host);
  EXPECT_TRUE(host.naps.empty());
  EXPECT_GE(host.services, 1);  // events are still looked after
  // Virtual time races on until it is level with the wall again...
  host.wall = 210 * ms;
  pacer.keep_in_step(205 * ms, host);
  EXPECT_TRUE(host.naps.empty());
  // ...and from there on it is paced again.
  pacer.keep_in_step(230 * ms, host);
  EXPECT_EQ(host.napped(), 20 * ms);
}

TEST(HostPacer, AStallIsForgivenAndQuittingStopsTheSleep) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  host.wall = 3000 * ms;  // the host was suspended for three seconds
  pacer.keep_in_step(10 * ms, host);
  EXPECT_TRUE(host.naps.empty());
  // After the stall, a wait is a real wait again, not a three-second sprint.
  pacer.keep_in_step(60 * ms, host);
  EXPECT_EQ(host.napped(), 50 * ms);
  EXPECT_EQ(pacer.virtual_at(host.wall), 60 * ms);

  host.naps.clear();
  host.stop = true;
  pacer.keep_in_step(10'000 * ms, host);
  EXPECT_TRUE(host.naps.empty());
}

// A sound device that plays at a fixed pace from wall time 0.
class FakeSink : public AudioSink {
 public:
  std::vector<std::int16_t> received;
  std::int64_t played = 0;  // samples the device has taken
  bool drains_instantly = true;
  std::int64_t queued_samples() override {
    return drains_instantly ? 0 : static_cast<std::int64_t>(received.size()) - played;
  }
  void queue(std::span<const std::int16_t> samples) override {
    received.insert(received.end(), samples.begin(), samples.end());
  }
};

TEST(HostAudioFeed, SamplesSitAtTheirVirtualTimesWhateverTheChunks) {
  // Clicks and a tone at known times, like a burst followed by a sweep.
  SpeakerSignal signal;
  signal.change(10 * ms, SpeakerSegment::Kind::high, 0);
  signal.change(11 * ms, SpeakerSegment::Kind::low, 0);
  signal.change(20 * ms, SpeakerSegment::Kind::square, 477);
  signal.change(22 * ms, SpeakerSegment::Kind::low, 0);
  SpeakerSignal whole = signal;  // for one rendering in a single block

  AudioFeed feed(0);
  FakeSink sink;
  // Virtual time advances by uneven steps, as a program's waits do.
  for (virtual_time::Nanoseconds now = 0; now <= 40 * ms; now += 1'234'567)
    feed.feed(signal, now, sink);
  feed.feed(signal, 40 * ms, sink);
  ASSERT_EQ(sink.received.size(), 40u * 48);  // 48 samples a millisecond, none beyond now

  std::vector<std::int16_t> expected(sink.received.size());
  SpeakerAudio().render(whole, 0, expected);
  // Chunk edges may move a period's end by a nanosecond, nothing more.
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_NEAR(sink.received[i], expected[i], 2) << "sample " << i;
  // The first sound is the click at 10 ms: sample 480.
  for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(sink.received[i], 0) << i;
  EXPECT_GT(sink.received[480], 1000);
  // What has been played is gone from the signal.
  EXPECT_LE(signal.segments().size(), 1u);
}

TEST(HostAudioFeed, KeepsTheQueueShortAndSkipsABacklog) {
  SpeakerSignal signal;
  AudioFeed feed(0);
  FakeSink sink;
  sink.drains_instantly = false;
  feed.feed(signal, 100 * ms, sink);
  EXPECT_EQ(static_cast<std::int64_t>(sink.received.size()), AudioFeed::target_queue);
  feed.feed(signal, 110 * ms, sink);  // the device has played nothing yet
  EXPECT_EQ(static_cast<std::int64_t>(sink.received.size()), AudioFeed::target_queue);
  sink.played = 480;  // 10 ms played: 10 ms more is queued
  feed.feed(signal, 110 * ms, sink);
  EXPECT_EQ(sink.received.size(), static_cast<std::size_t>(AudioFeed::target_queue + 480));
  EXPECT_EQ(feed.position(), 40 * ms);
  // Two seconds of virtual time go by while the device takes nothing: the
  // stream jumps to the present instead of playing old sound late.
  sink.played = static_cast<std::int64_t>(sink.received.size());
  feed.feed(signal, 2110 * ms, sink);
  EXPECT_EQ(feed.position(), 2110 * ms);
  EXPECT_EQ(static_cast<std::int64_t>(sink.received.size()) - sink.played, AudioFeed::target_queue);
}

TEST(HostTypematic, RepeatsAfterHalfASecondThenTenTimesASecond) {
  Typematic t;
  const KeyCodes plus = KeyCodes::character('+');
  t.pressed(1, plus, 1000 * ms);
  EXPECT_FALSE(t.due(1499 * ms));
  EXPECT_EQ(t.due(1500 * ms), plus);
  EXPECT_FALSE(t.due(1500 * ms));
  EXPECT_FALSE(t.due(1599 * ms));
  EXPECT_EQ(t.due(1600 * ms), plus);
  ASSERT_TRUE(t.next_due());
  EXPECT_EQ(*t.next_due(), 1700 * ms);
  t.released(1);
  EXPECT_FALSE(t.due(5000 * ms));
  EXPECT_FALSE(t.next_due());
}

TEST(HostTypematic, OnlyTheLastKeyRepeatsAndAStallGivesOneRepeat) {
  Typematic t;
  const KeyCodes up = KeyCodes::extended(0xE0, 72);
  const KeyCodes minus = KeyCodes::character('-');
  t.pressed(1, up, 0);
  t.pressed(2, minus, 100 * ms);
  t.released(1);  // letting go of the older key changes nothing
  EXPECT_EQ(t.due(600 * ms), minus);
  // The host stalls for ten seconds: one repeat, then the normal pace.
  EXPECT_EQ(t.due(10'600 * ms), minus);
  EXPECT_FALSE(t.due(10'650 * ms));
  EXPECT_EQ(t.due(10'700 * ms), minus);
  t.release_all();
  EXPECT_FALSE(t.due(20'000 * ms));
}

}  // namespace
}  // namespace botnim::host
