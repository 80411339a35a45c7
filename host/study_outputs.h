// The outputs that show how the show drives the hardware, attached to a
// session: the port log (--port-log), the beam strips (--beam) and the
// timeline (--timeline). Each follows the session's rules for files:
// staged as NAME.partial, one line naming the file when it fails.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/output_file.h"
#include "host/session.h"
#include "host/study/bus_tap.h"
#include "host/study/port_log.h"

namespace host {

class StudyOutputs {
 public:
  StudyOutputs(Session& session, const Options& options);
  ~StudyOutputs();
  StudyOutputs(const StudyOutputs&) = delete;
  StudyOutputs& operator=(const StudyOutputs&) = delete;

  // Opens the files that are written as the show runs; false with a
  // one-line `error` (kExitOutput).
  bool open(std::string& error);
  // After the run: completes the files and writes the pictures; one line
  // per output that could not be written.
  std::vector<std::string> finish();

 private:
  Session& session_;
  const Options& options_;
  std::unique_ptr<BusTap> tap_;
  StagedOutput port_log_file_;
  std::FILE* port_log_out_ = nullptr;
  std::unique_ptr<PortLogWriter> port_log_;
};

}  // namespace host
