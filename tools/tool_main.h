// The edge of a build-time tool: what the library throws (memory, files)
// ends the tool with one line and a failing status, never an abort.
#pragma once

#include <cstdio>
#include <exception>

inline int run_tool(const char* name, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}
