// The window's CPU time while the page 下载任务 lists 50 downloads of a real aria2 daemon and refreshes
// them about once a second, beside the same window with another page shown (no refresh), in the same run:
// one phase each of SECONDS (default 10) after the window has settled. Five of the downloads run (the lab's
// slow file), the others wait, so the rows change at every refresh. Counts every thread of the window's
// process (the refresh runs on a worker); aria2's and the X server's work is not counted.
//
//   tests/gui/run-under-xvfb build/src/gui/downloads_cpu_bench [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../tests/lab/aria2_daemon.h"
#include "app/settings.h"
#include "lab_server.h"
#include "platform/ini_file.h"
#include "share/aria2_download.h"
#include "share/downloads_tab.h"
#include "text/code_page.h"
#include "window_bench.h"

namespace {

constexpr int kDownloads = 50;

class BenchApp : public sarvoke::bench::CpuPhasesBenchApp {
 public:
  explicit BenchApp(double seconds) : CpuPhasesBenchApp("sarvoke-downloads-bench", seconds, 2.0) {}

 private:
  bool BeforeWindow() override {
    lab_ = std::make_unique<sarvoke::lab::LabServer>(sarvoke::lab::LabOptions{});
    if (!lab_->Start()) return Fail("the lab did not start");
    aria2_ = std::make_unique<sarvoke::test::Aria2Daemon>(dir_.string(), "bench");
    if (!aria2_->ready) return Fail(aria2_->problem.c_str());
    const std::string settings = sarvoke::SettingsFilePath(dir_.string());
    sarvoke::WriteIniValue(settings, sarvoke::kAria2Section, sarvoke::kAria2KeyAddress, aria2_->RpcAddress());
    sarvoke::WriteIniValue(settings, sarvoke::kAria2Section, sarvoke::kAria2KeySecret, "bench");
    const sarvoke::Aria2Endpoint endpoint = sarvoke::LoadAria2Endpoint(dir_.string());
    const std::string site = "http://" + lab_->ShareSiteDomain();
    for (int i = 0; i < kDownloads; ++i) {
      const std::string name = "bench" + std::to_string(i) + ".bin";
      const auto r = sarvoke::HandToAria2(
          dir_.string(), endpoint, sarvoke::Utf8ToAnsiText(site + "/lab/slow-file/" + name),
          sarvoke::Utf8ToAnsiText(site + "/share/link?shareid=1010&uk=2004"), name);
      if (!r.accepted || !r.listed) return Fail("aria2 did not take a download");
    }
    return true;
  }
  void AfterWindow() override {
    aria2_.reset();
    if (lab_) lab_->Stop();
  }
  bool Fail(const char* why) {
    std::fprintf(stderr, "downloads_cpu_bench: %s\n", why);
    return false;
  }

  bool Start() override {
    RunPhases();
    return true;
  }
  // Another page shown, then the downloads page.
  void BeginSecond() override { app_->window.SetSelected("高级选择夹1", 4); }
  void Report(double hidden, double shown) override {
    const int rows = app_->window.RowCount("超级列表框2");
    std::printf("downloads listed:                 %d (%d rows shown)\n", kDownloads, rows);
    std::printf("window CPU, another page shown:   %6.2f %% of one core\n", 100 * hidden);
    std::printf("window CPU, downloads page shown: %6.2f %% of one core\n", 100 * shown);
    std::printf("the refresh adds:                 %6.2f %% of one core (goal: at most 1)\n",
                100 * (shown - hidden));
  }

  std::unique_ptr<sarvoke::lab::LabServer> lab_;
  std::unique_ptr<sarvoke::test::Aria2Daemon> aria2_;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  return sarvoke::bench::RunWindowBench(new BenchApp(seconds > 0 ? seconds : 10), argc, argv);
}
