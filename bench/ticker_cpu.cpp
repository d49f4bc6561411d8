// The window's CPU time while the news ticker scrolls, beside the same window with the ticker stopped, in
// the same run: one phase each of SECONDS (default 10), after the window has settled. Prints both and
// what scrolling adds, as a share of one core. The X server's own work is not counted.
//
//   tests/gui/run-under-xvfb build/src/gui/ticker_cpu_bench [SECONDS]
#include <cstdio>
#include <cstdlib>

#include "ticker/ticker.h"
#include "window_bench.h"

namespace {

class BenchApp : public sarvoke::bench::CpuPhasesBenchApp {
 public:
  explicit BenchApp(double seconds) : CpuPhasesBenchApp("sarvoke-ticker-bench", seconds, 1.5) {}

 private:
  bool Start() override {
    // Three posts of the publisher's length, as the fetch would leave them.
    app_->ticker.posts = {{"1523", "http://a/1", "Sarvoke工具v2.1版发布", "12"},
                          {"877", "http://a/2", "网盘搜索技巧", "3"},
                          {"45", "http://a/3", "C++ &amp; Qt 入门", "0"}};
    app_->ticker.current = 1;
    RunPhases();
    return true;
  }
  // The ticker stopped, then scrolling.
  void BeginSecond() override {
    sarvoke::ShowTickerPost(*app_);
    app_->window.SetTimerPeriod("广告时钟", 20);
  }
  void Report(double stopped, double scrolling) override {
    std::printf("window CPU, ticker stopped:    %6.2f %% of one core\n", 100 * stopped);
    std::printf("window CPU, ticker scrolling:  %6.2f %% of one core\n", 100 * scrolling);
    std::printf("scrolling adds:                %6.2f %% of one core (goal: at most 2)\n",
                100 * (scrolling - stopped));
    app_->window.SetTimerPeriod("广告时钟", 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  return sarvoke::bench::RunWindowBench(new BenchApp(seconds > 0 ? seconds : 10), argc, argv);
}
