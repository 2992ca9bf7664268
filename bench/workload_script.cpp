// Prints the answers file of a workload's whole run, for timing the built
// program: lexiweave-workload 2 k > w2-k.answers; lexiweave-k < w2-k.answers
#include <cstdio>
#include <cstring>

#include <string>

#include "support/responder.h"
#include "support/word_workloads.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strchr("123", argv[1][0]) == nullptr || argv[1][1] != 0 ||
      (std::strcmp(argv[2], "k") != 0 && std::strcmp(argv[2], "p") != 0)) {
    std::fprintf(stderr, "usage: lexiweave-workload 1|2|3 k|p\n");
    return 2;
  }
  const auto plan = lexiweave::testing::workload_plan(argv[1][0], argv[2][0] == 'p');
  std::string unknown_question;
  const auto result = lexiweave::testing::run_plan(plan, &unknown_question);
  if (result.status != 0 || !unknown_question.empty()) {
    std::fprintf(stderr, "the workload's run did not finish\n");
    return 1;
  }
  std::fwrite(result.input_read.data(), 1, result.input_read.size(), stdout);
  return 0;
}
