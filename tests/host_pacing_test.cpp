// Pacing of the virtual clock against a fake wall clock (how long each nap
// lasts and what cuts it short), the refresh limit, the sound stream made
// from the speaker's signal and when the sound device must run, and the
// repeats of a held key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hosts/common/audio_feed.h"
#include "hosts/common/frame_gate.h"
#include "hosts/common/pacer.h"
#include "hosts/common/typematic.h"
#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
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
  WakeTimes due;  // a due frame is shown by the next service at or after it

  virtual_time::Nanoseconds wall_now() override { return wall; }
  void nap(virtual_time::Nanoseconds d) override {
    naps.push_back(d);
    wall += d + oversleep;
  }
  void service() override {
    ++services;
    if (due.held_frame && *due.held_frame <= wall) due.held_frame.reset();
  }
  bool stopping() override { return stop; }
  WakeTimes wake_times() override { return due; }
  // A key typed at this wall time is ready at the first look after it.
  std::optional<virtual_time::Nanoseconds> key_typed_at;
  bool keys_ready(Machine& machine) override {
    if (key_typed_at && wall >= *key_typed_at) {
      machine.keys().push(KeyCodes::character('1'));
      key_typed_at.reset();
    }
    return !machine.keys().empty();
  }
  // Set: a host that must yield this often (a page).
  std::optional<virtual_time::Nanoseconds> busy_spell;
  std::optional<virtual_time::Nanoseconds> longest_busy_spell() const override {
    return busy_spell;
  }
  virtual_time::Nanoseconds napped() const {
    virtual_time::Nanoseconds total = 0;
    for (auto d : naps) total += d;
    return total;
  }
};

TEST(HostPacer, NapLengthIsTheLeadCutShortByWhatIsDue) {
  const virtual_time::Nanoseconds wall = 1000 * ms;
  struct Case {
    const char* what;
    virtual_time::Nanoseconds ahead;
    WakeTimes due;
    virtual_time::Nanoseconds nap;
  };
  const Case cases[] = {
      {"silent: the whole lead", 224 * ms, {}, 224 * ms},
      {"silent, a long lead: the longest nap", 900 * ms, {}, Pacer::longest_nap},
      {"sound plays: short naps", 224 * ms, {std::nullopt, std::nullopt, true}, Pacer::sound_nap},
      {"sound plays, a shorter lead", 4 * ms, {std::nullopt, std::nullopt, true}, 4 * ms},
      {"a held frame comes first", 224 * ms, {wall + 7 * ms, std::nullopt, false}, 7 * ms},
      {"a key repeat comes first", 224 * ms, {std::nullopt, wall + 30 * ms, false}, 30 * ms},
      {"the earlier of both", 224 * ms, {wall + 12 * ms, wall + 5 * ms, false}, 5 * ms},
      {"due after the lead", 20 * ms, {wall + 50 * ms, wall + 60 * ms, false}, 20 * ms},
      {"due times already serviced", 40 * ms, {wall, wall - 3 * ms, false}, 40 * ms},
      {"no lead", -5 * ms, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Pacer::nap_length(c.ahead, wall, c.due), c.nap) << c.what;
}

TEST(HostPacer, SleepsAWholeLeadInOneNapWhileSilent) {
  FakeHost host;
  host.wall = 5000 * ms;
  Pacer pacer;
  pacer.start(0, host.wall);
  pacer.keep_in_step(224 * ms, host);  // the slowest tick's delay
  EXPECT_EQ(host.naps, (std::vector<virtual_time::Nanoseconds>{224 * ms}));
  EXPECT_EQ(host.services, 1);
  EXPECT_EQ(pacer.lead(224 * ms, host.wall), 0);
  // Oversleeping leaves virtual time behind; the next wait is shorter by it.
  host.naps.clear();
  host.oversleep = ms;
  pacer.keep_in_step(264 * ms, host);
  EXPECT_EQ(pacer.lead(264 * ms, host.wall), -ms);
  host.naps.clear();
  host.oversleep = 0;
  pacer.keep_in_step(304 * ms, host);
  EXPECT_EQ(host.naps, (std::vector<virtual_time::Nanoseconds>{39 * ms}));
}

TEST(HostPacer, WakesForAHeldFrameAKeyRepeatAndWhileSoundPlays) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  // A frame held back until 7 ms, a key repeating at 30 ms: the 100 ms lead
  // is slept in three naps, serviced in between.
  host.due.held_frame = 7 * ms;
  host.due.key_repeat = 30 * ms;
  pacer.keep_in_step(100 * ms, host);
  EXPECT_EQ(host.naps, (std::vector<virtual_time::Nanoseconds>{7 * ms, 23 * ms, 70 * ms}));
  EXPECT_EQ(host.services, 3);
  // While sound plays the device is fed every sound_nap.
  host.naps.clear();
  host.due = {std::nullopt, std::nullopt, true};
  pacer.keep_in_step(125 * ms, host);
  EXPECT_EQ(host.naps, (std::vector<virtual_time::Nanoseconds>{10 * ms, 10 * ms, 5 * ms}));
}

