// Pages drawn as PDF, SVG and PNG pictures, checked with the tools a person
// would use on them: pdfinfo, pdffonts, pdftotext and rsvg-convert.
#include "output/page_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

#include "support/files.h"
#include "support/paper_sizes.h"
#include "support/program_run.h"
#include "support/responder.h"
#include "support/word_workloads.h"

namespace lexiweave {
namespace {

using testing::read_file;
using testing::run_tool;
using testing::TempDir;
using testing::write_file;

// The font is found once, and fontconfig and cairo give back their memory
// at the end, as the programs do at exit: a leak check sees nothing left.
class FontLibraries : public ::testing::Environment {
 public:
  // The font is let go before the libraries are told to release their memory, so nothing still
  // holds on to it.
  void TearDown() override {
    font_.reset();
    release_font_libraries();
  }
  // Looks the font up on the first call and returns the same object until TearDown, so the
  // pointers kept in DrawingSetup stay valid through the tests.
  static const PageFont& font() {
    if (!font_) font_ = PageFont::find();
    return *font_;
  }

 private:
  static inline std::optional<PageFont> font_;
};
::testing::Environment* const font_libraries = ::testing::AddGlobalTestEnvironment(new FontLibraries);

const PageFont& page_font() { return FontLibraries::font(); }

// Without a source date, so a PDF drawn with this setup has no creation date unless a test sets
// one.
DrawingSetup setup_on(const std::string& paper) { return {testing::paper_size_named(paper), &page_font(), std::nullopt}; }

// The W2 workload's pages, as the program writes them.
const testing::RunResult& w2_run() {
  // The program is run on the first call alone; later calls, from the page cases and the date
  // test, reuse its files.
  static const testing::RunResult result = testing::run_plan(testing::workload_plan('2', false));
  return result;
}

// Ends in CR LF and a form feed, so the page has exactly count lines and no empty one after them.
std::string lines_of(int count) {
  std::string page;
  for (int i = 1; i <= count; ++i) page += "LINE " + std::to_string(i) + "\r\n";
  return page + "\f";
}

// Covers the branches of read_page: a backspace in column 0, CR and LF apart, a form feed inside,
// valid two-byte and three-byte characters, a broken sequence, a stray continuation byte and an
// encoded surrogate. Then come all 256 values in a row, where no CR is followed by LF, so they
// stay one very long line.
std::string every_byte() {
  std::string page = "\b at the start; lone \r and \n, a \f inside; \xC3\xA9\xE2\x94\x80 and \xC3 \x8B \xED\xA0\x80\r\n";
  for (int b = 0; b < 256; ++b) page += static_cast<char>(b);
  return page + "\r\n\f";
}

struct PageCase {
  const char* name;
  std::string bytes;
  // Has to hold on A4 and on letter paper, as the PDF and PNG tests draw on both.
  int sheets;
  bool words_back;  // pdftotext gives the page's text back
};

std::vector<PageCase> page_cases() {
  // 300 lines make three sheets on either paper: at 6 points A4 takes 128 lines and letter 120,
  // and both quotients round up to 3. The every_byte page stays on one sheet, since its long line
  // shrinks the type and adds no lines.
  return {
      {"small", "  HELLO\r\nA-B-C\r\n \\\b/ X\r\nD E F \f", 1, true},
      {"w2_solution", w2_run().files.at("solution.txt"), 1, true},
      {"w2_puzzle", w2_run().files.at("puzzle.txt"), 1, true},
      {"overstrikes", "A\bB C\b\b\bD \\\b/\\\b/\r\nQ\b\b\bR\f", 1, false},
      {"every_byte", every_byte(), 1, false},
      {"300_lines", lines_of(300), 3, true},
      {"empty", "", 1, true},
  };
}

// The page's characters in order, blanks left out: pdftotext breaks a line
// where an overstrike steps back, and spaces sparse strokes its own way. An
// overstrike (a, backspace, b) may come back as either character, or both.
std::string without_blanks(const std::string& text) {
  // Backspaces are kept, because same_text recognizes an overstrike by them.
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\f' && c != '\t') out += c;
  return out;
}

bool same_text(const std::string& page, const std::string& extracted) {
  const std::string want = without_blanks(page);
  const std::string got = without_blanks(extracted);
  std::size_t g = 0;
  for (std::size_t w = 0; w < want.size(); ++w) {
    // For A, backspace, B the extracted text may go on with A, B, AB or BA. Two characters at most
    // are taken, and none at all is a mismatch. The step of 2 together with the loop's own passes
    // over all three.
    if (w + 2 < want.size() && want[w + 1] == '\b') {
      const char a = want[w], b = want[w + 2];
      w += 2;
      const std::size_t before = g;
      while (g < got.size() && (got[g] == a || got[g] == b) && g - before < 2) ++g;
      if (g == before) return false;
      continue;
    }
    if (g >= got.size() || got[g] != want[w]) return false;
    ++g;
  }
  // Characters left over in the extracted text count as a difference too. For an empty page both
  // sides are empty and match.
  return g == got.size();
}

// The width and height in a PNG's header.
std::pair<long, long> png_size(const std::string& png) {
  // PNG stores its numbers with the highest byte first. The casts to unsigned char keep bytes from
  // 0x80 up from turning negative.
  const auto at = [&](std::size_t i) {
    return (static_cast<long>(static_cast<unsigned char>(png[i])) << 24) |
           (static_cast<unsigned char>(png[i + 1]) << 16) | (static_cast<unsigned char>(png[i + 2]) << 8) |
           static_cast<unsigned char>(png[i + 3]);
  };
  // The signature takes 8 bytes and the header chunk's length and type 8 more, so the width is at
  // 16 and the height at 20. Shorter or foreign data gives -1, which fails the caller's size
  // checks instead of reading past the end.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {-1, -1};
  return {at(16), at(20)};
}

// The key must begin the line. An empty result means there is no such line, which is how the tests
// check that a PDF has no date.
std::string info_line(const std::string& info, const std::string& key) {
  std::istringstream in(info);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line;
  return "";
}

TEST(PagePicture, FormatComesFromTheNameInAnyCase) {
  EXPECT_EQ(picture_format("page.pdf"), PictureFormat::pdf);
  EXPECT_EQ(picture_format("PAGE.PDF"), PictureFormat::pdf);
  EXPECT_EQ(picture_format("a b.Svg"), PictureFormat::svg);
  EXPECT_EQ(picture_format("dir/x.pNg"), PictureFormat::png);
  EXPECT_EQ(picture_format(".png"), PictureFormat::png);
  // Near misses: an ending without its dot, a blank or a letter after it, a dot on the wrong side,
  // an empty name.
  for (const char* name : {"page.txt", "pdf", "page.pdf ", "page.pdfx", "png.", "", "prn:", "page.ps"})
    EXPECT_EQ(picture_format(name), PictureFormat::none) << name;
}

TEST(PagePicture, PdfSheetsPaperFontsAndWords) {
  // Stops here with the font's own message, rather than failing once for each page and paper.
  ASSERT_EQ(page_font().failure(), "");
  for (const PageCase& page : page_cases()) {
    for (const auto& [paper, size] : {std::pair{"a4", "595.276 x 841.89 pts (A4)"},
                                      std::pair{"letter", "612 x 792 pts (letter)"}}) {
      SCOPED_TRACE(std::string(page.name) + " on " + paper);
      const Picture picture = draw_page_picture(page.bytes, PictureFormat::pdf, setup_on(paper));
      ASSERT_EQ(picture.failure, "");
      EXPECT_EQ(picture.sheets, page.sheets);
      TempDir dir;
      write_file(dir.path / "page.pdf", picture.bytes);
      const auto info = run_tool("pdfinfo", {"page.pdf"}, dir.path);
      ASSERT_EQ(info.exit_status, 0) << info.err;
      EXPECT_EQ(info_line(info.out, "Pages:"), "Pages:           " + std::to_string(page.sheets));
      EXPECT_EQ(info_line(info.out, "Page size:"), std::string("Page size:       ") + size);
      EXPECT_EQ(info_line(info.out, "CreationDate:"), "");
      // A page of nothing but blanks and line ends draws no glyphs, so there is no font to look
      // for.
      if (page.bytes.find_first_not_of(" \r\n\f") != std::string::npos) {
        const auto fonts = run_tool("pdffonts", {"page.pdf"}, dir.path);
        EXPECT_NE(fonts.out.find("DejaVuSansMono"), std::string::npos) << fonts.out;
        // pdffonts answers yes or no in its columns, so a no between blanks points to a font that
        // is not embedded.
        EXPECT_EQ(fonts.out.find(" no "), std::string::npos) << "a font not embedded:\n" << fonts.out;
      }
      EXPECT_EQ(info.err, "");
      // Pages with control or malformed bytes are left out, as carets and U+FFFD stand in for what
      // the page held; so is the one that strikes several characters in one column.
      if (page.words_back) {
        const auto text = run_tool("pdftotext", {"-raw", "page.pdf", "-"}, dir.path);
        ASSERT_EQ(text.exit_status, 0) << text.err;
        EXPECT_TRUE(same_text(page.bytes, text.out)) << text.out;
      }
    }
  }
}

TEST(PagePicture, SvgRendersAtTheSheetsSize) {
  for (const PageCase& page : page_cases()) {
    SCOPED_TRACE(page.name);
    const Picture picture = draw_page_picture(page.bytes, PictureFormat::svg, setup_on("a4"));
    ASSERT_EQ(picture.failure, "");
    TempDir dir;
    write_file(dir.path / "page.svg", picture.bytes);
    // rsvg-convert rounds the sheet's size at 90 pixels to the inch up.
    const auto render = run_tool("rsvg-convert", {"--dpi-x=90", "--dpi-y=90", "-o", "page.png", "page.svg"}, dir.path);
    ASSERT_EQ(render.exit_status, 0) << render.err;
    const auto [width, height] = png_size(read_file(dir.path / "page.png"));
    // 595.276 points come to 744.1 pixels, so 745 are expected. The height is rounded after the
    // sheets are added up: three of them give 3157.09, so 3158.
    EXPECT_EQ(width, std::ceil(595.276 * 90 / 72));
    EXPECT_EQ(height, std::ceil(841.89 * page.sheets * 90 / 72));
  }
}

TEST(PagePicture, PngIsTheSheetAt200PixelsToTheInch) {
  for (const PageCase& page : page_cases()) {
    for (const char* paper : {"a4", "letter"}) {
      SCOPED_TRACE(std::string(page.name) + " on " + paper);
      const DrawingSetup setup = setup_on(paper);
      const Picture picture = draw_page_picture(page.bytes, PictureFormat::png, setup);
      ASSERT_EQ(picture.failure, "");
      const auto [width, height] = png_size(picture.bytes);
      EXPECT_EQ(width, std::lround(setup.paper.width * 200 / 72));
      // Here too the total is rounded, not the single sheet: three A4 sheets give 7015.75 and so
      // 7016, where three rounded sheets would give 7017.
      EXPECT_EQ(height, std::lround(setup.paper.height * page.sheets * 200 / 72));
    }
  }
}

TEST(PagePicture, SameBytesGiveTheSamePdfAndTheDateOnlyWhenAsked) {
  const std::string& page = w2_run().files.at("solution.txt");
  const Picture first = draw_page_picture(page, PictureFormat::pdf, setup_on("a4"));
  const Picture second = draw_page_picture(page, PictureFormat::pdf, setup_on("a4"));
  EXPECT_EQ(first.bytes, second.bytes);
  DrawingSetup dated = setup_on("a4");
  // Seconds since 1970 in UTC; this value is the moment expected from pdfinfo below.
  dated.source_date = 1700000000;
  TempDir dir;
  write_file(dir.path / "page.pdf", draw_page_picture(page, PictureFormat::pdf, dated).bytes);
  const auto info = run_tool("pdfinfo", {"page.pdf"}, dir.path);
  EXPECT_EQ(info_line(info.out, "CreationDate:"), "CreationDate:    Tue Nov 14 22:13:20 2023 UTC");
}

TEST(PagePicture, NoFontNoPicture) {
  DrawingSetup setup = setup_on("a4");
  // A missing font must come back as a message with no bytes, not as a crash or an empty PDF.
  setup.font = nullptr;
  const Picture picture = draw_page_picture("A\r\n\f", PictureFormat::pdf, setup);
  EXPECT_NE(picture.failure, "");
  EXPECT_EQ(picture.bytes, "");
}

}  // namespace
}  // namespace lexiweave
