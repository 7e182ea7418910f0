#include "hosts/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string>

// The page's side of the host (site/page.js, object botnimPage).
// clang-format off
EM_JS(void, page_draw, (const std::uint32_t* rgba, int x, int y, int w, int h),
      { botnimPage.draw(rgba, x, y, w, h); });
EM_JS(void, page_say, (int row, const char* line), { botnimPage.say(row, UTF8ToString(line)); });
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
constexpr int band_gap = 4;  // unchanged rows within one drawn rectangle
constexpr Nanoseconds longest_busy_spell = 50 * ms;
// The longest nap: nothing but keys (which end a nap early) needs the
// program sooner when the sound is off and the screen still.
constexpr Nanoseconds longest_nap = 500 * ms;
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
    : options_(std::move(options)), rgba_(static_cast<std::size_t>(screen_width) * screen_height) {
  if (options_.script) script_.emplace(*options_.script);
}

bool WebBackend::open_display(Machine& machine) {
  machine_ = &machine;
  pacer_.start(machine.now(), wall_now());
  last_yield_ = wall_now();
  present(true);
  return true;
}

void WebBackend::close_display(Machine&) {
  // The canvas keeps the last screen the program drew.
  present(true);
}

void WebBackend::print_to_terminal(std::string_view text) {
  if (text.empty()) return;
  page_terminal(std::string(text).c_str());
}

std::uint32_t WebBackend::clock_seconds() {
  if (script_) return options_.clock_seconds;
  return static_cast<std::uint32_t>(page_clock_seconds());
}

void WebBackend::poll_keys(Machine& machine) {
  if (script_) script_->poll_keys(machine);
}

void WebBackend::wait_for_key(Machine& machine) {
  if (script_) {
    script_->wait_for_key(machine);
    return;
  }
  for (;;) {
    service();
    if (!machine.keys().empty()) return;
    nap(nap_bound(longest_nap));
    // Virtual time runs with the wall clock while the program waits.
    const Nanoseconds target = pacer_.virtual_at(wall_now());
    if (target > machine.now()) machine.spend(target - machine.now());
  }
}

void WebBackend::key_read(Machine& machine) {
  if (script_) script_->key_read(machine);
}

void WebBackend::time_advanced(Machine& machine) { pace(machine); }

void WebBackend::pace(Machine& machine) {
  const Nanoseconds wall = wall_now();
  Nanoseconds ahead = options_.paced ? pacer_.lead(machine.now(), wall) : 0;
  if (ahead < -host::Pacer::largest_lag) {
    // The page was stalled (hidden, a debugger): carry on from here.
    pacer_.start(machine.now(), wall);
    ahead = 0;
  }
  if (ahead < host::Pacer::slack) {
    if (wall - last_yield_ >= longest_busy_spell) {
      service();
      nap(0);
    } else if (wall - last_service_ >= host::Pacer::service_interval) {
      service();
    }
    return;
  }
  while (ahead > 0) {
    service();
    nap(nap_bound(ahead));
    ahead = pacer_.lead(machine.now(), wall_now());
  }
}

Nanoseconds WebBackend::nap_bound(Nanoseconds wanted) const {
  host::WakeTimes due;
  due.held_frame = frame_gate_.held_until(machine_ && frame_presented_ &&
                                          machine_->screen().change_count() != presented_changes_);
  due.key_repeat = typematic_.next_due();
  // A scripted run's stream never rests; the program's own rests in silence.
  due.sound_running = audio_was_running_ && (script_ || sounding_);
  return std::min(host::Pacer::nap_length(wanted, wall_now(), due), longest_nap);
}

Nanoseconds WebBackend::wall_now() const {
  return static_cast<Nanoseconds>(emscripten_get_now() * 1'000'000.0);
}

void WebBackend::nap(Nanoseconds duration) {
  page_nap(static_cast<double>(duration) / 1'000'000.0);
  last_yield_ = wall_now();
}

void WebBackend::service() {
  if (!machine_) return;
  const Nanoseconds wall = wall_now();
  last_service_ = wall;
  while (auto codes = typematic_.due(wall)) push_codes(*codes);
  feed_sound();
  present(false);
}

void WebBackend::feed_sound() {
  SpeakerSignal& signal = machine_->speaker().signal();
  // Virtual time runs ahead of the wall by up to a whole tick (224 ms at the
  // slowest speed); the feed would take that lead for a stalled device and
  // skip. It is told of no more than it could queue.
  const Nanoseconds now = std::min(machine_->now(), pacer_.virtual_at(wall_now()) + feed_horizon);
  const bool running = options_.paced && page_audio_running() != 0;
  if (running && !audio_was_running_) {
    // The sound starts (the first key or tap): from a moment ago on.
    const Nanoseconds start = std::max<Nanoseconds>(0, now - sound_delay);
    audio_feed_.emplace(start);
    script_next_sample_ = start * host::AudioFeed::sample_rate / 1'000'000'000;
  }
  audio_was_running_ = running;
  if (!running) {
    if (!script_) signal.discard_before(now);
    return;
  }
  if (!script_) {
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
    return;
  }
  // The scripted run's samples, as the window's feed makes them, but the
  // history stays for the sound file.
  const std::int64_t complete = now * host::AudioFeed::sample_rate / 1'000'000'000;
  if (complete - script_next_sample_ > host::AudioFeed::largest_backlog)
    script_next_sample_ = complete - host::AudioFeed::target_queue;
  const std::int64_t count =
      std::min(host::AudioFeed::target_queue - queued_samples(), complete - script_next_sample_);
  if (count <= 0) return;
  samples_.resize(static_cast<std::size_t>(count));
  script_audio_.render(signal, host::AudioFeed::sample_time(script_next_sample_), samples_);
  queue(samples_);
  script_next_sample_ += count;
}

