// The real window while the background check marks 100 rows whose share pages answer after 200 ms: how
// long the window's event loop was kept from running, measured by a 2 ms timer of the loop itself, while
// the search's handler runs (from the click on "搜索" until the rows are in the list) and while the check
// runs (from then until every row is marked), in ROUNDS searches (default 3).
//
//   tests/gui/run-under-xvfb build/src/gui/window_liveness_bench [ROUNDS]
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "check_bench_lab.h"
#include "window_bench.h"

namespace {

constexpr int kRows = sarvoke::bench::kCheckBenchRows;
constexpr int kTickMs = 2;

using sarvoke::bench::WallSeconds;

class BenchApp : public sarvoke::bench::WindowBenchApp {
 public:
  explicit BenchApp(int rounds) : WindowBenchApp("sarvoke-window-liveness"), rounds_(rounds) {}

 private:
  bool BeforeWindow() override {
    lab_ = sarvoke::bench::StartCheckBenchLab(dir_.string());
    return lab_ != nullptr;
  }
  void AfterWindow() override {
    if (lab_) lab_->Stop();
  }
  bool Start() override {
    app_->window.SetText("编辑框2", "");
    app_->window.SetSelected("组合框1", 3);
    tick_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    start_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StartRound(); });
    start_.StartOnce(1500);  // the window settles
    return true;
  }

  void StartRound() {
    // A different word each round, so that each is a new list; every share matches "checkbench".
    app_->window.SetText("编辑框1", round_ % 2 ? "checkbench" : "bench");
    wxWindow* button = sarvoke::ControlWidget(frame_, "按钮1");
    wxUIActionSimulator sim;
    sim.MouseMove(
        button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    wxYield();
    clicked_ = last_ = WallSeconds();
    longestSearch_ = longestCheck_ = 0;
    rowsIn_ = 0;
    generation_ = app_->window.RowsGeneration("超级列表框1");
    tick_.Start(kTickMs);
    sim.MouseClick();
  }
  void Tick() {
    const double now = WallSeconds();
    double& longest = rowsIn_ > 0 ? longestCheck_ : longestSearch_;
    longest = std::max(longest, (now - last_) * 1e3 - kTickMs);
    last_ = now;
    // The new list is in once the rows were emptied and filled again.
    if (rowsIn_ == 0) {
      if (app_->window.RowsGeneration("超级列表框1") == generation_ ||
          app_->window.RowCount("超级列表框1") != kRows)
        return;
      rowsIn_ = now;
    }
    const auto marks = app_->window.RowMarks("超级列表框1");
    if (std::any_of(marks.begin(), marks.end(),
                    [](sarvoke::RowMark m) { return m == sarvoke::RowMark::None; }))
      return;
    tick_.Stop();
    std::printf(
        "round %d: rows in %.3f s after the click, all %d marked %.3f s after that; longest event-loop "
        "block while the search ran %.1f ms, while the check ran %.1f ms\n",
        round_ + 1, rowsIn_ - clicked_, kRows, now - rowsIn_, longestSearch_, longestCheck_);
    blocks_.push_back(longestCheck_);
    if (++round_ < rounds_) {
      start_.StartOnce(300);
      return;
    }
    std::printf("longest event-loop block while the check ran, over %d rounds: %.1f ms (goal: at most 50)\n",
                rounds_, *std::max_element(blocks_.begin(), blocks_.end()));
    std::fflush(stdout);
    frame_->Close();
  }
  int rounds_, round_ = 0;
  std::unique_ptr<sarvoke::lab::LabServer> lab_;
  wxTimer tick_, start_;
  double clicked_ = 0, last_ = 0, rowsIn_ = 0, longestSearch_ = 0, longestCheck_ = 0;
  unsigned generation_ = 0;
  std::vector<double> blocks_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  return sarvoke::bench::RunWindowBench(new BenchApp(rounds > 0 ? rounds : 3), argc, argv);
}
