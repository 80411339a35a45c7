/*
 * Runs the whole show once, without drawing or console output, to learn its scenes and end time,
 * and formats them as a table.
 */
#include "host/scan.h"

#include <cstdio>

namespace host {

ShowScan scan_show(const Options& options) {
  // The whole show: a start point only changes what a viewer gets.
  Options whole = options;
  // Both start points are cleared so the scan covers the show from its beginning.
  whole.start_scene.reset();
  whole.start_at.reset();
  Session session(whole, true);
  session.drawing = Drawing::never;
  // Console output is swallowed so the scan prints nothing of the show.
  session.machine().console_sink = [](std::string_view) {};
  ShowScan scan;
  scan.status = session.run();
  scan.end = session.machine().now();
  scan.scenes = session.scenes();
  return scan;
}

std::string scene_table(const ShowScan& scan) {
  std::string text = "scene          start (s)    frame  song position\n";
  char line[160];
  for (const SceneStart& s : scan.scenes) {
    std::snprintf(line, sizeof line, "%-14s %9.3f %8lld %14lld\n", s.name.c_str(), s.time / 1e9,
                  static_cast<long long>(s.frame), static_cast<long long>(s.song_position));
    text += line;
  }
  // A last row gives the end time alone.
  std::snprintf(line, sizeof line, "%-14s %9.3f\n", "(end)", scan.end / 1e9);
  return text + line;
}

}  // namespace host
