#pragma once
// The window's sound: the speaker's samples (AudioFeed) through SDL's audio
// device, which is open only while something sounds: even paused, SDL's
// sound thread would wake about a hundred times a second to play silence.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

#include "hosts/common/audio_feed.h"
#include "machine/speaker_ports.h"
#include "machine/virtual_time.h"

namespace botnim::sdl {

class SdlSound : private host::AudioSink {
 public:
  SdlSound() = default;
  ~SdlSound() override { close(); }
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Starts SDL's audio, the stream beginning at virtual time `now`, in the
  // given sound at the given volume (0-100). False: there is no sound
  // device, and the game plays silently.
  bool open(virtual_time::Nanoseconds now, SpeakerSound sound = SpeakerSound::modelled,
            int volume = SpeakerAudio::default_volume);
  // Heard once what is queued has played (at most the feed's 30 ms and the
  // device's buffer of 11 ms).
  void set_volume(int volume) {
    if (feed_) feed_->set_volume(volume);
  }
  void close();
  bool available() const { return feed_.has_value(); }
  bool device_open() const { return device_ != 0; }

  // Queues what the speaker made up to `now` (opening or closing the device
  // as sound starts and ends); without sound, forgets it.
  void feed(SpeakerSignal& signal, virtual_time::Nanoseconds now);
  // Whether sound is being made, so the device must be fed often.
  bool running(const SpeakerSignal& signal) const {
    return device_ != 0 && feed_ && !feed_->quiet(signal);
  }
  // Holds the device still (a pause) or lets it play again.
  void hold(bool held) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
  }

 private:
  // AudioSink
  std::int64_t queued_samples() override;
  void queue(std::span<const std::int16_t> samples) override;

  bool open_device();
  void close_device();

  bool audio_started_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::optional<host::AudioFeed> feed_;
};

}  // namespace botnim::sdl
