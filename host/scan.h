// A headless run of the show with the options' machine and keys, drawing
// nothing and playing nowhere: where each scene starts and when the show
// ends (--list-scenes, and how far a recording has to go).
#pragma once

#include <string>
#include <vector>

#include "host/options.h"
#include "host/session.h"

namespace host {

struct ShowScan {
  std::vector<SceneStart> scenes;
  pc::Nanos end = 0;
  int status = 0;
};
ShowScan scan_show(const Options& options);

// The table --list-scenes prints.
std::string scene_table(const ShowScan& scan);

}  // namespace host
