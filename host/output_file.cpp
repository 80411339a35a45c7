/*
 * Stages an output file: stage() picks where the bytes go, the caller writes to written(), then
 * complete() renames NAME.partial onto the path, or discard(), also run by the destructor, removes
 * it.
 */
#include "host/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

StagedOutput::~StagedOutput() { discard(); }

bool StagedOutput::stage(const std::string& path, std::string& error) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = "cannot write '" + path + "': it is a folder";
    return false;
  }
  path_ = path;
  // A device or pipe leaves pending_ false, so nothing is renamed or removed.
  pending_ = !exists || S_ISREG(st.st_mode);
  written_ = pending_ ? path + ".partial" : path;
  return true;
}

bool StagedOutput::complete(std::string& error) {
  if (!pending_) return true;
  pending_ = false;
  if (std::rename(written_.c_str(), path_.c_str()) == 0) return true;
  error = write_error(path_, errno);
  // A failed rename still removes the partial file.
  std::remove(written_.c_str());
  return false;
}

void StagedOutput::discard() {
  if (!pending_) return;
  pending_ = false;
  std::remove(written_.c_str());
}

std::string write_error(const std::string& path, int error_number) {
  return "cannot write '" + path + "': " + std::strerror(error_number != 0 ? error_number : EIO);
}

}  // namespace host
