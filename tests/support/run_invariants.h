// What every run must leave behind, whatever its input was: an exit status
// of 0 or 1, the end-of-input message exactly when the status is 1, a
// screen that no typed byte can drive, the message of each failed page file
// or printer job and no other, a lattice untouched outside the puzzle,
// connectors of single strokes, word tables of capitals only, and page files
// and printer jobs made only of whole pages of this run (or pictures of
// them).
#pragma once

#include <string>
#include <string_view>

#include "console/visible_text.h"
#include "output/page.h"
#include "output/page_picture.h"
#include "run/edition.h"
#include "run/run_state.h"
#include "support/in_process_run.h"

namespace lexiweave::testing {

inline constexpr std::string_view input_ended_message =
    "\r\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\r\n";

namespace detail {

inline bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

inline std::string lattice_breach(const RunState& s, bool puzzle_made) {
  const bool settled = s.width >= 4 && s.width <= 40 && s.length >= 4 && s.length <= max_length;
  const int rows = settled ? 2 * s.length - 1 : 0;
  const int cols = settled ? 2 * s.width - 1 : 0;
  for (int r = 0; r < lattice_size; ++r)
    for (int c = 0; c < lattice_size; ++c)
      if ((r >= rows || c >= cols) && s.lattice[r][c] != 0)
        return "lattice cell (" + std::to_string(r) + ", " + std::to_string(c) +
               ") outside the puzzle was written";
  if (!puzzle_made || !settled) return {};
  for (int r = 0; r < s.length; ++r)
    for (int c = 0; c < s.width; ++c) {
      const std::uint8_t cell = letter_cell(s.lattice, r, c);
      if (!is_capital(static_cast<char>(cell)) && !(cell >= 'a' && cell <= 'z'))
        return "letter cell (" + std::to_string(r) + ", " + std::to_string(c) + ") holds " +
               std::to_string(cell);
    }
  // A connector holds no stroke, one stroke, or the cross of two diagonals.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::uint8_t cell = s.lattice[r][c];
      if ((r % 2 != 0 || c % 2 != 0) && cell != 0 && cell != '|' && cell != '-' && cell != '\\' &&
          cell != '/' && cell != crossed_diagonals)
        return "connector cell (" + std::to_string(r) + ", " + std::to_string(c) + ") holds " +
               std::to_string(cell);
    }
  return {};
}

// A refused maximum stays in word_count when the input ends at its question;
// once word entry has begun, the count names slots of the tables.
inline std::string tables_breach(const RunState& s, bool puzzle_made) {
  const bool in_tables = s.word_count >= 0 && s.word_count <= word_slots;
  if (!in_tables && puzzle_made)
    return "word_count " + std::to_string(s.word_count) + " is outside the tables";
  const int used = in_tables ? s.word_count : 0;
  for (const WordTable* table : {&s.placement_list, &s.entry_list, &s.display_list}) {
    for (int i = 0; i < used; ++i) {
      const Word& word = (*table)[i];
      if (word.chars.back() != 0) return "a word slot lost its terminator";
      for (char c : word.text())
        if (!is_capital(c)) return "word slot " + std::to_string(i) + " holds a non-capital";
      if (static_cast<int>(word.size()) > s.max_word_length)
        return "word slot " + std::to_string(i) + " is longer than max_word_length";
    }
  }
  return {};
}

// The screen holds no byte that a terminal acts on beyond the program's own
// line ends, the overstrikes of a page and its form feed; typed text shows
// as visible text, a tab as typed.
inline std::string screen_breach(std::string_view screen) {
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const auto b = static_cast<unsigned char>(screen[i]);
    const bool control = (b < 32 && b != '\r' && b != '\n' && b != '\b' && b != '\f' && b != '\t') || b == 127;
    if (control) return "control byte " + std::to_string(b) + " on the screen";
    if (b == 0xC2 && i + 1 < screen.size() && static_cast<unsigned char>(screen[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(screen[i + 1]) >= 0x80)
      return "a C1 control on the screen";
  }
  return {};
}

// After each operation on a page file or the printer the screen says what a
// failed one must say, exactly, and a good one says no failure of its kind.
// An operation whose part of the screen was not kept is passed over.
inline std::string device_breach(const RunResult& run) {
  for (const DeviceEvent& event : run.device_events) {
    if (event.screen_at < run.screen_dropped) continue;
    const std::string_view after = std::string_view(run.screen).substr(event.screen_at - run.screen_dropped);
    const std::string name = visible_text(event.name);
    switch (event.kind) {
      case DeviceEvent::Kind::create:
        if (event.failed ? !after.starts_with("Can't open " + name + "!!\r\n") : after.starts_with("Can't open"))
          return "file " + name + (event.failed ? " could not be created and the screen does not say so"
                                                : " was created and the screen says it was not");
        break;
      case DeviceEvent::Kind::write:
        if (event.failed ? !after.starts_with("Can't write " + name + "!!\r\n") : after.starts_with("Can't write"))
          return "file " + name + (event.failed ? " could not be written and the screen does not say so"
                                                : " was written and the screen says it was not");
        break;
      case DeviceEvent::Kind::print: {
        const bool said = after.starts_with("Can't print the puzzle!!\r\n") ||
                          after.starts_with("Can't print the solution!!\r\n");
        if (event.failed ? !said : after.starts_with("Can't print"))
          return event.failed ? "a printer job failed and the screen does not say so"
                              : "a printer job went out and the screen says it did not";
        break;
      }
    }
  }
  return {};
}

inline bool is_copies_of(std::string_view job, std::string_view page) {
  if (page.empty() || job.empty() || job.size() % page.size() != 0) return false;
  for (std::size_t at = 0; at < job.size(); at += page.size())
    if (job.substr(at, page.size()) != page) return false;
  return true;
}

}  // namespace detail

// The first rule the run broke, or the empty text.
inline std::string run_breach(const RunResult& run) {
  const RunState& s = *run.state;
  if (run.status != 0 && run.status != 1)
    return "exit status " + std::to_string(run.status);
  const bool ends_with_message = std::string_view(run.screen).ends_with(input_ended_message);
  if (run.status == 1 && !ends_with_message)
    return "status 1 without the end-of-input message as the last text";
  if (run.status == 0 && ends_with_message) return "the end-of-input message with status 0";
  if (run.status == 1 && !run.input_ended) return "status 1 before the input ended";

  if (std::string b = detail::screen_breach(run.screen); !b.empty()) return b;
  if (std::string b = detail::device_breach(run); !b.empty()) return b;
  if (std::string b = detail::tables_breach(s, run.status == 0); !b.empty()) return b;
  if (std::string b = detail::lattice_breach(s, run.status == 0); !b.empty()) return b;

  // Only a run that made a puzzle (status 0) has pages to compare with.
  if (run.status != 0) {
    if (!run.files.empty()) return "a page file written in a run that made no puzzle";
    if (!run.printer_jobs.empty()) return "a printer job in a run that made no puzzle";
    return {};
  }
  const std::string puzzle = compose_page(s, *run.edition, PageKind::puzzle);
  const std::string solution = compose_page(s, *run.edition, PageKind::solution);
  for (const auto& [name, bytes] : run.files) {
    // A picture, or nothing when it could not be made.
    if (const PictureFormat format = picture_format(name); format != PictureFormat::none) {
      const std::string_view start = format == PictureFormat::pdf   ? "%PDF-"
                                     : format == PictureFormat::svg ? "<?xml"
                                                                    : "\x89PNG";
      if (!bytes.empty() && !std::string_view(bytes).starts_with(start))
        return "page file " + name + " is not a picture";
      continue;
    }
    if (bytes != puzzle && bytes != solution)
      return "page file " + name + " is not one whole page of this run";
  }
  for (const std::string& job : run.printer_jobs) {
    if (!detail::is_copies_of(job, puzzle) && !detail::is_copies_of(job, solution))
      return "a printer job that is not whole copies of one page";
  }
  return {};
}

}  // namespace lexiweave::testing
