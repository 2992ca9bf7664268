/*
 * Composes a whole page as one string, so that the same bytes can go to a file, to the printer or
 * into a picture. The title, notice and heading come first, then the grid and a word list. The
 * puzzle page shows filler as capitals and lists the display words; the solution page turns filler
 * into dots, draws the connectors between letters and lists the entry words. Laid words are told
 * from filler by letter case alone.
 */
#include "output/page.h"

#include "console/visible_text.h"
#include "run/notice.h"

namespace lexiweave {

namespace {

// Accumulates a page; texts are formatted as stream_print would write them.
struct Page {
  std::string bytes;

  template <class... Args>
  void print(std::string_view format, const Args&... args) {
    bytes += format_text(format, args...);
  }
  void blanks(int count) {
    // A wide grid or long heading can make the count negative, which as a size_t would become
    // enormous.
    if (count > 0) bytes.append(static_cast<std::size_t>(count), ' ');
  }
};

// Filler is raised to capitals so that it looks the same as the words hidden in it.
char puzzle_letter(std::uint8_t cell) {
  return static_cast<char>(cell >= 'a' && cell <= 'z' ? cell - 'a' + 'A' : cell);
}

char solution_letter(std::uint8_t cell) {
  return cell >= 'a' && cell <= 'z' ? '.' : static_cast<char>(cell);
}

void write_grid(Page& page, const RunState& s, PageKind kind) {
  // A cell takes two columns, so this centres the grid on 80 columns.
  const int margin = 40 - s.width;
  for (int r = 0; r < s.length; ++r) {
    page.blanks(margin);
    for (int c = 0; c < s.width; ++c) {
      const std::uint8_t cell = letter_cell(s.lattice, r, c);
      if (kind == PageKind::puzzle) {
        page.print("%c ", puzzle_letter(cell));
        continue;
      }
      page.print("%c", solution_letter(cell));
      if (c < s.width - 1) {
        // The connector to the right of letter (r, c) is at [2r][2c + 1]; the row of connectors
        // below it is 2r + 1.
        const std::uint8_t right = s.lattice[2 * r][2 * c + 1];
        page.print("%c", right == 0 ? ' ' : right);
      }
    }
    page.print("\n");
    if (kind == PageKind::puzzle || r == s.length - 1) continue;

    page.blanks(margin);
    // The 2 * width - 1 positions line up with the letters and connectors above: 5 letters and 4
    // connectors make 9.
    for (int col = 0; col <= 2 * s.width - 2; ++col) {
      const std::uint8_t cell = s.lattice[2 * r + 1][col];
      if (cell == 0)
        page.print(" ");
      else if (cell == crossed_diagonals)
        page.print("%c\b%c", '\\', '/');  // the printer overstrikes a cross
      else
        page.print("%c", cell);
    }
    page.print("\n");
  }
}

void write_word_list(Page& page, const RunState& s, const WordTable& list) {
  int count = 0;
  for (int i = 0; i < s.word_count; ++i) {
    const int len = static_cast<int>(list[i].size());
    // count includes the blank after each word. At 70, a word of 8 still fits and one of 9 starts
    // a new line.
    if (count + len > 78) {
      page.print("\n\n");
      count = 0;
    }
    // A dropped word leaves an empty slot, which must not print a stray blank.
    if (len > 0) {
      page.print("%s ", list[i].text());
      count += len + 1;
    }
  }
}

}  // namespace

std::string compose_page(const RunState& s, const Edition& edition, PageKind kind,
                         PageReader reader) {
  Page page;
  page.print("                        LEXIWEAVE (TM) %s\n", edition.version_text);
  page.print("%s", notice_block(edition));
  // Half the heading goes left of the middle: 10 characters get 34 blanks. The typed length is
  // used for both readers, so the heading starts in the same column.
  page.blanks(39 - static_cast<int>(s.heading.size()) / 2);
  if (reader == PageReader::screen)
    page.print("%s\n\n", visible_text(s.heading.text()));
  else
    page.print("%s\n\n", s.heading.text());
  write_grid(page, s, kind);
  if (kind == PageKind::puzzle) {
    page.print("\nHere is the word list, decode (if necessary) and find the words in the puzzle.\n\n");
    write_word_list(page, s, s.display_list);
  } else {
    page.print("\nHere is the de-coded word list:\n\n");
    write_word_list(page, s, s.entry_list);
  }
  page.print("%c", '\f');
  // A member of a local is not moved implicitly on return, so std::move avoids copying the page.
  return std::move(page.bytes);
}

void write_page(OutputStream& stream, const RunState& state, const Edition& edition, PageKind kind) {
  const bool on_screen = stream.kind() == OutputStream::Kind::console;
  stream.write(compose_page(state, edition, kind, on_screen ? PageReader::screen : PageReader::device));
}

PageExtent page_extent(std::string_view page, const RunState& state) {
  // Without this the form feed after the last line end would count as a line of its own.
  if (!page.empty() && page.back() == '\f') page.remove_suffix(1);
  int lines = 0;
  std::size_t line_start = 0;
  for (std::size_t at = page.find("\r\n"); at != std::string_view::npos; at = page.find("\r\n", at + 2)) {
    ++lines;
    line_start = at + 2;
  }
  // Counts a last line that has no CR LF: "ab\r\ncd\f" gives 2.
  if (line_start < page.size()) ++lines;
  return {lines, state.page_columns};
}

}  // namespace lexiweave
