/*
 * Alternates decoding ahead and waiting on one thread until the destructor ends it.
 */
#include "engine/audio/StreamFeeder.h"

#include "engine/audio/Mixer.h"

namespace engine {

StreamFeeder::StreamFeeder(Mixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}

StreamFeeder::~StreamFeeder() {
  // Set before the wake, so the woken loop sees it and exits.
  stop_.store(true);
  mixer_.WakeStreamFeeder();
  thread_.join();
}

void StreamFeeder::Run() {
  while (!stop_.load()) {
    const bool feeding = mixer_.FeedStreams();
    mixer_.WaitForStreamWork(feeding ? kTopUpSeconds : kIdleSeconds);
  }
}

}  // namespace engine
