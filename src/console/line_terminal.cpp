#include "console/line_terminal.h"

#include "console/visible_text.h"

namespace lexiweave {

int LineTerminal::next_byte() {
  if (at_ == buffered_) {
    if (exhausted_) return -1;
    screen_.flush();  // the question must be on the screen before we wait
    buffered_ = input_.read_some(buffer_, sizeof buffer_);
    at_ = 0;
    if (buffered_ == 0) {
      exhausted_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[at_++]);
}

LineRead LineTerminal::next_line(std::string& line) {
  line.clear();
  int byte = next_byte();
  // A CR ends its line at once; the LF of a CR LF pair is skipped here, so
  // that no read ever waits for a byte that may not come.
  if (after_cr_ && byte == '\n') byte = next_byte();
  after_cr_ = false;
  if (byte < 0) {
    ended_ = true;
    return LineRead::ended;
  }

  bool keeping = true;
  bool cut = false;
  for (; byte >= 0 && byte != '\n' && byte != '\r'; byte = next_byte()) {
    if (byte == 0) keeping = false;  // a NUL ends the line's text
    if (keeping && line.size() < max_line)
      line += static_cast<char>(byte);
    else
      cut = true;
  }
  after_cr_ = byte == '\r';
  return cut ? LineRead::cut : LineRead::whole;
}

LineRead LineTerminal::read_line(std::string& line) {
  const LineRead read = next_line(line);
  if (read == LineRead::ended) return read;
  screen_.write(visible_text(line));
  screen_.write("\r\n");
  return read;
}

int LineTerminal::read_key() {
  std::string line;
  if (next_line(line) == LineRead::ended) return -1;
  return line.empty() ? keys::enter : static_cast<unsigned char>(line[0]);
}

}  // namespace lexiweave