TEST(HostPacer, TinyLeadsAreNotSleptAndALagIsCaughtUpWithoutSleeping) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  pacer.keep_in_step(Pacer::slack - 1, host);  // less than a frame ahead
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

// The machine whose virtual time the loops move; its own backend only adds
// time up, so the spends the wait makes are seen as the machine's clock.
class PacedMachine : public ::testing::Test {
 protected:
  HeadlessBackend quiet_backend_;
  Machine machine_{quiet_backend_};
};

TEST_F(PacedMachine, AKeyWaitNapsUntilSomethingIsDueAndVirtualTimeRunsWithTheWall) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  // Silence, nothing due: naps as long as they may be; a key repeat due at
  // 600 ms cuts one short. The key typed at 700 ms is found after the nap
  // that reaches it.
  host.due.key_repeat = 600 * ms;
  host.key_typed_at = 700 * ms;
  pacer.wait_for_key(machine_, host);
  EXPECT_EQ(host.naps, (std::vector<virtual_time::Nanoseconds>{
                           Pacer::longest_nap, Pacer::longest_nap, 100 * ms, Pacer::longest_nap}));
  EXPECT_EQ(host.services, 5);
  EXPECT_FALSE(machine_.keys().empty());
  // Virtual time followed the wall through the wait, no further.
  EXPECT_EQ(machine_.now(), host.wall);
  EXPECT_EQ(pacer.lead(machine_.now(), host.wall), 0);
}

TEST_F(PacedMachine, AKeyAlreadyWaitingEndsTheWaitWithoutANap) {
  FakeHost host;
  Pacer pacer;
  pacer.start(0, 0);
  machine_.keys().push(KeyCodes::extended(0, 0x3B));
  pacer.wait_for_key(machine_, host);
  EXPECT_TRUE(host.naps.empty());
  EXPECT_EQ(host.services, 1);
  EXPECT_EQ(machine_.now(), 0);
}

TEST(HostPacer, AHostThatMustYieldNapsForNothingWhenBusyTooLong) {
  struct Case {
    const char* what;
    bool paced;
    std::optional<virtual_time::Nanoseconds> busy_spell;
    std::size_t yields;  // naps of no length over 300 ms of running behind
  };
  const Case cases[] = {
      {"the window: catches up without a nap", true, std::nullopt, 0},
      {"the page, behind: yields every 50 ms", true, 50 * ms, 6},
      {"the page, unpaced: yields every 50 ms", false, 50 * ms, 6},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.busy_spell = c.busy_spell;
    Pacer pacer;
    pacer.set_paced(c.paced);
    pacer.start(0, 0);
    // The host runs behind: each millisecond of wall time does half a
    // millisecond of virtual time (unpaced: whatever the lead).
    for (int step = 1; step <= 300; ++step) {
      host.wall = step * ms;
      pacer.keep_in_step(c.paced ? step * ms / 2 : step * 10 * ms, host);
    }
    EXPECT_EQ(host.naps, std::vector<virtual_time::Nanoseconds>(c.yields, 0)) << c.what;
    EXPECT_GE(host.services, 29) << c.what;  // every service_interval all the same
  }
}

