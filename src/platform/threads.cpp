#include "platform/threads.h"

#include <time.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/event_pump.h"

namespace sarvoke {

bool StartThread(std::function<void()> routine) {
  try {
    std::thread(std::move(routine)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void RunPumping(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread t;
  try {
    t = std::thread([&] {
      try {
        work();
      } catch (...) {  // what `work` leaves unset tells its caller that it did not end
      }
      done = true;
    });
  } catch (const std::system_error&) {
    work();
    return;
  }
  // (<chrono> cannot be compiled for the program's code page: the waits are counted in steps of 5 ms.)
  const timespec step{0, 5'000'000};
  for (int waited = 0; !done; waited += 5) {
    nanosleep(&step, nullptr);
    if (waited % 50 == 45) LetPendingEventsRun();
  }
  t.join();
}

}  // namespace sarvoke
