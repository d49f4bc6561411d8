// What the window benchmarks share: a monotonic clock, and a wxApp shell that opens the real window over a
// state of its own in a temporary folder (no worker started at creation) and cleans all of it up at exit.
//
//   class Bench : public sarvoke::bench::WindowBenchApp {
//     Bench() : WindowBenchApp("sarvoke-my-bench") {}
//     bool Start() override { ... app_, frame_ ...; return true; }   // the window is open
//   };
//   int main(int argc, char** argv) { return sarvoke::bench::RunWindowBench(new Bench, argc, argv); }
#pragma once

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

// Runs `app` as the process's wxApp; main's return value.
inline int RunWindowBench(WindowBenchApp* app, int argc, char** argv) {
  wxApp::SetInstance(app);
  return wxEntry(argc, argv);
}

}  // namespace sarvoke::bench
