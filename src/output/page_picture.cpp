/*
 * Turns the bytes of a finished page into a PDF, SVG or PNG held in a string. draw_page_picture
 * measures the font, has read_page break the bytes into lines of strikes and lay_out fit those to
 * the paper, then calls draw_sheet for one sheet after another on a cairo surface. Strikes hold
 * column numbers, so glyph places follow from the measured cell alone. Lengths are in points for
 * all three formats; a PNG gets its pixels from a scale on the context. A cairo error ends the
 * work with a message and no bytes.
 */
#include "output/page_picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

namespace lexiweave {

namespace {

constexpr double points_per_mm = 72.0 / 25.4;
// Kept free on all four sides. On paper 595.276 points wide, 12 mm (about 34.02 points) taken
// twice leaves about 527.2 points for the columns.
constexpr double margin = 12 * points_per_mm;
// An upper bound of 7.2 points on a column. 80 columns in those 527.2 points get about 6.59 each,
// so there the paper decides and not this bound.
constexpr double widest_cell = 72.0 / 10;  // a printer of 10 characters to the inch
constexpr double smallest_font = 6;        // points; below it lines go on further sheets
constexpr int least_columns = 80;
constexpr double png_pixels_per_point = 200.0 / 72;
constexpr char32_t replacement_character = 0xFFFD;

// One character put on paper: several in one column overstrike.
struct Strike {
  int column;
  char32_t character;
};

struct Line {
  std::vector<Strike> strikes;  // blanks leave no strike
  // The furthest column reached, counting blanks and unaffected by later backspaces, so lay_out
  // leaves room for blanks at the end of a line too.
  int columns = 0;
};

struct Decoded {
  char32_t character;
  // The bytes the caller must step over. It is 1 for a malformed sequence, so reading resumes at
  // the very next byte and nothing valid after it is swallowed.
  std::size_t length;
};

// One UTF-8 character from the start of bytes (not empty), or U+FFFD for
// its first byte when they do not form one.
Decoded decode_utf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Continuation bytes cannot lead, 0xC0 and 0xC1 would begin overlong forms, and 0xF5 upwards
    // would lie beyond U+10FFFF.
    return {replacement_character, 1};
  }
  if (bytes.size() < length) return {replacement_character, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
      return {replacement_character, 1};
    // E2 94 80 starts as 2, becomes 0x94 after the second byte and 0x2500 after the third.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

// The page as a printer lays it out: CR LF ends a line, a backspace steps
// back one column so that the next character overstrikes, the closing form
// feed ends the page, other control bytes show in caret form.
std::vector<Line> read_page(std::string_view page) {
  // One form feed at most is dropped. Any other reaches the control branch below and prints as ^L.
  if (!page.empty() && page.back() == '\f') page.remove_suffix(1);
  std::vector<Line> lines;
  Line line;
  // Tells a line begun but not ended from the state just after CR LF, so a page ending in CR LF
  // gains no empty last line.
  bool line_open = false;
  int column = 0;
  const auto advance = [&] {
    ++column;
    line.columns = std::max(line.columns, column);
  };
  const auto put = [&](char32_t character) {
    line.strikes.push_back({column, character});
    advance();
  };
  std::size_t at = 0;
  while (at < page.size()) {
    const auto byte = static_cast<unsigned char>(page[at]);
    line_open = true;
    // Tested before the control branch, which takes a CR without LF, or an LF without CR, and
    // shows it as ^M or ^J.
    if (byte == '\r' && at + 1 < page.size() && page[at + 1] == '\n') {
      lines.push_back(std::move(line));
      line = Line{};
      line_open = false;
      column = 0;
      at += 2;
    } else if (byte == ' ') {
      advance();
      // Backspaces do not erase: A, backspace, B leaves two strikes in column 0 and the next
      // character goes to column 1. In column 0 there is nowhere to step back to, so the byte
      // falls through and prints as ^H.
      ++at;
    } else if (byte == '\b' && column > 0) {
      --column;
      ++at;
    } else if (byte < 32 || byte == 127) {
      put('^');
      // Byte 7 plus 64 is 71, the letter G, giving ^G. The two characters take two columns, and a
      // backspace after them steps back over the G alone.
      put(byte == 127 ? U'?' : static_cast<char32_t>(byte + 64));
      ++at;
    } else if (byte < 128) {
      put(byte);
      ++at;
    } else {
      const Decoded decoded = decode_utf8(page.substr(at));
      put(decoded.character);
      at += decoded.length;
    }
  }
  if (line_open) lines.push_back(std::move(line));
  return lines;
}

// The reverse of decode_utf8. It does not check c: the strikes hold ASCII or what decode_utf8
// returned, so no surrogates or values above U+10FFFF arrive here.
void append_utf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Where the lines go on the sheets. The line pitch is the font size.
struct Layout {
  double font_size = 0;
  double cell = 0;      // the width of a column
  double baseline = 0;  // below the top of a line
  std::size_t lines_per_sheet = 1;
  int sheets = 1;
};

struct FontMetrics {
  double advance;  // of one character, per point of font size
  double ascent;   // per point
  double descent;
};

Layout lay_out(const std::vector<Line>& lines, const PaperSize& paper, const FontMetrics& font) {
  // Starting from 80 keeps short pages from being blown up to the paper's width; a longer line
  // shrinks the type of the whole page.
  int columns = least_columns;
  for (const Line& line : lines) columns = std::max(columns, line.columns);
  const double usable_width = std::max(1.0, paper.width - 2 * margin);
  const double usable_height = std::max(1.0, paper.height - 2 * margin);
  // An empty page counts as one line, which avoids dividing by zero below and still gives one
  // blank sheet.
  const std::size_t line_count = std::max<std::size_t>(1, lines.size());

  Layout layout;
  // The largest font size the width allows. This bound may fall below smallest_font, since lines
  // are never wrapped: long lines give smaller type, not more sheets.
  const double widest = std::min(widest_cell, usable_width / columns) / font.advance;
  const double all_on_one_sheet = usable_height / static_cast<double>(line_count);
  if (all_on_one_sheet >= smallest_font) {
    layout.font_size = std::min(widest, all_on_one_sheet);
    layout.lines_per_sheet = line_count;
  } else {
    layout.font_size = std::min(widest, smallest_font);
    // The small addend keeps a quotient that rounding left just under a whole number from losing a
    // line. With 773.86 usable points at size 6 the quotient is 128.98, so 128 lines go on a
    // sheet.
    layout.lines_per_sheet =
        std::max<std::size_t>(1, static_cast<std::size_t>(usable_height / layout.font_size + 1e-9));
  }
  // Division rounded up: 300 lines at 128 to a sheet give (300 + 127) / 128 = 3.
  layout.sheets = static_cast<int>((line_count + layout.lines_per_sheet - 1) / layout.lines_per_sheet);
  layout.cell = layout.font_size * font.advance;
  // The pitch is shared out in the ratio of ascent to descent, because the two together need not
  // equal the font size. With 0.9 and 0.3 at size 10 the baseline lies 7.5 below the line's top.
  layout.baseline = layout.font_size * font.ascent / (font.ascent + font.descent);
  return layout;
}

// The caller owns the result and must destroy it. The same options serve measuring and drawing, so
// that the measured cell fits the glyphs drawn.
cairo_font_options_t* linear_metrics() {
  cairo_font_options_t* options = cairo_font_options_create();
  // Glyph places are computed, not taken from hinted advances.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  return options;
}

// Measured at a large size: the font's metrics come in 1/64 of a pixel.
FontMetrics measure(cairo_font_face_t* face, const cairo_font_options_t* options,
                    cairo_status_t& status) {
  constexpr double size = 1000;
  cairo_matrix_t font_matrix;
  cairo_matrix_t identity;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &font_matrix, &identity, options);
  cairo_text_extents_t text;
  cairo_font_extents_t extents;
  cairo_scaled_font_text_extents(font, "M", &text);
  cairo_scaled_font_extents(font, &extents);
  // A cairo font object keeps its first error, so one look after both queries covers them and the
  // creation.
  status = cairo_scaled_font_status(font);
  cairo_scaled_font_destroy(font);
  // lay_out divides by the advance and by ascent plus descent, so sizes that are not positive are
  // turned into an error here. Callers must look at status before using the result.
  if (status == CAIRO_STATUS_SUCCESS && (text.x_advance <= 0 || extents.ascent + extents.descent <= 0))
    status = CAIRO_STATUS_INVALID_SIZE;
  return {text.x_advance / size, extents.ascent / size, extents.descent / size};
}

// The one drawing of a sheet, for every kind of surface: each line is one
// run of glyphs, each glyph put at its column.
cairo_status_t draw_sheet(cairo_t* cr, const Layout& layout, const std::vector<Line>& lines,
                          std::size_t first) {
  // Borrowed from the context, which must already have its face, size and options set; it is not
  // destroyed here.
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  std::string text;
  std::vector<std::size_t> strike_at_byte;
  const std::size_t end = std::min(lines.size(), first + layout.lines_per_sheet);
  for (std::size_t k = first; k < end; ++k) {
    const Line& line = lines[k];
    // A blank line needs no drawing, and it keeps its height because y is computed from the line's
    // index.
    if (line.strikes.empty()) continue;
    text.clear();
    strike_at_byte.clear();
    for (std::size_t s = 0; s < line.strikes.size(); ++s) {
      append_utf8(text, line.strikes[s].character);
      // resize fills just the bytes added by this strike. For A followed by é the table is 0, 1,
      // 1.
      strike_at_byte.resize(text.size(), s);
    }
    cairo_glyph_t* glyphs = nullptr;
    int glyph_count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int cluster_count = 0;
    cairo_text_cluster_flags_t flags{};
    const cairo_status_t status =
        cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
                                         &glyph_count, &clusters, &cluster_count, &flags);
    if (status != CAIRO_STATUS_SUCCESS) return status;
    // Counted from the sheet's first line, so the caller must have moved the origin to the top of
    // this sheet.
    const double y = margin + static_cast<double>(k - first) * layout.font_size + layout.baseline;
    std::size_t byte = 0;
    int glyph = 0;
    for (int c = 0; c < cluster_count; ++c) {
      // The cluster's first byte leads back to its strike and so to its column, replacing the
      // place cairo gave the glyph. Overstruck characters share a column and land on each other.
      // The min keeps the index valid should a cluster begin at the end of the text.
      const int column = line.strikes[strike_at_byte[std::min(byte, text.size() - 1)]].column;
      for (int g = 0; g < clusters[c].num_glyphs && glyph < glyph_count; ++g, ++glyph) {
        glyphs[glyph].x = margin + column * layout.cell;
        glyphs[glyph].y = y;
      }
      byte += static_cast<std::size_t>(clusters[c].num_bytes);
    }
    // Passing the text and clusters along with the glyphs lets a PDF carry the characters, so its
    // words can be extracted.
    cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs, glyph_count, clusters,
                           cluster_count, flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
  return cairo_status(cr);
}

// The closure is the string to append to. It must stay in place until the surface is finished,
// since cairo may write as late as that.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// cairo's ISO 8601 form of the date; empty (no date at all) without one.
std::string creation_date(const std::optional<std::int64_t>& seconds) {
  if (!seconds) return "";
  const auto time = static_cast<std::time_t>(*seconds);
  std::tm utc{};
  if (gmtime_r(&time, &utc) == nullptr) return "";
  char text[32];
  // 1700000000 gives 2023-11-14T22:13:20Z. strftime returns 0 when the text does not fit, which
  // counts as no date.
  return std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) > 0 ? text : "";
}

