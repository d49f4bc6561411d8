// `sarvoke dlink` against curl: the whole process that fetches a share page from the lab and prints the
// file's direct link, beside curl fetching the same page, in the same run, round after round; the ratio of
// the medians is printed. Goal: at most 1.3.
//
//   build/bench/dlink_bench [rounds=30]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lab_server.h"
#include "process_race.h"

using sarvoke::bench::ProgramPath;
using sarvoke::bench::Race;
using sarvoke::bench::Run;

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  sarvoke::lab::LabServer lab(sarvoke::lab::LabOptions{});
  if (!lab.Start()) {
    std::fprintf(stderr, "dlink_bench: the lab did not start\n");
    return 1;
  }
  const std::string address = "http://" + lab.ShareSiteDomain() + "/share/link?shareid=1006&uk=2003";
  // The settings file is looked for in /tmp, so that a build folder's own settings change nothing.
  setenv("SARVOKE_RUN_DIRECTORY", "/tmp", 1);
  const std::vector<std::string> sarvoke = {ProgramPath(), "dlink", address};
  const std::vector<std::string> curl = {"curl", "-s", "-o", "/dev/null", address};

  // One unmeasured round each, so that both start with warm caches; the program must print a link.
  const std::string printed = "/tmp/sarvoke-dlink-bench-" + std::to_string(getpid()) + ".out";
  const bool ours = Run(sarvoke, printed.c_str());
  std::ifstream in(printed);
  const std::string link((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(printed.c_str());
  if (!ours || link.find("http://") != 0 || !Run(curl)) {
    std::fprintf(stderr, "dlink_bench: the warm-up round failed (%s)\n", ours ? "curl" : "sarvoke dlink");
    return 1;
  }

  std::printf("share page %s, %d rounds\n", address.c_str(), rounds);
  std::printf("direct link %s", link.c_str());
  std::printf("%5s %14s %10s\n", "round", "sarvoke ms", "curl ms");
  const auto fetch = Race(sarvoke, curl, rounds, true);
  // For context, what each pays to start: a run that prints its version and fetches nothing.
  const auto start = Race({ProgramPath(), "--version"}, {"curl", "--version"}, rounds);
  if (!fetch.ok || !start.ok) return 1;
  std::printf("median %12.3f %10.3f\n", fetch.ours * 1e3, fetch.peer * 1e3);
  std::printf("start  %12.3f %10.3f   (sarvoke --version, curl --version; ratio %.2f)\n", start.ours * 1e3,
              start.peer * 1e3, start.ours / start.peer);
  const double ratio = fetch.ours / fetch.peer;
  std::printf("ratio sarvoke dlink / curl = %.2f: goal <= 1.3 %s\n", ratio, ratio <= 1.3 ? "met" : "NOT met");
  lab.Stop();
  return 0;
}
