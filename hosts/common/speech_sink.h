#pragma once
// Where the read-aloud's lines go once they are final: a speech service (the
// window), the page's live region, a transcript file (botnim-replay
// --speech). Each line comes once, in order, with the virtual time it was
// told at.
#include <string>

#include "hosts/common/read_aloud.h"
#include "machine/virtual_time.h"

namespace botnim::host {

struct SpokenLine {
  virtual_time::Nanoseconds at = 0;
  Urgency urgency = Urgency::chatter;
  std::string text;
};

class SpeechSink {
 public:
  virtual ~SpeechSink() = default;
  virtual void speak(const SpokenLine& line) = 0;
};

}  // namespace botnim::host
