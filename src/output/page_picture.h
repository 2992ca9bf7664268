// A page drawn as a picture, as a line printer would print it: for page
// files named *.pdf, *.svg or *.png.
#pragma once

#include <string>
#include <string_view>

#include "console/drawing_setup.h"

namespace lexiweave {

enum class PictureFormat { none, pdf, svg, png };

// The picture a file name asks for by its ending, in any case; none for
// every other name, which gets the page's bytes.
PictureFormat picture_format(std::string_view file_name);

struct Picture {
  std::string bytes;
  std::string failure;  // why there is no picture; empty when there is one
  int sheets = 0;
};

// Draws the page's bytes on sheets of the setup's paper: every line in one
// sheet while the font can stay at 6 points or more, otherwise 6-point lines
// on as many sheets as they need. A PDF has one page per sheet; an SVG or
// PNG image holds the sheets one below the other.
Picture draw_page_picture(std::string_view page, PictureFormat format, const DrawingSetup& setup);

}  // namespace lexiweave
