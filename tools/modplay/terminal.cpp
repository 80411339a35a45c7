/*
 * Sets standard input to deliver keys one at a time without echo, keeping the old settings to put
 * back when the Terminal goes, and redraws a single status line on standard error. The destructor
 * closes any open status line before restoring input. status_line gives each of its four fields
 * several forms, from longest to shortest. fit_status then walks a fixed list of shortening steps
 * until the joined fields fit inside the terminal's width.
 */
#include "terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

Terminal::Terminal() {
  // When standard input is not a terminal or its settings cannot be read, raw_ stays false: key()
  // then always returns 0 and the destructor restores nothing.
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // Ctrl-C still interrupts
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

Terminal::~Terminal() {
  end_line();
  if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

char Terminal::key() {
  if (!raw_) return 0;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  char c = 0;
  // A zero timeout means poll never waits; no key waiting, or a failed read, both give 0.
  if (poll(&in, 1, 0) <= 0 || read(STDIN_FILENO, &c, 1) != 1) return 0;
  return c;
}

int Terminal::columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void Terminal::status(const std::string& line) {
  // Carriage return, the line, and clear to the end of the screen line.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  line_open_ = true;
}

void Terminal::end_line() {
  if (!line_open_) return;
  std::fputc('\n', stderr);
  line_open_ = false;
}

std::string fit_status(const std::vector<StatusField>& fields, const std::vector<int>& steps, int columns) {
  // One column is kept free so the cursor stays on the line; a width of 1 or less leaves 0, and
  // the line is cut to nothing.
  const std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  std::vector<std::size_t> form(fields.size(), 0);
  const auto join = [&] {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (form[i] >= fields[i].size() || fields[i][form[i]].empty()) continue;
      line += (line.empty() ? "" : "  ") + fields[i][form[i]];
    }
    return line;
  };
  std::string line = join();
  for (const int field : steps) {
    if (line.size() <= width) break;
    // A field already at its last form stays there, but the step is still used up.
    if (form[field] + 1 < fields[field].size()) ++form[field];
    line = join();
  }
  if (line.size() > width) line.resize(width);
  return line;
}

// The status line at the terminal's width: the keys' hint, the position, the
// title and the time shorten first, then the hint, the title and the
// position go, the time last.
std::string status_line(const std::string& title, const SongPosition& at, const std::string& time, const std::string& total, bool paused,
                        int columns) {
  const auto text = [](const char* format, auto... values) {
    char line[64];
    std::snprintf(line, sizeof line, format, values...);
    return std::string(line);
  };
  const std::string name = title.empty() ? "(untitled)" : title;
  const std::vector<StatusField> fields = {
      {name, name.size() > 12 ? name.substr(0, 11) + "~" : name, ""},
      {text("order %d (of %d)  pattern %d  row %2d", at.order, at.orders, at.pattern, at.row),
       text("order %d/%d  pattern %d  row %2d", at.order, at.orders, at.pattern, at.row),
       text("%d/%d p%d r%d", at.order, at.orders, at.pattern, at.row), ""},
      {time + " / " + total, time + "/" + total, time},
      paused ? StatusField{"[paused: space plays on, q quits]", "[paused]"} : StatusField{"[space pause, q quit]", "[space, q]", ""}};
  enum { kTitle, kPosition, kTime, kKeys };
  // With paused true the hint has only two forms, so its second step does nothing and "[paused]"
  // is never dropped; it can only be cut at the end. The time field's two steps take "1:05.3 /
  // 2:00.0" to "1:05.3/2:00.0", then to "1:05.3" alone.
  return fit_status(fields, {kKeys, kPosition, kTitle, kTime, kPosition, kKeys, kTitle, kPosition, kTime}, columns);
}
