#pragma once
// The read-aloud's lines as text, one a line, each after the virtual
// millisecond it was told at: "12345 Row 2, Take 3". What botnim-replay
// --speech writes, so that a game played by ear can be checked headless and
// set beside what the window or the page said.
#include <string>

#include "hosts/common/speech_sink.h"

namespace botnim::host {

class SpeechTranscript : public SpeechSink {
 public:
  void speak(const SpokenLine& line) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace botnim::host
