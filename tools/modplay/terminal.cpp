#include "terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

Terminal::Terminal() {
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
  if (poll(&in, 1, 0) <= 0 || read(STDIN_FILENO, &c, 1) != 1) return 0;
  return c;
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
