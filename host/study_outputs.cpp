#include "host/study_outputs.h"

#include <cerrno>

namespace host {

StudyOutputs::StudyOutputs(Session& session, const Options& options) : session_(session), options_(options) {
  if (options.port_log_path || !options.beams.empty() || options.timeline_path) {
    tap_ = std::make_unique<BusTap>(session.pc());
  }
}

StudyOutputs::~StudyOutputs() {
  if (port_log_out_ != nullptr) std::fclose(port_log_out_);
}

bool StudyOutputs::open(std::string& error) {
  if (options_.port_log_path) {
    const std::string& path = *options_.port_log_path;
    if (!port_log_file_.stage(path, error)) return false;
    port_log_out_ = std::fopen(port_log_file_.written().c_str(), "wb");
    if (port_log_out_ == nullptr) {
      error = write_error(path, errno);
      port_log_file_.discard();
      return false;
    }
    port_log_ = std::make_unique<PortLogWriter>(port_log_out_);
    // From the start point on, as every output of the session.
    session_.on_start([this](pc::Nanos) { tap_->add(port_log_.get(), options_.port_log_devices, false); });
  }
  return true;
}

std::vector<std::string> StudyOutputs::finish() {
  std::vector<std::string> problems;
  if (port_log_) {
    tap_->remove(port_log_.get());
    bool ok = port_log_->finish();
    int failed = port_log_->error();
    if (std::fclose(port_log_out_) != 0 && ok) {
      ok = false;
      failed = errno;
    }
    port_log_out_ = nullptr;
    std::string error;
    if (!ok) {
      problems.push_back(write_error(*options_.port_log_path, failed));
      port_log_file_.discard();
    } else if (!port_log_file_.complete(error)) {
      problems.push_back(error);
    }
  }
  return problems;
}

}  // namespace host