std::string failure_of(cairo_status_t status) {
  return std::string("cannot draw the picture: ") + cairo_status_to_string(status);
}

// The ending must be given in lower case, as just the name's characters are folded. The length
// test comes first so that the iterator cannot start before the name.
bool ends_with_ignoring_case(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char e, char n) { return e == std::tolower(static_cast<unsigned char>(n)); });
}

}  // namespace

PictureFormat picture_format(std::string_view file_name) {
  if (ends_with_ignoring_case(file_name, ".pdf")) return PictureFormat::pdf;
  if (ends_with_ignoring_case(file_name, ".svg")) return PictureFormat::svg;
  if (ends_with_ignoring_case(file_name, ".png")) return PictureFormat::png;
  return PictureFormat::none;
}

Picture draw_page_picture(std::string_view page, PictureFormat format, const DrawingSetup& setup) {
  Picture picture;
  if (format == PictureFormat::none) {
    picture.failure = "no picture format";
    return picture;
  }
  if (setup.font == nullptr || setup.font->face() == nullptr) {
    picture.failure = setup.font != nullptr ? setup.font->failure() : "no font to draw the page in";
    return picture;
  }
  cairo_font_options_t* options = linear_metrics();
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  const FontMetrics metrics = measure(setup.font->face(), options, status);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_font_options_destroy(options);
    picture.failure = failure_of(status);
    return picture;
  }
  const std::vector<Line> lines = read_page(page);
  const Layout layout = lay_out(lines, setup.paper, metrics);
  const double width = setup.paper.width;
  const double height = setup.paper.height;

  cairo_surface_t* surface = nullptr;
  double scale = 1;
  if (format == PictureFormat::pdf) {
    surface = cairo_pdf_surface_create_for_stream(append_bytes, &picture.bytes, width, height);
    // Set even without a date: the empty string keeps the time of drawing out of the file, so
    // equal pages give equal bytes.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                   creation_date(setup.source_date).c_str());
  } else if (format == PictureFormat::svg) {
    surface = cairo_svg_surface_create_for_stream(append_bytes, &picture.bytes, width, height * layout.sheets);
  } else {
    // Grey: the sheet is the alpha channel, full where the paper is white.
    scale = png_pixels_per_point;
    surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(std::lround(width * scale)),
                                         static_cast<int>(std::lround(height * layout.sheets * scale)));
  }
  cairo_t* cr = cairo_create(surface);
  // Everything after this is in points, whatever the surface's own unit.
  cairo_scale(cr, scale, scale);
  // An SVG has no background of its own, so the sheets are painted white first. A PDF page needs
  // no such step and uses cairo's default black.
  if (format == PictureFormat::svg) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
  } else if (format == PictureFormat::png) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);  // ink takes the white away
  }
  cairo_set_font_face(cr, setup.font->face());
  cairo_set_font_size(cr, layout.font_size);
  cairo_set_font_options(cr, options);
  // The context has its own copy of the options by now.
  cairo_font_options_destroy(options);

  // Also catches a surface that could not be created: cairo then returns a context in an error
  // state, and the calls above did nothing.
  status = cairo_status(cr);
  for (int sheet = 0; sheet < layout.sheets && status == CAIRO_STATUS_SUCCESS; ++sheet) {
    const std::size_t first = static_cast<std::size_t>(sheet) * layout.lines_per_sheet;
    if (format == PictureFormat::pdf) {
      status = draw_sheet(cr, layout, lines, first);
      cairo_show_page(cr);
    } else {
      cairo_save(cr);
      // Moves the origin to the top of this sheet; the restore undoes it, so the offsets do not
      // add up.
      cairo_translate(cr, 0, height * sheet);
      status = draw_sheet(cr, layout, lines, first);
      cairo_restore(cr);
    }
  }
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == PictureFormat::png)
    status = cairo_surface_write_to_png_stream(surface, append_bytes, &picture.bytes);
  // PDF and SVG surfaces write their remaining bytes here, so the picture is complete, and its
  // status final, only afterwards.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // Drops whatever was streamed before the error, so a failed picture never carries part of a
    // file; sheets is still 0.
    picture.bytes.clear();
    picture.failure = failure_of(status);
    return picture;
  }
  picture.sheets = layout.sheets;
  return picture;
}

}  // namespace lexiweave