TEST(HostKeyQueue, TakesAKeyWholeOrNotAtAll) {
  KeyQueue queue;
  EXPECT_FALSE(queue.push(KeyCodes{}));  // no codes: nothing
  EXPECT_TRUE(queue.push(KeyCodes::extended(0xE0, 0x48)));
  for (int i = 1; i < static_cast<int>(KeyQueue::capacity); ++i)
    EXPECT_TRUE(queue.push(KeyCodes::character('a')));
  // Full: an extended key is dropped whole, its prefix does not slip in.
  EXPECT_FALSE(queue.push(KeyCodes::extended(0, 0x3B)));
  EXPECT_EQ(queue.keys(), KeyQueue::capacity);
  EXPECT_EQ(queue.pop_code(), 0xE0);
  EXPECT_EQ(queue.pop_code(), 0x48);
  for (int i = 1; i < static_cast<int>(KeyQueue::capacity); ++i) EXPECT_EQ(queue.pop_code(), 'a');
  EXPECT_TRUE(queue.empty());
}

// The loudest sample from `at` to where the modelled speaker's answer to a
// step at `at` has surely shown.
int loudest_after(const std::vector<std::int16_t>& samples, std::size_t at) {
  int loudest = 0;
  for (std::size_t i = at; i < std::min(samples.size(), at + SpeakerModel::lookahead + 8); ++i)
    loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  return loudest;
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
  // Clicks and a tone at known times, like a burst followed by a sweep, then
  // silence and a second click. A feed that forgets what it played (the
  // window's) and one that keeps the signal for a sound file afterwards (a
  // page's scripted run) make the same samples.
  for (const AudioFeed::Played played : {AudioFeed::Played::forgotten, AudioFeed::Played::kept}) {
    SpeakerSignal signal;
    signal.change(10 * ms, SpeakerSegment::Kind::high, 0);
    signal.change(11 * ms, SpeakerSegment::Kind::low, 0);
    signal.change(20 * ms, SpeakerSegment::Kind::square, 477);
    signal.change(22 * ms, SpeakerSegment::Kind::low, 0);
    signal.change(35 * ms, SpeakerSegment::Kind::high, 0);
    signal.change(36 * ms, SpeakerSegment::Kind::low, 0);
    const SpeakerSignal whole = signal;  // for one rendering in a single block

    AudioFeed feed(0, played);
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
    // The first sound is the click at 10 ms: sample 480; the second at 35 ms.
    // The modelled cone answers within the band-limited step's lookahead.
    for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(sink.received[i], 0) << i;
    EXPECT_GT(loudest_after(sink.received, 480), 1000);
    EXPECT_GT(loudest_after(sink.received, 35 * 48), 1000);
    if (played == AudioFeed::Played::forgotten) {
      EXPECT_LE(signal.segments().size(), 1u);  // what has been played is gone
    } else {
      EXPECT_EQ(signal.segments().size(), whole.segments().size());
    }
  }
}

