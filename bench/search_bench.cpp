// The search against the lab: how much of one search is reading the page, and how the whole
// `sarvoke search` process compares with curl fetching the same address (and each one's start alone).
//   search_bench [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "lab_server.h"
#include "net/endpoints.h"
#include "process_race.h"
#include "search/result_parser.h"
#include "search/search_request.h"
#include "text/code_page.h"

using sarvoke::bench::NowSeconds;
using sarvoke::bench::ProgramPath;
using sarvoke::bench::Race;

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  // A catalogue of 120 shares that all match the word; the lab reads it as UTF-8.
  const std::string catalogue = "/tmp/sarvoke-bench-catalogue.tsv";
  {
    std::ofstream out(catalogue);
    const std::string user = sarvoke::AnsiToUtf8("bench用户"), file = sarvoke::AnsiToUtf8("bench 文件 第"),
                      episode = sarvoke::AnsiToUtf8("集.mp4");
    for (int i = 0; i < 120; ++i)
      out << 5000 + i << '\t' << 7000 + i % 7 << '\t' << user << i % 7 << '\t' << file << i << episode << '\t'
          << (100 + i % 40) << "M\t2013-04-01 10:" << (10 + i % 50) << '\t' << i * 3 << '\n';
  }
  sarvoke::lab::LabOptions options;
  options.catalogueFile = catalogue;
  sarvoke::lab::LabServer lab(options);
  if (!lab.Start()) return 1;
  sarvoke::Endpoints e = sarvoke::DefaultEndpoints();
  e.searchEngineHost = lab.SearchEngineHost();
  e.publisherHost = lab.PublisherHost();
  e.shareSiteDomain = lab.ShareSiteDomain();
  sarvoke::SetCurrentEndpoints(e);

  auto app = sarvoke::CreateApp("/tmp");
  sarvoke::AttachHeadlessView(app->window);
  app->window.SetText("编辑框1", "bench");
  app->window.SetText("编辑框2", "");
  app->window.SetSelected("组合框1", 3);
  app->search.page = 1;
  double parse = 0, whole = 0;
  std::size_t rows = 0;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = NowSeconds();
    sarvoke::RunSearch(*app);
    const double t1 = NowSeconds();
    sarvoke::ParseResultsPage(*app);
    const double t2 = NowSeconds();
    whole += t1 - t0;
    parse += t2 - t1;
    rows = app->window.RowCount("超级列表框1");
  }
  parse /= rounds;
  whole /= rounds;
  std::printf("in process, %zu hits, page %zu bytes, %d rounds\n", rows, app->search.pageText.size(), rounds);
  std::printf("  RunSearch (fetch and parse)  %8.3f ms\n", whole * 1e3);
  std::printf("  ParseResultsPage alone       %8.3f ms   share of the search %.1f%%\n", parse * 1e3,
              100 * parse / whole);

  const std::string endpoints = "/tmp/sarvoke-bench-endpoints.ini";
  lab.WriteEndpointsFile(endpoints);
  const std::string address = "http://" + lab.SearchEngineHost() + "/s?q1=site%3A%28" +
                              lab.ShareSiteDomain() + "%29%20bench%20-&rn=100&ie=utf-8";
  // The settings file is looked for in /tmp, so that a build folder's own settings change nothing.
  setenv("SARVOKE_RUN_DIRECTORY", "/tmp", 1);
  const auto search =
      Race({ProgramPath(), "search", "--endpoints", endpoints, "--size", "100", "--blocked", "", "bench"},
           {"curl", "-s", "-o", "/dev/null", address}, rounds);
  // What each pays to start: a run that prints its version and fetches nothing.
  const auto start = Race({ProgramPath(), "--version"}, {"curl", "--version"}, rounds);
  if (!search.ok || !start.ok) return 1;
  std::printf("whole process, median of %d rounds in turns\n", rounds);
  std::printf("  sarvoke search               %8.3f ms\n", search.ours * 1e3);
  std::printf("  curl, same address           %8.3f ms\n", search.peer * 1e3);
  std::printf("  ratio sarvoke/curl           %8.2f   goal <= 1.3 %s\n", search.ours / search.peer,
              search.ours / search.peer <= 1.3 ? "met" : "NOT met");
  std::printf("  sarvoke --version            %8.3f ms\n", start.ours * 1e3);
  std::printf("  curl --version               %8.3f ms\n", start.peer * 1e3);
  std::printf("  ratio                        %8.2f\n", start.ours / start.peer);
  lab.Stop();
  std::filesystem::remove(catalogue);
  std::filesystem::remove(endpoints);
  return 0;
}
