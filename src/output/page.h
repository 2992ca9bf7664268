// The byte layout of the puzzle page and the solution page.
#pragma once

#include <string>

#include "console/console.h"
#include "run/edition.h"
#include "run/run_state.h"

namespace lexiweave {

enum class PageKind { puzzle = 1, solution = 2 };

// Who gets a page: a file or the printer keeps the heading's bytes as
// typed (a printer's control codes may be meant); the screen shows them as
// visible text, starting where the file has them.
enum class PageReader { device, screen };

// One whole page, title line to form feed, with CR LF line ends.
std::string compose_page(const RunState& state, const Edition& edition, PageKind kind,
                         PageReader reader = PageReader::device);
// The page for the stream's kind of reader.
void write_page(OutputStream& stream, const RunState& state, const Edition& edition, PageKind kind);

// The lines of a composed page, the last one before the form feed
// included, across the page's columns.
PageExtent page_extent(std::string_view page, const RunState& state);

}  // namespace lexiweave
