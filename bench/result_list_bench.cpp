// Sorting and filtering the result list in the window model: 10,000 rows (hits with cells and check
// marks, as a search fills them) sorted by size, by name and by time, then narrowed to one kind of file
// and opened up again. Each step is measured against the peer the list has to keep up with, one frame of
// the window at 60 Hz (16.7 ms), and the ratio printed. Goal: every step under a frame.
//
//   build/bench/result_list_bench [rows=10000] [rounds=15]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_clock.h"
#include "search/result_filter.h"
#include "search/result_sort.h"

namespace {

using sarvoke::bench::Median;
using sarvoke::bench::NowSeconds;

using namespace sarvoke;

// A list of `rows` hits of mixed kinds, sizes, times and marks, in the site's order.
void Fill(App& app, int rows) {
  const char* extensions[] = {"mp4", "mkv", "mp3", "pdf", "rar", "zip", "exe", "jpg", "txt", "iso"};
  const char* units[] = {"K", "M", "G"};
  WindowModel& w = app.window;
  const Text list = "超级列表框1";
  w.DeleteAllRows(list);
  app.search.hits.clear();
  app.search.hidden.clear();
  const unsigned generation = w.RowsGeneration(list);
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000; };
  for (int i = 0; i < rows; ++i) {
    SearchHit h;
    h.fileName = "文件" + std::to_string(next()) + "." + extensions[i % 10];
    h.fileSize = std::to_string(next() % 1000) + "." + std::to_string(next() % 10) + units[next() % 3];
    h.sharer = "分享者" + std::to_string(next() % 500);
    h.shareTime = "2013-0" + std::to_string(1 + next() % 9) + "-1" + std::to_string(next() % 10) + " 1" +
                  std::to_string(next() % 10) + ":" + std::to_string(10 + next() % 50);
    h.downloadCount = std::to_string(next());
    h.shareUrl = "http://pan.baidu.com/share/link?shareid=" + std::to_string(i) + "&uk=1";
    const int row = w.AppendRow(list);
    const Text cells[] = {h.fileName, h.fileSize, h.sharer, h.shareTime, h.downloadCount};
    for (int c = 0; c < 5; ++c) w.SetCell(list, row, c, cells[c]);
    if (i % 4 == 0) w.MarkRow(list, row, i % 8 == 0 ? RowMark::Dead : RowMark::Alive, generation);
    app.search.hits.push_back(std::move(h));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
  const double frame = 1.0 / 60;
  auto app = CreateApp("/tmp");
  struct Step {
    const char* name;
    void (*run)(App&);
  } steps[] = {
      {"sort by size (bytes), largest first", [](App& a) { SortResultList(a, kSortBySize, true); }},
      {"sort by name (code page 936)", [](App& a) { SortResultList(a, kSortByName, false); }},
      {"sort by time", [](App& a) { SortResultList(a, kSortByTime, false); }},
      {"filter: videos only",
       [](App& a) {
         a.search.filter.kind = FileKind::Video;
         ApplyResultFilter(a);
       }},
      {"sort the filtered list by downloads", [](App& a) { SortResultList(a, kSortByDownloads, true); }},
      {"filter: every row again",
       [](App& a) {
         a.search.filter = ResultFilter{};
         ApplyResultFilter(a);
       }},
      {"filter: hide dead, 100M to 2G",
       [](App& a) {
         a.search.filter.hideDead = true;
         a.search.filter.minBytes = 100LL << 20;
         a.search.filter.maxBytes = 2LL << 30;
         ApplyResultFilter(a);
       }},
  };
  std::printf("%d rows, median of %d rounds; the peer is one frame at 60 Hz (%.1f ms)\n\n", rows, rounds,
              frame * 1000);
  std::printf("| step | ours | one frame | ratio |\n|---|---|---|---|\n");
  std::vector<std::vector<double>> times(std::size(steps));
  std::vector<int> shown(std::size(steps));
  for (int r = 0; r < rounds; ++r) {
    app->search.filter = ResultFilter{};
    Fill(*app, rows);
    for (std::size_t s = 0; s < std::size(steps); ++s) {
      const double start = NowSeconds();
      steps[s].run(*app);
      times[s].push_back(NowSeconds() - start);
      shown[s] = app->window.RowCount("超级列表框1");
    }
  }
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    const double t = Median(times[s]);
    std::printf("| %s (%d rows shown) | %.2f ms | %.1f ms | **%.2f** |\n", steps[s].name, shown[s], t * 1000,
                frame * 1000, t / frame);
  }
  ProgramExit(*app);
  return 0;
}
