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
EM_JS(void, page_replay_stands, (double ms, int paused), { botnimReplay.stands(ms, paused !== 0); });
EM_JS(void, page_replay_taken_over, (double ms), { botnimReplay.tookOver(ms); });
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
// The browser's audio, paused in silence, is kept running this long after a
// key: a shot follows the key that asked for it by a second or two of the
// gunner's gestures, and a browser takes its time to resume its audio
// (Firefox under a sound server of its own: 1.9 s), which otherwise ate the
// first shots of a move.
constexpr Nanoseconds awake_after_key = 10'000 * ms;

}  // namespace

WebBackend::WebBackend(Options options)
    : options_(std::move(options)), rgba_(static_cast<std::size_t>(screen_width) * screen_height) {
  if (options_.script) script_.emplace(*options_.script);
}

bool WebBackend::open_display(Machine& machine) {
  machine_ = &machine;
  if (options_.player) options_.player->run_started();
  seeking_ = options_.player && options_.player->seeking(machine.now());
  pacer_.set_paced(options_.paced);
  pacer_.start(machine.now(), wall_now());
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
  if (script_) return options_.clock_seconds;  // also once a player has taken over
  if (!clock_read_) clock_read_ = static_cast<std::uint32_t>(page_clock_seconds());
  return *clock_read_;
}

void WebBackend::poll_keys(Machine& machine) {
  if (!scripted()) {
    deliver_live_keys(machine);
    return;
  }
  script_->poll_keys(machine);
  note_script_keys(machine);
}

void WebBackend::wait_for_key(Machine& machine) {
  if (scripted()) {
    script_->wait_for_key(machine);
    note_script_keys(machine);
  } else {
    pacer_.wait_for_key(machine, *this);
  }
}

void WebBackend::key_read(Machine& machine) {
  if (scripted()) script_->key_read(machine);
  // Every read counts, the script's too: the player's first key after
  // taking over waits from the last key the script gave.
  delivery_.key_read(machine);
}

bool WebBackend::keys_ready(Machine& machine) {
  deliver_live_keys(machine);
  return !machine.keys().empty();
}

KeyScript WebBackend::game_so_far() const {
  KeyScript game;
  game.seed = script_ ? std::optional(options_.clock_seconds) : clock_read_;
  if (script_ && !taken_over_) {
    game.keys = options_.script->keys;
    game.trailing_wait_ms = options_.script->trailing_wait_ms;
    return game;
  }
  if (script_)
    game.keys.assign(
        options_.script->keys.begin(),
        options_.script->keys.begin() + static_cast<std::ptrdiff_t>(script_keys_played_));
  for (const host::DeliveredKey& key : delivery_.delivered())
    game.keys.push_back({{key.codes.codes, key.codes.codes + key.codes.length}, key.wait_ms});
  if (machine_) game.trailing_wait_ms = delivery_.wait_from_last_read(machine_->now());
  return game;
}

void WebBackend::time_advanced(Machine& machine) {
  if (scripted() && options_.time_limit_ms &&
      machine.now() > virtual_time::from_milliseconds(*options_.time_limit_ms))
    throw MachineStop{MachineStop::Reason::time_limit};
  if (options_.player) replay_step(machine);
  pacer_.keep_in_step(machine.now(), *this);
}

void WebBackend::note_script_keys(Machine& machine) {
  if (!options_.player || taken_over_) return;
  for (; keys_noted_ < script_->keys_delivered(); ++keys_noted_)
    options_.player->key_arrived(keys_noted_, machine.now());
}

