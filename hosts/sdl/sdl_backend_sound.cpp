// The window's sound: the speaker's samples through SDL's audio device,
// which is open only while something sounds.
#include "hosts/sdl/quiet_stderr.h"
#include "hosts/sdl/sdl_backend.h"

namespace botnim::sdl {

namespace {

// The sound device's own buffer: about 11 ms at 48 kHz.
constexpr Uint16 device_buffer_samples = 512;

}  // namespace

void SdlBackend::open_sound() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound at all: play silently
  // Opened once to learn that there is a device; closed again while silent.
  if (!open_sound_device()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sound_available_ = true;
  audio_feed_.emplace(machine_->now());
}

// The device runs only while sound is made: even paused, SDL's sound thread
// would wake about a hundred times a second to play silence.
bool SdlBackend::open_sound_device() {
  SDL_AudioSpec wanted{};
  wanted.freq = AudioFeed::sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = device_buffer_samples;
  SDL_AudioSpec obtained{};
  // SDL converts if the device wants another format.
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audio_device_ == 0) return false;
  SDL_PauseAudioDevice(audio_device_, 0);
  return true;
}

void SdlBackend::close_sound_device() {
  if (audio_device_ == 0) return;
  SDL_CloseAudioDevice(audio_device_);
  audio_device_ = 0;
}

void SdlBackend::feed_sound() {
  SpeakerSignal& signal = machine_->speaker().signal();
  if (!audio_feed_) {
    signal.discard_before(machine_->now());
    return;
  }
  const bool sounding = audio_feed_->sounding(signal, queued_samples());
  if (sounding && audio_device_ == 0) open_sound_device();
  if (!sounding) close_sound_device();
  audio_feed_->feed(signal, machine_->now(), *this);
}

std::int64_t SdlBackend::queued_samples() {
  if (audio_device_ == 0) return 0;
  return static_cast<std::int64_t>(SDL_GetQueuedAudioSize(audio_device_) / sizeof(std::int16_t));
}

void SdlBackend::queue(std::span<const std::int16_t> samples) {
  if (audio_device_ == 0) return;  // the device would not open again: the sound is lost
  SDL_QueueAudio(audio_device_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

}  // namespace botnim::sdl