TEST(HostAudioFeed, KeepsTheQueueShortAndSkipsABacklog) {
  SpeakerSignal signal;
  signal.change(0, SpeakerSegment::Kind::square, 477);  // a tone throughout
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

TEST(HostAudioFeed, SilenceIsNotRenderedAndTheNextSoundIsWhole) {
  SpeakerSignal signal;
  signal.change(5 * ms, SpeakerSegment::Kind::high, 0);  // a click
  signal.change(6 * ms, SpeakerSegment::Kind::low, 0);
  SpeakerSignal whole = signal;
  AudioFeed feed(0);
  FakeSink sink;
  EXPECT_TRUE(feed.sounding(signal, 0));
  // The click and its fading tail are made, then nothing more.
  for (virtual_time::Nanoseconds now = ms; now <= 300 * ms; now += ms) feed.feed(signal, now, sink);
  const std::size_t made = sink.received.size();
  EXPECT_LT(made, 200u * 48);
  EXPECT_EQ(sink.received.back(), 0);
  EXPECT_TRUE(feed.quiet(signal));
  // The stream keeps up with virtual time, a queue's length behind it.
  EXPECT_EQ(feed.position(), AudioFeed::sample_time(300 * 48 - AudioFeed::target_queue));
  // The device may stop once the sound has been quiet for linger and
  // nothing is queued.
  EXPECT_TRUE(feed.sounding(signal, 0));
  EXPECT_TRUE(feed.sounding(signal, 10));
  for (virtual_time::Nanoseconds now = 300 * ms; now <= 1500 * ms; now += 10 * ms)
    feed.feed(signal, now, sink);
  EXPECT_EQ(sink.received.size(), made);
  EXPECT_FALSE(feed.sounding(signal, 0));
  EXPECT_TRUE(feed.sounding(signal, 1));

  // A burst after the silence: the device is wanted as soon as the signal
  // changes, and the samples from where the stream stands match a
  // rendering of the whole signal, its first click included.
  const std::int64_t resume = static_cast<std::int64_t>(feed.position() * 48 / ms);
  signal.change(1503 * ms, SpeakerSegment::Kind::high, 0);
  signal.change(1504 * ms, SpeakerSegment::Kind::low, 0);
  whole.change(1503 * ms, SpeakerSegment::Kind::high, 0);
  whole.change(1504 * ms, SpeakerSegment::Kind::low, 0);
  EXPECT_FALSE(feed.quiet(signal));
  EXPECT_TRUE(feed.sounding(signal, 0));
  for (virtual_time::Nanoseconds now = 1505 * ms; now <= 1560 * ms; now += 3 * ms)
    feed.feed(signal, now, sink);
  const std::vector<std::int16_t> burst(sink.received.begin() + static_cast<std::ptrdiff_t>(made),
                                        sink.received.end());
  ASSERT_GT(burst.size(), static_cast<std::size_t>(1504 * 48 - resume));
  std::vector<std::int16_t> expected(static_cast<std::size_t>(resume) + burst.size());
  SpeakerAudio().render(whole, 0, expected);
  for (std::size_t i = 0; i < burst.size(); ++i)
    ASSERT_NEAR(burst[i], expected[static_cast<std::size_t>(resume) + i], 2) << "sample " << i;
  EXPECT_GT(loudest_after(burst, static_cast<std::size_t>(1503 * 48 - resume)), 1000);  // the click
}

TEST(HostAudioFeed, AChangeAtTheStreamsPositionIsStillMade) {
  // The stream stands on a sample's edge, rendered silence behind it; the
  // cone moves exactly there. What follows is sound to be made, not quiet.
  SpeakerSignal signal;
  AudioFeed feed(0);
  FakeSink sink;
  feed.feed(signal, 100 * ms, sink);
  ASSERT_TRUE(feed.quiet(signal));
  const virtual_time::Nanoseconds at = feed.position();
  ASSERT_EQ(at % ms, 0);  // a whole millisecond is a sample's edge
  signal.change(at, SpeakerSegment::Kind::high, 0);
  EXPECT_FALSE(feed.quiet(signal));
  EXPECT_TRUE(feed.sounding(signal, 0));
  for (virtual_time::Nanoseconds now = at; now <= at + 40 * ms; now += ms)
    feed.feed(signal, now, sink);
  ASSERT_FALSE(sink.received.empty());
  EXPECT_GT(*std::max_element(sink.received.begin(), sink.received.end()), 1000);
}

TEST(HostFrameGate, AtMostSixtyFramesASecondAndAHeldFrameWakesOnTime) {
  FrameGate gate;
  EXPECT_TRUE(gate.may_show(0));
  EXPECT_EQ(gate.held_until(true), 0);  // nothing shown yet: at once
  gate.shown(1000 * ms);
  EXPECT_FALSE(gate.held_until(false));
  EXPECT_FALSE(gate.may_show(1010 * ms));
  EXPECT_EQ(gate.held_until(true), 1000 * ms + FrameGate::interval);
  EXPECT_TRUE(gate.may_show(1000 * ms + FrameGate::interval));
  // After a quiet spell the first change shows at once.
  EXPECT_TRUE(gate.may_show(5000 * ms));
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
