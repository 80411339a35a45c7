// Where an output file is written while the run makes it. A regular file
// (or one that does not exist yet) is written as NAME.partial and renamed
// when complete, so a failed or interrupted run leaves nothing that looks
// whole; devices, pipes and standard streams are written in place.
#pragma once

#include <string>

namespace host {

class StagedOutput {
 public:
  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  // Removes the file written when it was never completed.
  ~StagedOutput();

  // Chooses where `path` is written; false with a one-line `error` for a folder.
  bool stage(const std::string& path, std::string& error);
  const std::string& path() const { return path_; }
  // The name the bytes go to (NAME.partial, or the path itself).
  const std::string& written() const { return written_; }
  // Renames the written file to its name; false with a one-line `error`.
  bool complete(std::string& error);
  // Removes the written file (a device or stream is left alone).
  void discard();

 private:
  std::string path_;
  std::string written_;
  bool pending_ = false;
};

// "cannot write 'PATH': REASON" for an errno value.
std::string write_error(const std::string& path, int error_number);

}  // namespace host
