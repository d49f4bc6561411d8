// What the window benchmarks share: a monotonic clock, and a wxApp shell that opens the real window over a
// state of its own in a temporary folder (no worker started at creation) and cleans all of it up at exit.
//
//   class Bench : public sarvoke::bench::WindowBenchApp {
//     Bench() : WindowBenchApp("sarvoke-my-bench") {}
//     bool Start() override { ... app_, frame_ ...; return true; }   // the window is open
//   };
//   int main(int argc, char** argv) { return sarvoke::bench::RunWindowBench(new Bench, argc, argv); }
#pragma once

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <wx/wx.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "bench_clock.h"
#include "gui/main_frame.h"

namespace sarvoke::bench {

inline double WallSeconds() { return NowSeconds(); }

// The CPU time of the whole process so far (every thread), in seconds.
inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class WindowBenchApp : public wxApp {
 public:
  explicit WindowBenchApp(std::string folderName) : folderName_(std::move(folderName)) {}

  bool OnInit() override {
    dir_ = std::filesystem::temp_directory_path() / (folderName_ + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    if (!BeforeWindow()) return false;
    app_ = CreateApp(dir_.string());
    app_->workersAtStart = false;
    frame_ = OpenMainWindow(app_);
    return frame_ && Start();
  }

  int OnExit() override {
    if (app_) ProgramExit(*app_);
    AfterWindow();
    std::filesystem::remove_all(dir_);
    return 0;
  }

 protected:
  // Before the window opens (a lab to start, in dir_); false ends the benchmark.
  virtual bool BeforeWindow() { return true; }
  // The window is open: app_ and frame_ are set.
  virtual bool Start() = 0;
  // After the state is released (a lab to stop).
  virtual void AfterWindow() {}

  std::filesystem::path dir_;
  std::shared_ptr<App> app_;
  wxFrame* frame_ = nullptr;

 private:
  std::string folderName_;
};

// A window benchmark of two phases of the same length in one run, after the window has settled: the
// process's CPU time in each, as a share of one core. The second phase starts with BeginSecond; Report
// gets both shares and the window closes.
class CpuPhasesBenchApp : public WindowBenchApp {
 public:
  CpuPhasesBenchApp(std::string folderName, double seconds, double settleSeconds)
      : WindowBenchApp(std::move(folderName)), seconds_(seconds), settle_(settleSeconds) {}

 protected:
  virtual void BeginSecond() = 0;
  virtual void Report(double first, double second) = 0;
  // From Start, once the window is open.
  void RunPhases() {
    CallAfter([this] { Phase(0); });
  }

 private:
  // 0: settle, 1: the first phase, 2: the second, 3: done.
  void Phase(int phase) {
    const double cpu = CpuSeconds(), wall = WallSeconds();
    if (phase == 2) {
      first_ = (cpu - startCpu_) / (wall - startWall_);
      BeginSecond();
    } else if (phase == 3) {
      Report(first_, (cpu - startCpu_) / (wall - startWall_));
      frame_->Close();
      return;
    }
    startCpu_ = cpu;
    startWall_ = wall;
    const int ms = static_cast<int>((phase == 0 ? settle_ : seconds_) * 1000);
    timer_.Bind(wxEVT_TIMER, [this, phase](wxTimerEvent&) { Phase(phase + 1); });
    timer_.StartOnce(ms);
  }

  double seconds_, settle_;
  wxTimer timer_;
  double startCpu_ = 0, startWall_ = 0, first_ = 0;
};

// Runs `app` as the process's wxApp; main's return value.
inline int RunWindowBench(WindowBenchApp* app, int argc, char** argv) {
  wxApp::SetInstance(app);
  return wxEntry(argc, argv);
}

}  // namespace sarvoke::bench
