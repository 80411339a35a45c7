// The terminal while a module plays: keys read one at a time without echo,
// and a status line rewritten in place. Restored when it goes.
#pragma once

#include <string>

#include <termios.h>

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether keys can be read (standard input is a terminal).
  bool interactive() const { return raw_; }
  // The next key pressed, or 0 when none is waiting.
  char key();
  // Rewrites the status line on standard error.
  void status(const std::string& line);
  // Ends the status line, so what follows starts on a line of its own.
  void end_line();

 private:
  termios saved_{};
  bool raw_ = false;
  bool line_open_ = false;
};
