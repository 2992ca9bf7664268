// Whole-process figures of a built program on an answers file: starts it
// `runs` times with standard input from the file and standard output to
// /dev/null, in the current directory (the page files land there), and
// prints the wall time from fork to exit, the processor time, the page
// faults and the peak resident set size of the runs, summarised. No shell
// between us and the program.
//   lexiweave-time-process PROGRAM ANSWERS [RUNS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: lexiweave-time-process PROGRAM ANSWERS [RUNS]\n");
    return 2;
  }
  const int runs = argc == 4 ? std::atoi(argv[3]) : 200;
  if (runs < 1) return 2;
  std::vector<double> wall;
  std::vector<long> rss_kib;
  std::vector<double> cpu;
  std::vector<long> faults;
  for (int i = 0; i < runs; ++i) {
    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      const int in = open(argv[2], O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      execl(argv[1], argv[1], static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 1;
    wall.push_back(now_ms() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run %d: the program did not exit with status 0\n", i + 1);
      return 1;
    }
    rss_kib.push_back(usage.ru_maxrss);
    const auto ms = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    cpu.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    faults.push_back(usage.ru_minflt + usage.ru_majflt);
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
