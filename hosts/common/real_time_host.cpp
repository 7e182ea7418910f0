#include "hosts/common/real_time_host.h"

#include <vector>

#include "hosts/common/stop_signals.h"

namespace botnim::host {

namespace {
// While paused, the host wakes this often to notice a signal to stop.
constexpr WallDuration paused_nap = 250'000'000;
}  // namespace

RealTimeHost::RealTimeHost(Platform& platform, Options options)
    : platform_(platform), options_(std::move(options)) {
  if (options_.script) script_.emplace(*options_.script);
}

bool RealTimeHost::open_display(Machine& machine) {
  if (!platform_.open(machine)) return false;
  machine_ = &machine;
  pacer_.set_paced(options_.paced);
  pacer_.start(machine.now(), wall_now());
  present_now();
  return true;
}

void RealTimeHost::close_display(Machine&) {
  // The last screen the program drew stays where the platform keeps it.
  present_now();
  platform_.close();
  machine_ = nullptr;
}

void RealTimeHost::print_to_terminal(std::string_view text) {
  if (text.empty()) return;
  platform_.print(text);
  terminal_line_open_ = text.back() != '\n';
}

std::uint32_t RealTimeHost::clock_seconds() {
  if (script_) return options_.clock_seconds;
  const std::uint32_t seconds = platform_.clock_seconds();
  if (!clock_read_) clock_read_ = seconds;
  return seconds;
}

std::int64_t RealTimeHost::wait_before_stop_ms() const {
  if (!stop_at_) return 0;
  return delivery_.wait_from_last_read(*stop_at_);
}

void RealTimeHost::stop_if_asked() {
  if (stop_signal_received()) quit_requested_ = true;
  if (!quit_requested_) return;
  if (!machine_) throw MachineStop{MachineStop::Reason::quit_requested};
  if (!stop_at_)
    stop_at_ = delivery_.last_read() +
               delivery_.wait_from_last_read(machine_->now()) * virtual_time::from_milliseconds(1);
  if (machine_->now() >= *stop_at_) throw MachineStop{MachineStop::Reason::quit_requested};
}

void RealTimeHost::poll_keys(Machine& machine) {
  if (script_) {
    script_->poll_keys(machine);
    return;
  }
  // Events are taken in while virtual time passes (time_advanced), often
  // enough for the keyboard; a poll hands over a key that is due.
  stop_if_asked();
  delivery_.deliver_due(machine);
}

void RealTimeHost::key_read(Machine& machine) {
  if (script_)
    script_->key_read(machine);
  else
    delivery_.key_read(machine);
}

void RealTimeHost::wait_for_key(Machine& machine) {
  if (script_) {
    script_->wait_for_key(machine);
    return;
  }
  if (!platform_.is_open()) {
    stop_if_asked();
    // No display to type into: nothing will ever come.
    throw MachineStop{MachineStop::Reason::quit_requested};
  }
  pacer_.wait_for_key(machine, *this);
}

bool RealTimeHost::keys_ready(Machine& machine) {
  hold_while_paused();
  stop_if_asked();
  // Nothing more will be read: end now, as a replay's used-up script does.
  if (quit_requested_) throw MachineStop{MachineStop::Reason::quit_requested};
  if (const auto due = delivery_.next_due()) {
    if (*due > machine.now()) machine.spend(*due - machine.now());
    delivery_.deliver_due(machine);
  }
  return !machine.keys().empty();
}

void RealTimeHost::time_advanced(Machine& machine) {
  if (script_ && options_.time_limit_ms &&
      machine.now() > virtual_time::from_milliseconds(*options_.time_limit_ms))
    throw MachineStop{MachineStop::Reason::time_limit};
  if (!platform_.is_open()) {
    // No display, no sound: keep the speaker's history from growing.
    machine.speaker().signal().discard_before(machine.now());
    return;
  }
  // Once asked to quit, run on at full speed to the next poll, which ends
  // the program.
  if (quit_requested_) return;
  hold_while_paused();
  pacer_.keep_in_step(machine.now(), *this);
}

WakeTimes RealTimeHost::wake_times() {
  WakeTimes due;
  if (!machine_) return due;
  due.held_frame = frames_.held_until(machine_->screen());
  due.key_repeat = typematic_.next_due();
  due.sound_running = platform_.sound_running(*machine_);
  return due;
}

bool RealTimeHost::stopping() {
  if (stop_signal_received()) quit_requested_ = true;
  // A pause stops pacing at once; the pause itself waits in time_advanced.
  return quit_requested_ || paused_;
}

void RealTimeHost::service() {
  if (!machine_ || !platform_.is_open()) return;
  platform_.take_events(*this);
  const WallTime wall = wall_now();
  while (auto codes = typematic_.due(wall)) arrived(*codes);
  if (stop_signal_received()) quit_requested_ = true;
  platform_.feed_sound(*machine_, pacer_.virtual_at(wall));
  present();
  platform_.serviced(wall);
}

void RealTimeHost::present() {
  if (!machine_ || !platform_.is_open()) return;
  const CgaScreen& screen = machine_->screen();
  const WallTime wall = wall_now();
  if (!frames_.due(screen, wall) || !platform_.ready_to_paint(wall)) return;
  platform_.paint(screen, frames_.take(screen, wall), wall);
}

void RealTimeHost::present_now() {
  frames_.redraw();
  present();
  if (machine_ && platform_.is_open()) platform_.serviced(wall_now());
}

void RealTimeHost::arrived(KeyCodes codes) {
  if (!machine_) return;
  delivery_.arrived(codes, machine_->now());
}

KeyAction::Kind RealTimeHost::key_down(const KeyDown& key, bool system_repeat, OwnKey own,
                                       const char* text) {
  using Kind = KeyAction::Kind;
  if (script_) return Kind::ignore;  // the script plays alone
  if (system_repeat) {
    // The system's repeat; the host makes its own (typematic.h).
    accept_text_ = false;
    return Kind::ignore;
  }
  const KeyAction action = translate_key_down(key);
  if (paused_) {
    // Any key but a lone modifier resumes, and the game does not see it; a
    // screenshot can be taken without resuming.
    if (own == OwnKey::none && action.kind == Kind::ignore) return Kind::ignore;
    accept_text_ = false;
    if (own == OwnKey::screenshot) {
      if (machine_) platform_.screenshot(machine_->screen());
      return Kind::screenshot;
    }
    paused_ = false;
    platform_.show_paused(false);
    return Kind::ignore;
  }
  if (own == OwnKey::pause) {
    accept_text_ = false;
    pause();
    return Kind::ignore;
  }
  if (own == OwnKey::screenshot) {
    accept_text_ = false;
    if (machine_) platform_.screenshot(machine_->screen());
    return Kind::screenshot;
  }
  if (own == OwnKey::read_board) {
    accept_text_ = false;
    platform_.read_board();
    return Kind::ignore;
  }
  if (own == OwnKey::volume_down || own == OwnKey::volume_up) {
    accept_text_ = false;
    platform_.change_volume(own == OwnKey::volume_up ? 1 : -1);
    return Kind::ignore;
  }
  switch (action.kind) {
    case Kind::ignore:
      break;
    case Kind::codes:
      accept_text_ = false;
      arrived(action.codes);
      typematic_.pressed(key.place, action.codes, wall_now());
      break;
    case Kind::text_follows:
      if (text) {
        // The platform knows the characters with the key.
        accept_text_ = false;
        const std::vector<std::uint8_t> codes = translate_text(text);
        for (const std::uint8_t code : codes) arrived(KeyCodes::character(code));
        if (codes.size() == 1)
          typematic_.pressed(key.place, KeyCodes::character(codes[0]), wall_now());
        else
          typematic_.release_all();
        return codes.empty() ? Kind::ignore : Kind::codes;
      }
      accept_text_ = true;
      text_key_ = key.place;
      typematic_.release_all();
      break;
    case Kind::toggle_full_screen:
      accept_text_ = false;
      typematic_.release_all();
      platform_.toggle_full_screen();
      redraw();
      break;
    case Kind::screenshot:
      accept_text_ = false;
      if (machine_) platform_.screenshot(machine_->screen());
      break;
  }
  return action.kind;
}

void RealTimeHost::key_up(int place) { typematic_.released(place); }

void RealTimeHost::text(std::string_view utf8) {
  if (script_ || !accept_text_) return;
  const std::vector<std::uint8_t> codes = translate_text(utf8);
  for (const std::uint8_t code : codes) arrived(KeyCodes::character(code));
  // A key that types one character repeats it while held.
  if (codes.size() == 1 && text_key_)
    typematic_.pressed(*text_key_, KeyCodes::character(codes[0]), wall_now());
  text_key_.reset();
}

void RealTimeHost::pad_changes(const std::vector<PadChange>& changes) {
  if (script_) return;  // the script plays alone
  for (const PadChange& change : changes) {
    if (!change.down) {
      typematic_.released(change.key_id);
      continue;
    }
    if (change.codes.length == 0) continue;
    if (paused_) {
      // As a key does: it resumes, and the game does not see it.
      paused_ = false;
      platform_.show_paused(false);
      continue;
    }
    arrived(change.codes);
    typematic_.pressed(change.key_id, change.codes, wall_now());
  }
}

void RealTimeHost::focus_lost() {
  // The release of a held key may go to another window.
  typematic_.release_all();
  if (options_.pause_on_focus_loss && !paused_ && !script_) pause();
}

void RealTimeHost::pause() {
  typematic_.release_all();
  paused_ = true;
  platform_.show_paused(true);
}

void RealTimeHost::end_pause() {
  paused_ = false;
  typematic_.release_all();
}

void RealTimeHost::hold_while_paused() {
  if (!paused_ || !platform_.is_open() || !machine_) return;
  // Virtual time stands still: nothing moves, nothing sounds, and the host
  // sleeps until an event comes.
  platform_.hold_sound(true);
  platform_.show_paused(true);
  present_now();
  while (paused_) {
    if (stop_signal_received()) quit_requested_ = true;
    if (quit_requested_) break;  // closing while paused ends the game as ever
    platform_.nap(paused_nap, *this);
    platform_.take_events(*this);
  }
  end_pause();
  platform_.hold_sound(false);
  pacer_.start(machine_->now(), wall_now());
  platform_.show_paused(false);
}

}  // namespace botnim::host
