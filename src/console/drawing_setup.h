// What a picture of a page is drawn with, as the system provides it: the
// paper, the font, and the date that reproducible files carry.
#pragma once

#include <cstdint>
#include <optional>

#include "console/page_font.h"
#include "console/paper_size.h"

namespace lexiweave {

struct DrawingSetup {
  PaperSize paper;
  const PageFont* font = nullptr;
  // Seconds since 1970 from SOURCE_DATE_EPOCH; a PDF carries no date
  // without it, so that the same answers give the same bytes.
  std::optional<std::int64_t> source_date;
};

// SOURCE_DATE_EPOCH when it is set to a whole number of seconds.
std::optional<std::int64_t> source_date_epoch();

}  // namespace lexiweave
