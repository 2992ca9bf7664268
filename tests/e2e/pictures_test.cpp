// The built programs writing their pages as pictures: a page file named
// *.pdf, *.svg or *.png (in any case) gets the page drawn on the system's
// paper, and a picture that cannot be made or written is reported like any
// page file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/program_run.h"

namespace lexiweave {
namespace {

using testing::ChildOptions;
using testing::Finished;
using testing::read_file;
using testing::run_tool;
using testing::TempDir;
using testing::write_file;

// The example run with the two file names given, no printed copy.
std::string answers(const std::string& puzzle_file, const std::string& solution_file) {
  std::string text = "go\n12\n10\n3\nANIMALS\ntiger\nhorse\ncat\nN\nY\nY\n";
  // Each page takes three answers: Y for a file, its name and 0 copies. The puzzle's come before
  // the solution's, as the dialog asks for them. The loop goes over pointers because a list of
  // strings would copy both names.
  for (const std::string* name : {&puzzle_file, &solution_file}) text += "Y\n" + *name + "\n0\n";
  return text;
}

struct PictureRun {
  // Held by pointer so that the run can be moved out of run_k with its folder: the tests read the
  // page files only after the program has ended.
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  Finished run;
  std::filesystem::path file(const std::string& name) const { return dir->path / name; }
};

// PAPERSIZE is set, so that the machine's /etc/papersize does not count.
PictureRun run_k(const std::string& input, std::vector<std::string> environment = {}) {
  PictureRun r;
  ChildOptions options;
  options.program = LEXIWEAVE_K;
  options.input = input;
  options.folder = r.dir->path;
  // A caller's own PAPERSIZE must stay the only one. {"SOURCE_DATE_EPOCH=86400"} gets PAPERSIZE=a4
  // added, while {"PAPERSIZE=letter"} is passed on as it is.
  if (std::none_of(environment.begin(), environment.end(),
                   [](const std::string& e) { return e.starts_with("PAPERSIZE="); }))
    environment.push_back("PAPERSIZE=a4");
  options.environment = environment;
  options.stderr_mode = testing::StderrMode::captured;
  r.run = testing::run_child(options);
  // EXPECT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(r.run.exited) << "the program did not end by itself";
  return r;
}

std::string pdf_info(const PictureRun& r, const std::string& name) {
  const Finished info = run_tool("pdfinfo", {name}, r.dir->path);
  EXPECT_EQ(info.exit_status, 0) << info.err;
  return info.out;
}

TEST(Pictures, EachFormatByItsNameInAnyCase) {
  PictureRun r = run_k(answers("puzzle.PDF", "solution.svg"));
  ASSERT_EQ(r.run.exit_status, 0);
  EXPECT_EQ(r.run.out.find("Can't"), std::string::npos) << r.run.out;
  EXPECT_EQ(r.run.err, "");
  const std::string info = pdf_info(r, "puzzle.PDF");
  // The newline belongs to the match: without it, 10 or 12 pages would pass as 1. The spaces are
  // pdfinfo's own column layout.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  // "-" makes pdftotext write to standard output. Finding the words there shows that the PDF holds
  // them as text and not only as shapes.
  const Finished text = run_tool("pdftotext", {"puzzle.PDF", "-"}, r.dir->path);
  EXPECT_NE(text.out.find("LEXIWEAVE (TM) Version 2.4K"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("ANIMALS"), std::string::npos) << text.out;
  EXPECT_TRUE(read_file(r.file("solution.svg")).starts_with("<?xml"));
  // An XML start alone does not make a picture, so a real SVG reader has to draw it too.
  EXPECT_EQ(run_tool("rsvg-convert", {"-o", "solution.svg.png", "solution.svg"}, r.dir->path).exit_status, 0);

  PictureRun png = run_k(answers("puzzle.png", "solution.txt"));
  ASSERT_EQ(png.run.exit_status, 0);
  const std::string bytes = read_file(png.file("puzzle.png"));
  // Checked first because substr throws when it starts past the end. A PNG file begins with one
  // byte that is not ASCII, then these three letters.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Every other name still gets the page's bytes.
  EXPECT_TRUE(read_file(png.file("solution.txt")).ends_with("\f"));
}

TEST(Pictures, PaperSizeFromTheSystem) {
  PictureRun r = run_k(answers("puzzle.pdf", "solution.pdf"), {"PAPERSIZE=letter"});
  ASSERT_EQ(r.run.exit_status, 0);
  // Letter paper is 8.5 x 11 inches; at 72 points to the inch that is 612 x 792.
  EXPECT_NE(pdf_info(r, "solution.pdf").find("Page size:       612 x 792 pts (letter)"), std::string::npos);
}

TEST(Pictures, SameAnswersSameBytesAndADateOnlyWhenAsked) {
  PictureRun first = run_k(answers("puzzle.pdf", "solution.pdf"));
  PictureRun second = run_k(answers("puzzle.pdf", "solution.pdf"));
  // The two runs work in different folders, so equal bytes also show that the folder's name does
  // not get into the picture.
  EXPECT_EQ(read_file(first.file("solution.pdf")), read_file(second.file("solution.pdf")));
  EXPECT_EQ(read_file(first.file("puzzle.pdf")), read_file(second.file("puzzle.pdf")));
  // Two runs within the same second could agree even with a date in them, so its absence is
  // checked by itself.
  EXPECT_EQ(pdf_info(first, "puzzle.pdf").find("CreationDate"), std::string::npos);
  PictureRun dated = run_k(answers("puzzle.pdf", "solution.pdf"), {"SOURCE_DATE_EPOCH=86400"});
  // 86400 seconds are one day, which leads from Thursday, 1 January 1970 to the Friday after it.
  EXPECT_NE(pdf_info(dated, "puzzle.pdf").find("CreationDate:    Fri Jan  2 00:00:00 1970 UTC"),
            std::string::npos);
}

TEST(Pictures, FolderThatCannotBeWrittenAndAFullDisk) {
  // Even root cannot create files in /proc; full.pdf writes to /dev/full.
  TempDir dir;
  // The link gives the device a name that ends in .pdf, so that a picture is made for it.
  // /dev/full can be opened, but each write to it fails as on a full disk.
  std::filesystem::create_symlink("/dev/full", dir.path / "full.pdf");
  PictureRun r = run_k(answers("/proc/lexiweave-page.pdf", dir.path.string() + "/full.pdf"));
  ASSERT_EQ(r.run.exit_status, 0);
  // The match runs from the echoed file name to the next question, so nothing else may be printed
  // between them.
  EXPECT_NE(r.run.out.find("/proc/lexiweave-page.pdf\r\nCan't open /proc/lexiweave-page.pdf!!\r\nHow many"),
            std::string::npos)
      << r.run.out;
  EXPECT_NE(r.run.out.find("full.pdf\r\nCan't write " + dir.path.string() + "/full.pdf!!\r\nHow many"),
            std::string::npos)
      << r.run.out;
}

TEST(Pictures, NoMonospaceFontNoPicture) {
  // A fontconfig that knows no font at all.
  TempDir fonts;
  // No font folder is listed, so no font can be found. The cache folder keeps fontconfig's files
  // inside the temporary folder.
  write_file(fonts.path / "fonts.conf",
             "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + (fonts.path / "cache").string() +
                 "</cachedir></fontconfig>\n");
  // The file exists beforehand to show that a picture that fails leaves the earlier one whole,
  // neither emptied nor removed.
  write_file(fonts.path / "old.pdf", "the old picture");
  const std::string old_picture = (fonts.path / "old.pdf").string();
  PictureRun r = run_k(answers(old_picture, "solution.txt"),
                       {"FONTCONFIG_FILE=" + (fonts.path / "fonts.conf").string()});
  ASSERT_EQ(r.run.exit_status, 0);
  EXPECT_NE(r.run.out.find(old_picture + "\r\nCan't write " + old_picture + "!!\r\nHow many"), std::string::npos)
      << r.run.out;
  // The dialog only says that the file can't be written; the reason, with the font that was looked
  // for, goes to standard error.
  EXPECT_TRUE(r.run.err.starts_with("lexiweave-k: " + old_picture + ": ")) << r.run.err;
  EXPECT_NE(r.run.err.find("DejaVu Sans Mono"), std::string::npos) << r.run.err;
  EXPECT_EQ(read_file(old_picture), "the old picture");
  // A text page needs no font, so the solution is still written after the puzzle's picture has
  // failed.
  EXPECT_TRUE(read_file(r.file("solution.txt")).ends_with("\f"));
}

}  // namespace
}  // namespace lexiweave
