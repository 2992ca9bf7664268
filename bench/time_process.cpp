// Whole-process figures of a built program on an answers file: starts it
// `runs` times with standard input from the file and standard output to
// /dev/null, in the current directory (the page files land there), and
// prints the wall time from start to exit, the processor time, the page
// faults and the peak resident set size of the runs, summarised. No shell
// between us and the program: the test kit's launcher starts it.
//   lexiweave-time-process PROGRAM ANSWERS [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/program_run.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: lexiweave-time-process PROGRAM ANSWERS [RUNS]\n");
    return 2;
  }
  const int runs = argc == 4 ? std::atoi(argv[3]) : 200;
  if (runs < 1) return 2;
  lexiweave::testing::ChildOptions options;
  options.program = argv[1];
  options.folder = ".";
  options.input_file = argv[2];
  options.stdout_mode = lexiweave::testing::StdoutMode::file;
  options.stdout_file = "/dev/null";
  options.limit = std::chrono::minutes(10);
  std::vector<double> wall;
  std::vector<long> rss_kib;
  std::vector<double> cpu;
  std::vector<long> faults;
  for (int i = 0; i < runs; ++i) {
    lexiweave::testing::StartedChild child = lexiweave::testing::start_child(options);
    const lexiweave::testing::Finished run = lexiweave::testing::wait_child(child, options.limit);
    wall.push_back(run.wall_seconds * 1e3);
    if (!run.exited || run.exit_status != 0) {
      std::fprintf(stderr, "run %d: the program did not exit with status 0\n", i + 1);
      return 1;
    }
    rss_kib.push_back(run.max_rss_kib);
    cpu.push_back(run.cpu_seconds * 1e3);
    faults.push_back(run.page_faults);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(faults.begin(), faults.end());
  double sum = 0;
  for (double w : wall) sum += w;
  const auto at = [&](double share) { return wall[static_cast<std::size_t>(share * (runs - 1))]; };
  std::printf("runs %d\nwall ms: min %.3f  median %.3f  mean %.3f  p90 %.3f  max %.3f\n", runs,
              wall.front(), at(0.5), sum / runs, at(0.9), wall.back());
  std::printf("cpu ms (user + system): min %.3f  median %.3f\n", cpu.front(),
              cpu[cpu.size() / 2]);
  std::printf("page faults: median %ld\n", faults[faults.size() / 2]);
  std::printf("peak RSS KiB: max %ld  min %ld\n", *std::max_element(rss_kib.begin(), rss_kib.end()),
              *std::min_element(rss_kib.begin(), rss_kib.end()));
  return 0;
}
