#include "output/destinations.h"

#include <string>

#include "console/visible_text.h"
#include "output/page_picture.h"

namespace lexiweave {

namespace {

// Reports a page file or printer job whose bytes did not all arrive.
void report_failed_close(Run& run, const OutputStream& stream, const std::string& file_name,
                         std::string_view page_name) {
  if (stream.kind() == OutputStream::Kind::printer)
    console_print(run.console, "Can't print the %s!!\n", page_name);
  else if (stream.kind() == OutputStream::Kind::file)
    console_print(run.console, "Can't write %s!!\n", visible_text(file_name));
}

// A file whose name asks for a picture gets the page drawn, before the file
// is opened: a picture that cannot be made leaves the file as it was.
void write_page_file(Run& run, PageKind kind, const std::string& page, std::string_view page_name) {
  Console& con = run.console;
  console_print(con, "Enter a file name to receive the %s.\n", page_name);
  std::string file_name;
  // A name that lost bytes (a line too long, a NUL) would name another file.
  const bool whole = read_whole_line(con, file_name) != LineRead::cut;
  const PictureFormat format = whole ? picture_format(file_name) : PictureFormat::none;
  Picture picture;
  if (format != PictureFormat::none) {
    picture = draw_page_picture(page, format, drawing_setup(con));
    if (!picture.failure.empty()) {
      console_print(con, "Can't write %s!!\n", visible_text(file_name));
      report_failure(con, file_name, picture.failure);
      return;
    }
  }
  const auto file = whole ? open_output(con, file_name, page_extent(page, run.state)) : nullptr;
  if (!file) {
    console_print(con, "Can't open %s!!\n", visible_text(file_name));
    return;
  }
  if (format != PictureFormat::none)
    file->write(picture.bytes);
  else if (file->kind() == OutputStream::Kind::console)
    write_page(*file, run.state, run.edition, kind);  // the screen shows typed bytes visibly
  else
    file->write(page);  // the bytes the printer gets, composed once
  if (!close_output(con, *file)) report_failed_close(run, *file, file_name, page_name);
}

}  // namespace

int output_page(Run& run, PageKind kind) {
  Console& con = run.console;
  RunState& s = run.state;
  const std::string_view page_name = kind == PageKind::puzzle ? "puzzle" : "solution";
  // Every copy is the same bytes; composing the page anew for each of up to
  // 32767 copies took seconds.
  const std::string page = compose_page(s, run.edition, kind);
  const auto printer = open_output(con, "PRN:", page_extent(page, s));

  console_print(con, "Do you want to put the %s in a file? (Y or N) ", page_name);
  const int key = read_key_echo(con);
  console_print(con, "\n");
  if (is_yes(key)) write_page_file(run, kind, page, page_name);

  console_print(con, "How many copies of the %s do you want to print? ", page_name);
  s.copies = 0;  // an answer without a number prints nothing
  read_int(con, s.copies);
  int printed = 0;
  while (printed < s.copies) {
    printer->write(page);
    ++printed;
  }
  // The copies of one page are one printer job.
  if (!close_output(con, *printer)) report_failed_close(run, *printer, "", page_name);
  return printed;
}

}  // namespace lexiweave
