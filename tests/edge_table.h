// Tables of register edges: each row, named by its field and edge, runs on a
// fresh machine (or device) of type M and gives the values it should.
#pragma once

#include <ostream>
#include <string>
#include <vector>

using EdgeValues = std::vector<int>;

template <typename M>
struct EdgeRow {
  const char* name;
  EdgeValues (*run)(M&);  // drives the ports, returns what the hardware keeps, shows or sends
  EdgeValues expected;
};

template <typename M>
void PrintTo(const EdgeRow<M>& row, std::ostream* os) {
  *os << row.name;
}

// Test names from the rows' names.
struct EdgeRowName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};