// Reported short by the extra depth (below zero when the queue is shallow),
// so the feed, which tops up to its own 30 ms, keeps the deeper queue.
std::int64_t WebBackend::queued_samples() {
  return static_cast<std::int64_t>(page_audio_queued()) - extra_queue;
}

void WebBackend::queue(std::span<const std::int16_t> samples) {
  page_audio(samples.data(), static_cast<int>(samples.size()));
}

void WebBackend::present(bool even_if_unchanged) {
  if (!machine_) return;
  const CgaScreen& screen = machine_->screen();
  const bool changed = !frame_presented_ || screen.change_count() != presented_changes_;
  if (changed || even_if_unchanged) {
    const Nanoseconds wall = wall_now();
    if (!even_if_unchanged && !frame_gate_.may_show(wall)) return;
    // Only what changed since the last frame goes to the canvas: a browser
    // without a GPU composites a canvas's changed part in software, which
    // for the whole scaled screen costs milliseconds a frame.
    const auto colours = screen.colours();
    std::array<std::uint32_t, 4> lookup{};
    for (std::size_t i = 0; i < 4; ++i)  // bytes R, G, B, A in memory
      lookup[i] = 0xFF000000u | (std::uint32_t{colours[i].b} << 16) |
                  (std::uint32_t{colours[i].g} << 8) | std::uint32_t{colours[i].r};
    const bool whole = even_if_unchanged || !frame_presented_;
    const auto& pixels = screen.pixels();
    Band band;
    for (int y = 0; y < screen_height; ++y) {
      int first = screen_width;
      int last = -1;
      const std::size_t row = static_cast<std::size_t>(y) * screen_width;
      for (int x = 0; x < screen_width; ++x) {
        const std::size_t i = row + static_cast<std::size_t>(x);
        const std::uint32_t value = lookup[pixels[i] & 3];
        if (rgba_[i] != value || whole) {
          rgba_[i] = value;
          first = std::min(first, x);
          last = x;
        }
      }
      if (last < 0) continue;
      // Changed rows close together make one rectangle.
      if (band.open && y - band.bottom > band_gap) {
        draw_band(band);
        band.open = false;
      }
      if (!band.open) band = {true, y, y, first, last};
      band.bottom = y;
      band.left = std::min(band.left, first);
      band.right = std::max(band.right, last);
    }
    if (band.open) draw_band(band);
    presented_changes_ = screen.change_count();
    frame_presented_ = true;
    frame_gate_.shown(wall);
  }
  for (const auto& [row, line] : text_.changed_lines()) page_say(row, line.c_str());
}

void WebBackend::draw_band(const Band& band) {
  page_draw(rgba_.data(), band.left, band.top, band.right - band.left + 1,
            band.bottom - band.top + 1);
}

void WebBackend::push_codes(host::KeyCodes codes) {
  if (!machine_) return;
  if (codes.length == 1)
    machine_->keys().push_key(codes.codes[0]);
  else if (codes.length == 2)
    machine_->keys().push_extended(codes.codes[0], codes.codes[1]);
}

int WebBackend::key_down(const host::KeyDown& key, const char* text) {
  using Kind = host::KeyAction::Kind;
  if (script_) return static_cast<int>(Kind::ignore);  // the script plays alone
  const host::KeyAction action = host::translate_key_down(key);
  const int scancode = key.place;
  switch (action.kind) {
    case Kind::codes:
      push_codes(action.codes);
      typematic_.pressed(scancode, action.codes, wall_now());
      return static_cast<int>(Kind::codes);
    case Kind::text_follows: {
      // The page knows the character at once (the key's `key`).
      const std::vector<std::uint8_t> codes = host::translate_text(text ? text : "");
      for (const std::uint8_t code : codes) push_codes(host::KeyCodes::character(code));
      if (codes.size() == 1)
        typematic_.pressed(scancode, host::KeyCodes::character(codes[0]), wall_now());
      else
        typematic_.release_all();
      return static_cast<int>(codes.empty() ? Kind::ignore : Kind::codes);
    }
    default:
      return static_cast<int>(action.kind);
  }
}

void WebBackend::key_up(int place) { typematic_.released(place); }

bool WebBackend::live_settings(std::uint8_t* six_bytes) const {
  if (script_ || !live_settings_ || !text_.settings_read()) return false;
  const std::array<std::uint8_t, 6> bytes = live_settings_();
  std::copy(bytes.begin(), bytes.end(), six_bytes);
  return true;
}

}  // namespace botnim::web