void WebBackend::replay_step(Machine& machine) {
  ReplayPlayer& player = *options_.player;
  // A moment sought may come before the program opens its display: the
  // screen is shown from there on all the same.
  machine_ = &machine;
  for (;;) {
    const Nanoseconds now = machine.now();
    if (player.must_restart(now)) throw RestartReplay{};
    if (player.arrive(now)) {
      // The moment sought: shown as a straight replay shows it, and played
      // on from here at the game's pace (or held, when paused).
      seeking_ = false;
      present(true);
      pacer_.set_paced(options_.paced);
      pacer_.start(now, wall_now());
      page_replay_stands(static_cast<double>(now) / 1e6, player.paused() ? 1 : 0);
    }
    seeking_ = player.seeking(now);
    pacer_.set_paced(options_.paced && !seeking_);
    if (seeking_) return;
    if (player.take_over_asked()) {
      player.set_rate(1, real_now());
      player.take_over_due();
      take_over(machine);
      return;
    }
    if (!player.paused()) {
      if (held_) {
        held_ = false;
        pacer_.start(now, wall_now());
        page_replay_stands(static_cast<double>(now) / 1e6, 0);
      }
      return;
    }
    if (!held_) {
      held_ = true;
      present(true);
      page_replay_stands(static_cast<double>(now) / 1e6, 1);
    }
    // Paused: the screen stands until the page asks for more (a key of
    // the page's controls ends the nap at once).
    service();
    page_nap(static_cast<double>(host::Pacer::longest_nap) / 1e6);
  }
}

void WebBackend::take_over(Machine& machine) {
  script_keys_played_ = script_->keys_delivered();
  script_->drop_rest();
  taken_over_ = true;
  held_ = false;
  options_.time_limit_ms.reset();
  pacer_.start(machine.now(), wall_now());
  page_replay_taken_over(static_cast<double>(machine.now()) / 1e6);
}

bool WebBackend::sound_allowed() const {
  const ReplayPlayer* player = options_.player;
  return !player || player->taken_over() || (!seeking_ && !player->paused() && player->rate() == 1);
}

host::WakeTimes WebBackend::wake_times() {
  host::WakeTimes due;
  // The pacer keeps the replay's clock (the wall's, at the replay's speed).
  auto on_clock = [this](std::optional<Nanoseconds> real) -> std::optional<Nanoseconds> {
    if (!real || !options_.player) return real;
    return options_.player->clock(*real);
  };
  if (machine_) due.held_frame = on_clock(frames_.held_until(machine_->screen()));
  due.key_repeat = on_clock(typematic_.next_due());
  // A key typed is due a whole number of milliseconds after the last read.
  if (const auto key_due = delivery_.next_due()) {
    const Nanoseconds wall = wall_now();
    const Nanoseconds at = wall + std::max<Nanoseconds>(0, pacer_.lead(*key_due, wall));
    if (!due.key_repeat || at < *due.key_repeat) due.key_repeat = at;
  }
  due.sound_running = audio_was_running_ && sounding_;
  return due;
}

std::optional<Nanoseconds> WebBackend::longest_busy_spell() const { return busy_spell; }

Nanoseconds WebBackend::real_now() {
  return static_cast<Nanoseconds>(emscripten_get_now() * 1'000'000.0);
}

Nanoseconds WebBackend::wall_now() {
  return options_.player ? options_.player->clock(real_now()) : real_now();
}

void WebBackend::nap(Nanoseconds duration) {
  if (options_.player) duration = options_.player->real_length(duration);
  page_nap(static_cast<double>(duration) / 1'000'000.0);
}

void WebBackend::service() {
  if (!machine_) return;
  const Nanoseconds wall = real_now();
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
  const bool running = options_.paced && sound_allowed() && page_audio_running() != 0;
  if (running && !audio_was_running_) {
    // The sound starts (the first key or tap): from a moment ago on. A
    // scripted run keeps the speaker's whole history for its sound file.
    audio_feed_.emplace(
        std::max<Nanoseconds>(0, now - sound_delay),
        script_ ? host::AudioFeed::Played::kept : host::AudioFeed::Played::forgotten,
        options_.sound);
  }
  audio_was_running_ = running;
  if (!running) {
    if (!script_) signal.discard_before(now);
    return;
  }
  audio_feed_->feed(signal, now, *this);
  // In silence the feed makes nothing: the worklet may run dry, and once
  // nothing is left to play the page pauses the browser's audio.
  const bool quiet = audio_feed_->quiet(signal);
  if (quiet != quiet_) page_audio_idle(quiet ? 1 : 0);
  quiet_ = quiet;
  const bool sounding =
      audio_feed_->sounding(signal, static_cast<std::int64_t>(page_audio_queued())) ||
      (key_at_ && wall_now() - *key_at_ < awake_after_key);
  if (sounding != sounding_) page_audio_active(sounding ? 1 : 0);
  sounding_ = sounding;
}

