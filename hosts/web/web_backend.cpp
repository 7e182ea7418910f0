#include "hosts/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string>

#include "hosts/common/key_script_writer.h"

// The page's side of the host (site/page.js, object botnimPage).
// clang-format off
EM_JS(void, page_draw, (const std::uint32_t* rgba, int x, int y, int w, int h),
      { botnimPage.draw(rgba, x, y, w, h); });
EM_JS(void, page_terminal, (const char* text), { botnimPage.terminal(UTF8ToString(text)); });
EM_JS(int, page_audio_running, (), { return botnimPage.audioRunning() ? 1 : 0; });
EM_JS(double, page_audio_queued, (), { return botnimPage.audioQueued(); });
EM_JS(void, page_audio, (const std::int16_t* samples, int count),
      { botnimPage.audio(samples, count); });
EM_JS(void, page_audio_idle, (int idle), { botnimPage.audioIdle(idle !== 0); });
EM_JS(void, page_audio_active, (int active), { botnimPage.audioActive(active !== 0); });
EM_JS(double, page_clock_seconds, (), { return Math.floor(Date.now() / 1000); });
EM_ASYNC_JS(void, page_nap, (double ms), { await botnimPage.nap(ms); });
// clang-format on

namespace botnim::web {

namespace {

using virtual_time::Nanoseconds;
constexpr Nanoseconds ms = 1'000'000;
// While running behind or unpaced the page still gets its turn this often,
// so it shows frames and takes keys.
constexpr Nanoseconds busy_spell = 50 * ms;
// The sound queue is kept this much deeper than the window's 30 ms (the worklet holds
// back its first 50 ms, and a page's timers are less punctual than a
// desktop's).
constexpr std::int64_t extra_queue = host::AudioFeed::sample_rate * 50 / 1000;
// Samples are made only for virtual time already past, which runs at most a
// few milliseconds ahead of the wall; so that a queue that deep can be had
// at all, the sound starts this far behind the picture.
constexpr Nanoseconds sound_delay = 60 * ms;
// How far past the wall clock the sound is made.
constexpr Nanoseconds feed_horizon = 100 * ms;

}  // namespace

WebBackend::WebBackend(Options options)
    : WebPlatformHolder(options.script.has_value(), options.paced),
      RealTimeHost(platform, std::move(options)) {}

std::string WebBackend::keys_given() const {
  // A long session tells the latest keys only.
  constexpr std::size_t told = 16 * 1024;
  const auto& delivered = key_delivery().delivered();
  std::string given;
  auto add = [&given](const host::KeyCodes& codes) {
    if (!given.empty()) given += ' ';
    given += key_token(codes);
  };
  for (std::size_t i = delivered.size() > told ? delivered.size() - told : 0; i < delivered.size();
       ++i)
    add(delivered[i].codes);
  // Typed ahead: in the keyboard buffer, as a PC's would hold them.
  for (const host::KeyCodes& codes : key_delivery().waiting()) add(codes);
  return given;
}

bool WebPlatform::open(Machine& machine) {
  machine_ = &machine;
  rgba_.assign(static_cast<std::size_t>(screen_width) * screen_height, 0);
  return true;
}

void WebPlatform::print(std::string_view text) { page_terminal(std::string(text).c_str()); }

std::uint32_t WebPlatform::clock_seconds() {
  return static_cast<std::uint32_t>(page_clock_seconds());
}

std::optional<Nanoseconds> WebPlatform::longest_busy_spell() const { return busy_spell; }

host::WallTime WebPlatform::wall_now() {
  return static_cast<host::WallTime>(emscripten_get_now() * 1'000'000.0);
}

void WebPlatform::nap(host::WallDuration duration, host::RealTimeHost&) {
  page_nap(static_cast<double>(duration) / 1'000'000.0);
}

void WebPlatform::feed_sound(Machine& machine, Nanoseconds at_wall) {
  SpeakerSignal& signal = machine.speaker().signal();
  // Virtual time runs ahead of the wall by up to a whole tick (224 ms at the
  // slowest speed); the feed would take that lead for a stalled device and
  // skip. It is told of no more than it could queue.
  const Nanoseconds now = std::min(machine.now(), at_wall + feed_horizon);
  const bool running = paced_ && page_audio_running() != 0;
  if (running && !audio_was_running_) {
    // The sound starts (the first key or tap): from a moment ago on. A
    // scripted run keeps the speaker's whole history for its sound file.
    audio_feed_.emplace(
        std::max<Nanoseconds>(0, now - sound_delay),
        scripted_ ? host::AudioFeed::Played::kept : host::AudioFeed::Played::forgotten);
  }
  audio_was_running_ = running;
  if (!running) {
    if (!scripted_) signal.discard_before(now);
    return;
  }
  audio_feed_->feed(signal, now, *this);
  // In silence the feed makes nothing: the worklet may run dry, and once
  // nothing is left to play the page pauses the browser's audio.
  const bool quiet = audio_feed_->quiet(signal);
  if (quiet != quiet_) page_audio_idle(quiet ? 1 : 0);
  quiet_ = quiet;
  const bool sounding =
      audio_feed_->sounding(signal, static_cast<std::int64_t>(page_audio_queued()));
  if (sounding != sounding_) page_audio_active(sounding ? 1 : 0);
  sounding_ = sounding;
}

// Reported short by the extra depth (below zero when the queue is shallow),
// so the feed, which tops up to its own 30 ms, keeps the deeper queue.
std::int64_t WebPlatform::queued_samples() {
  return static_cast<std::int64_t>(page_audio_queued()) - extra_queue;
}

void WebPlatform::queue(std::span<const std::int16_t> samples) {
  page_audio(samples.data(), static_cast<int>(samples.size()));
}

void WebPlatform::paint(const CgaScreen& screen, const host::Frame& frame, host::WallTime) {
  std::array<std::uint32_t, 4> lookup{};
  for (std::size_t i = 0; i < 4; ++i)  // bytes R, G, B, A in memory
    lookup[i] = 0xFF000000u | (std::uint32_t{frame.colours[i].b} << 16) |
                (std::uint32_t{frame.colours[i].g} << 8) | std::uint32_t{frame.colours[i].r};
  // Only what changed goes to the canvas: a browser without a GPU
  // composites a canvas's changed part in software, which for the whole
  // scaled screen costs milliseconds a frame.
  const auto& pixels = screen.pixels();
  for (const host::Rectangle& r : frame.changed) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * screen_width;
      for (int x = r.x; x < r.x + r.w; ++x) {
        const std::size_t i = row + static_cast<std::size_t>(x);
        rgba_[i] = lookup[pixels[i] & 3];
      }
    }
    page_draw(rgba_.data(), r.x, r.y, r.w, r.h);
  }
}

}  // namespace botnim::web
