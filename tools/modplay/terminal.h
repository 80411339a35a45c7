// The terminal while a module plays: keys read one at a time without echo,
// and a status line rewritten in place. Restored when it goes.
#pragma once

#include <string>
#include <vector>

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
  // The width of the terminal on standard error; 80 when it cannot be told.
  static int columns();
  // Rewrites the status line on standard error.
  void status(const std::string& line);
  // Ends the status line, so what follows starts on a line of its own.
  void end_line();

 private:
  termios saved_{};
  bool raw_ = false;
  bool line_open_ = false;
};

// A field of a status line: its forms from the longest to the shortest; an
// empty form leaves the field out.
using StatusField = std::vector<std::string>;

// The fields joined by two spaces in fewer characters than `columns` (so the
// cursor never reaches the last column and the line is redrawn in place):
// each of `steps`, in turn, takes the next form of the field it names until
// the line fits; what is still too wide is cut at the end.
std::string fit_status(const std::vector<StatusField>& fields, const std::vector<int>& steps, int columns);

// Where the song is: its order (of `orders`), that order's pattern, the row.
struct SongPosition {
  int order, orders, pattern, row;
};

// The status line while a module plays, at most `columns` - 1 wide.
std::string status_line(const std::string& title, const SongPosition& at, const std::string& time, const std::string& total, bool paused,
                        int columns);