void WebBackend::set_speaker_sound(SpeakerSound sound) {
  options_.sound = sound;
  if (audio_feed_) audio_feed_->set_sound(sound);
}

// Reported short by the extra depth (below zero when the queue is shallow),
// so the feed, which tops up to its own 30 ms, keeps the deeper queue.
std::int64_t WebBackend::queued_samples() {
  return static_cast<std::int64_t>(page_audio_queued()) - extra_queue;
}

void WebBackend::queue(std::span<const std::int16_t> samples) {
  page_audio(samples.data(), static_cast<int>(samples.size()));
}

void WebBackend::present(bool whole) {
  if (!machine_ || seeking_) return;
  const CgaScreen& screen = machine_->screen();
  const Nanoseconds wall = real_now();
  if (whole) frames_.redraw();
  if (frames_.due(screen, wall)) {
    const host::Frame& frame = frames_.take(screen, wall);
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
}

void WebBackend::push_codes(host::KeyCodes codes) {
  if (!machine_ || codes.length == 0) return;
  delivery_.arrived(codes, machine_->now());
  // A long session keeps the latest keys only.
  constexpr std::size_t kept = 64 * 1024;
  if (keys_given_.size() > kept) keys_given_.erase(0, keys_given_.find(' ', kept / 2) + 1);
  if (!keys_given_.empty()) keys_given_ += ' ';
  keys_given_ += key_token(codes);
}

void WebBackend::deliver_live_keys(Machine& machine) { delivery_.deliver_due(machine); }

int WebBackend::key_down(const host::KeyDown& key, const char* text) {
  using Kind = host::KeyAction::Kind;
  if (scripted()) return static_cast<int>(Kind::ignore);  // the script plays alone
  const host::KeyAction action = host::translate_key_down(key);
  // The browser's audio wakes now, ahead of any sound the key brings.
  key_at_ = wall_now();
  if (audio_feed_ && !sounding_) {
    page_audio_active(1);
    sounding_ = true;
  }
  const int scancode = key.place;
  switch (action.kind) {
    case Kind::codes:
      push_codes(action.codes);
      typematic_.pressed(scancode, action.codes, real_now());
      return static_cast<int>(Kind::codes);
    case Kind::text_follows: {
      // The page knows the character at once (the key's `key`).
      const std::vector<std::uint8_t> codes = host::translate_text(text ? text : "");
      for (const std::uint8_t code : codes) push_codes(host::KeyCodes::character(code));
      if (codes.size() == 1)
        typematic_.pressed(scancode, host::KeyCodes::character(codes[0]), real_now());
      else
        typematic_.release_all();
      return static_cast<int>(codes.empty() ? Kind::ignore : Kind::codes);
    }
    default:
      return static_cast<int>(action.kind);
  }
}

void WebBackend::key_up(int place) { typematic_.released(place); }

namespace {

void apply(const std::vector<host::PadChange>& changes, host::Typematic& typematic,
           virtual_time::Nanoseconds wall, const std::function<void(host::KeyCodes)>& push) {
  for (const host::PadChange& change : changes) {
    if (!change.down) {
      typematic.released(change.key_id);
    } else if (change.codes.length != 0) {
      push(change.codes);
      typematic.pressed(change.key_id, change.codes, wall);
    }
  }
}

}  // namespace

void WebBackend::pad_state(int pad, const host::PadSnapshot& state) {
  if (script_) return;  // the script plays alone
  apply(pads_.update(pad, state), typematic_, wall_now(),
        [this](host::KeyCodes codes) { push_codes(codes); });
}

void WebBackend::pad_gone(int pad) {
  apply(pads_.forget(pad), typematic_, wall_now(),
        [this](host::KeyCodes codes) { push_codes(codes); });
}

}  // namespace botnim::web
