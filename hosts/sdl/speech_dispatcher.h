#pragma once
// The window's voice: each line of the read-aloud sent to the desktop's
// speech service, speech-dispatcher, over its own protocol (SSIP) through
// libspeechd. The service's settings choose the voice, speed and volume.
// Chatter (the screen's lines) goes at priority "text", which the service
// cuts short for a "message": the board after a move, a refusal, the board
// asked for with B.
#include <memory>
#include <string>

#include "hosts/common/speech_sink.h"

namespace botnim::sdl {

class SpeechDispatcher : public host::SpeechSink {
 public:
  // Connected to the service at $SPEECHD_ADDRESS, or at the session's
  // usual place (started there if it is installed and not running); null,
  // with the reason in *error, when it cannot be reached.
  static std::unique_ptr<SpeechDispatcher> connect(std::string* error);
  ~SpeechDispatcher() override;
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  void speak(const host::SpokenLine& line) override;

 private:
  struct Connection;
  explicit SpeechDispatcher(Connection* connection) : connection_(connection) {}
  Connection* connection_;
  bool lost_ = false;  // the service went away: said once, then silent
};

}  // namespace botnim::sdl
