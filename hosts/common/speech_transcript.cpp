#include "hosts/common/speech_transcript.h"

namespace botnim::host {

void SpeechTranscript::speak(const SpokenLine& line) {
  text_ += std::to_string(line.at / 1'000'000);
  text_ += ' ';
  text_ += line.text;
  text_ += '\n';
}

}  // namespace botnim::host
