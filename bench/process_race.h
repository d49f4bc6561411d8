// Whole processes timed against each other: two commands run in turns, round after round, each
// alternately first, and the median of each is kept. The program under test lives in the build tree.
//
//   const auto r = sarvoke::bench::Race({ProgramPath(), "dlink", url}, {"curl", "-s", url}, 30);
//   r.ours / r.peer
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_clock.h"

extern char** environ;

namespace sarvoke::bench {

// build/bench/X -> build/src/cli/sarvoke
inline std::string ProgramPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  const std::string self(buffer, n > 0 ? n : 0);
  return std::filesystem::path(self).parent_path().parent_path() / "src/cli/sarvoke";
}

// Runs the command with its standard output to `out`; false when it could not be run or failed.
inline bool Run(std::vector<std::string> args, const char* out = "/dev/null") {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds the command took; -1 when it failed.
inline double Time(const std::vector<std::string>& args) {
  const double t = NowSeconds();
  return Run(args) ? NowSeconds() - t : -1;
}

struct RaceResult {
  double ours = 0, peer = 0;  // medians in seconds
  bool ok = false;
};

// `ours` and `peer` in turns for `rounds` rounds; with `show`, a line per round (milliseconds).
inline RaceResult Race(const std::vector<std::string>& ours, const std::vector<std::string>& peer, int rounds,
                       bool show = false) {
  std::vector<double> a, b;
  for (int r = 1; r <= rounds; ++r) {
    // The two take turns at going first, so that neither always follows the other.
    double ta = 0, tb = 0;
    if (r % 2) {
      ta = Time(ours);
      tb = Time(peer);
    } else {
      tb = Time(peer);
      ta = Time(ours);
    }
    if (ta < 0 || tb < 0) {
      std::fprintf(stderr, "round %d failed: %s\n", r, (ta < 0 ? ours : peer)[0].c_str());
      return {};
    }
    a.push_back(ta);
    b.push_back(tb);
    if (show) std::printf("%5d %14.3f %10.3f\n", r, ta * 1e3, tb * 1e3);
  }
  return {Median(a), Median(b), true};
}

}  // namespace sarvoke::bench
