#include "hosts/sdl/sdl_sound.h"

#include "hosts/sdl/quiet_stderr.h"

namespace botnim::sdl {

namespace {

// The sound device's own buffer: about 11 ms at 48 kHz.
constexpr Uint16 device_buffer_samples = 512;

}  // namespace

bool SdlSound::open(virtual_time::Nanoseconds now, SpeakerSound sound, int volume) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audio_started_ = true;
  // Opened once to learn that there is a device; closed again while silent.
  if (!open_device()) {
    close();
    return false;
  }
  feed_.emplace(now, host::AudioFeed::Played::forgotten, sound);
  feed_->set_volume(volume);
  return true;
}

void SdlSound::close() {
  close_device();
  feed_.reset();
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

bool SdlSound::open_device() {
  SDL_AudioSpec wanted{};
  wanted.freq = host::AudioFeed::sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = device_buffer_samples;
  SDL_AudioSpec obtained{};
  // SDL converts if the device wants another format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSound::close_device() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlSound::feed(SpeakerSignal& signal, virtual_time::Nanoseconds now) {
  if (!feed_) {
    signal.discard_before(now);
    return;
  }
  const bool sounding = feed_->sounding(signal, queued_samples());
  if (sounding && device_ == 0) open_device();
  if (!sounding) close_device();
  feed_->feed(signal, now, *this);
}

std::int64_t SdlSound::queued_samples() {
  if (device_ == 0) return 0;
  return static_cast<std::int64_t>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
}

void SdlSound::queue(std::span<const std::int16_t> samples) {
  if (device_ == 0) return;  // the device would not open again: the sound is lost
  SDL_QueueAudio(device_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

}  // namespace botnim::sdl
