#include "program.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/fd_writer.h"
#include "console/line_terminal.h"
#include "console/page_font.h"
#include "console/posix_devices.h"
#include "console/process_setup.h"
#include "console/raw_terminal.h"
#include "console/signals.h"
#include "run/run_flow.h"

#ifndef LEXIWEAVE_VERSION
#error "LEXIWEAVE_VERSION must name the release, from project() in CMakeLists.txt"
#endif

namespace lexiweave {

namespace {

void say(int fd, std::string_view text) {
  FdWriter writer(fd);
  writer.write(text);
  writer.flush();
}

std::string usage(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + " [--help | --version]\n"
         "Makes a word-search puzzle for printing: asks for its size, a heading and\n"
         "the words, lays the words into a grid of letters, and writes the puzzle\n"
         "and its solution to files or to the printer. The answers come from the\n"
         "terminal, or from standard input when it is redirected.\n"
         "More in: man 6 " + name + "\n";
}

// The command line: nothing (the dialog), or exactly --help or --version.
// -1 when the dialog is to run, else the exit status.
int answer_command_line(const Edition& edition, int argc, char** argv) {
  if (argc <= 1) return -1;
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    say(STDOUT_FILENO, usage(edition.program_name));
    return 0;
  }
  if (argc == 2 && first == "--version") {
    say(STDOUT_FILENO, std::string(edition.program_name) + " " LEXIWEAVE_VERSION "\n" +
                           "Its screens show the dialog's edition text \"" +
                           std::string(edition.version_text) + "\".\n");
    return 0;
  }
  // Each of --help and --version is understood only alone.
  int unknown = 1;
  while (unknown < argc - 1 && (std::string_view(argv[unknown]) == "--help" ||
                                std::string_view(argv[unknown]) == "--version"))
    ++unknown;
  if (unknown == 1 && (first == "--help" || first == "--version")) unknown = 2;
  say(STDERR_FILENO, std::string(edition.program_name) + ": unknown argument '" + argv[unknown] + "'\n" +
                         usage(edition.program_name));
  return 2;
}

int run_with(Terminal& terminal, const Edition& edition, const SignalWatch& signals,
             const RunSurroundings& found) {
  PrinterWatch printer{&signals, found.lp_progress_limit};
  // Standard error waits for a slow reader, but not past a signal, after
  // which nothing more is said there.
  FdSink errors(STDERR_FILENO, &signals, FdSink::AfterSignal::drop);
  PosixDevices devices(edition.program_name, errors, &terminal, nullptr, printer);
  Console console{terminal, devices, {}, Terminal::no_key};
  RunState state;
  RandomSource random;
  return run_program(state, edition, console, random);
}

}  // namespace

int program_main(const Edition& edition, int argc, char** argv) {
  keep_standard_descriptors_open();
  const int answered = answer_command_line(edition, argc, argv);
  if (answered >= 0) return answered;
  const RunSurroundings found = prepare_run();
  SignalWatch signals;
  int status = 0;
  try {
    if (found.keyboard_is_terminal) {
      RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO, &signals);
      status = run_with(terminal, edition, signals, found);
    } else {
      FdSource input(STDIN_FILENO, &signals);
      FdSink screen(STDOUT_FILENO, &signals);
      LineTerminal terminal(input, screen);
      status = run_with(terminal, edition, signals, found);
    }
  } catch (...) {
    // An exception that nothing handles would end the program without
    // unwinding; caught here, it has unwound the run (the terminal has its
    // settings back, a printer job being fed is cancelled) and only then
    // ends the program as it would have.
    throw;
  }
  // The devices, and with them the page font, are gone by now.
  release_font_libraries();
  return status;
}

}  // namespace lexiweave
