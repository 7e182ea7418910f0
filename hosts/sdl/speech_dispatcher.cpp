#include "hosts/sdl/speech_dispatcher.h"

#include <cstdio>
#include <cstdlib>

#ifdef BOTNIM_WITH_SPEECHD
#include <libspeechd.h>
#endif

namespace botnim::sdl {

#ifdef BOTNIM_WITH_SPEECHD

struct SpeechDispatcher::Connection {
  SPDConnection* spd;
};

std::unique_ptr<SpeechDispatcher> SpeechDispatcher::connect(std::string* error) {
  char* reason = nullptr;
  // One connection, used from this thread only; the address from
  // $SPEECHD_ADDRESS or the session's default; the service started on
  // demand as every client of it does.
  SPDConnection* spd =
      spd_open2("botnim", "main", nullptr, SPD_MODE_SINGLE, nullptr, /*autospawn=*/1, &reason);
  if (!spd) {
    // libspeechd's reason may run over lines and end in blanks; said on one.
    std::string why = reason ? reason : "cannot connect to speech-dispatcher";
    std::free(reason);
    for (char& c : why)
      if (c == '\n' || c == '\r') c = ' ';
    while (!why.empty() && (why.back() == ' ' || why.back() == ':')) why.pop_back();
    if (error) *error = why;
    return nullptr;
  }
  std::free(reason);
  return std::unique_ptr<SpeechDispatcher>(new SpeechDispatcher(new Connection{spd}));
}

SpeechDispatcher::~SpeechDispatcher() {
  spd_close(connection_->spd);
  delete connection_;
}

void SpeechDispatcher::speak(const host::SpokenLine& line) {
  if (lost_) return;
  const SPDPriority priority = line.urgency == host::Urgency::chatter ? SPD_TEXT : SPD_MESSAGE;
  if (spd_say(connection_->spd, priority, line.text.c_str()) < 0) {
    lost_ = true;
    std::fputs("botnim: speech-dispatcher stopped answering; playing on without speech\n", stderr);
  }
}

#else

struct SpeechDispatcher::Connection {};

std::unique_ptr<SpeechDispatcher> SpeechDispatcher::connect(std::string* error) {
  if (error) *error = "this botnim was built without speech-dispatcher (libspeechd-dev)";
  return nullptr;
}

SpeechDispatcher::~SpeechDispatcher() { delete connection_; }

void SpeechDispatcher::speak(const host::SpokenLine&) {}

#endif

}  // namespace botnim::sdl
