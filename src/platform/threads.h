// Worker threads: start a thread that runs one routine once. Threads are detached, never joined; a
// routine that needs program state keeps it alive through the shared pointer it captured.
#pragma once

#include <functional>

namespace sarvoke {

// Starts `routine` on a new detached thread; false when no thread could be started.
bool StartThread(std::function<void()> routine);

// Runs `work` on a thread of its own and waits for it, letting the window's events run meanwhile (see
// event_pump.h), so that a long computation in a handler leaves the window painting. Runs `work` on the
// calling thread when no thread could be started.
void RunPumping(const std::function<void()>& work);

}  // namespace sarvoke
