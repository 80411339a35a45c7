/*
 * Attaches the study outputs to a session. One bus tap is shared by the port log, the beam shooter
 * and the timeline recorder. The port log and the timeline join the tap at the session's start
 * point; the beam shooter joins shortly before each of its moments. The constructor wires the
 * timeline recorder to the session's scene, show, frame and start callbacks, and open stages and
 * opens the port log. finish detaches each listener from the tap, completes or discards the staged
 * file and writes the timeline picture, returning one line per failed output.
 */
#include "host/study_outputs.h"

#include <algorithm>
#include <cerrno>

#include "host/frame_output.h"
#include "host/png.h"
#include "shell/show.h"

namespace host {

BeamShooter::BeamShooter(Session& session, BusTap& tap, std::vector<Snap> beams)
    : session_(session), tap_(tap), beams_(std::move(beams)) {
  // stable_sort keeps moments with equal times in the order given; next_ then walks them in that
  // order.
  std::stable_sort(beams_.begin(), beams_.end(), [](const Snap& a, const Snap& b) { return a.at < b.at; });
  session_.machine().scheduler.add(this);
}

BeamShooter::~BeamShooter() {
  tap_.remove(&recorder_);
  session_.machine().scheduler.remove(this);
}

pc::Nanos BeamShooter::next_event() const {
  if (next_ >= beams_.size()) return pc::kNever;
  // Before listening, it wakes at the lead point, clamped to 0 so a moment within 100 ms of time
  // zero wakes at once; once listening, it wakes at the moment itself.
  return listening_ ? beams_[next_].at : std::max<pc::Nanos>(0, listen_from());
}

void BeamShooter::run_event(pc::Nanos now) {
  if (!listening_ && next_ < beams_.size() && now >= listen_from()) {
    tap_.add(&recorder_, kAllDevices, true);
    listening_ = true;
  }
  // Every moment at or before now is drawn from the frame on screen now, so moments sharing a time
  // each get a picture of the same frame.
  for (; next_ < beams_.size() && beams_[next_].at <= now; ++next_) {
    const pc::Vga& vga = *session_.pc().vga;
    const pc::Frame& frame = vga.shown_frame();
    strips_.push_back(recorder_.strip(frame.number, beam_timing(vga)));
    const Picture picture = draw_beam_picture(frame, strips_.back(), title(frame, beams_[next_].at));
    std::string error;
    if (!write_png(beams_[next_].path, picture.width, picture.height, picture.pixels.data(), 1.0, error)) {
      errors_.push_back(error);
    }
  }
  // Deaf until the next moment's lead.
  if (next_ >= beams_.size() || listen_from() > now) {
    tap_.remove(&recorder_);
    recorder_.clear();
    listening_ = false;
  }
}

std::string BeamShooter::title(const pc::Frame& frame, pc::Nanos at) const {
  std::string scene = "before the first scene";
  // The last listed scene whose start is at or before `at` names the picture.
  for (const SceneStart& s : session_.scenes())
    if (s.time <= at) scene = "in the " + s.name + " scene";
  char text[200];
  std::snprintf(text, sizeof text, "Frame %llu, on screen at %.3f s %s (finished at %.3f s)",
                static_cast<unsigned long long>(frame.number), at / 1e9, scene.c_str(), frame.time / 1e9);
  return text;
}

std::vector<std::string> BeamShooter::problems() const {
  std::vector<std::string> lines = errors_;
  // Moments from next_ on were never reached before the run ended; each gives a line stamped with
  // the machine's current time.
  for (std::size_t i = next_; i < beams_.size(); ++i) {
    lines.push_back(missed_moment("beam picture", beams_[i], session_.machine().now()));
  }
  return lines;
}

StudyOutputs::StudyOutputs(Session& session, const Options& options) : session_(session), options_(options) {
  // The tap exists only when one of its three listeners is asked for.
  if (options.port_log_path || !options.beams.empty() || options.timeline_path) {
    tap_ = std::make_unique<BusTap>(session.pc());
  }
  if (options.timeline_path) {
    timeline_ = std::make_unique<TimelineRecorder>(session.pc());
    TimelineRecorder& t = *timeline_;
    // The lambdas hold the recorder by reference; it lives in timeline_ for as long as this
    // object.
    session.on_scene([&t](const SceneChange& change) { t.scene(change); });
    session.on_show([&t](Show& show) { t.follow(show); });
    session.add_frame_sink([&t](const pc::Frame& frame) { t.frame(frame); });
    session.on_start([this, &t](pc::Nanos origin) {
      t.begin(origin);
      // begin sets the origin before the recorder is added, so no event reaches it without one.
      tap_->add(&t, kAllDevices, true);
    });
  }
  if (!options.beams.empty()) {
    beams_ = std::make_unique<BeamShooter>(session, *tap_, options.beams);
    // A moment before the start point needs its frame drawn.
    session.drawing = Drawing::always;
  }
}

StudyOutputs::~StudyOutputs() {
  if (port_log_out_ != nullptr) std::fclose(port_log_out_);
}

bool StudyOutputs::open(std::string& error) {
  if (options_.port_log_path) {
    const std::string& path = *options_.port_log_path;
    if (!port_log_file_.stage(path, error)) return false;
    // Bytes go to the staged file's name; finish later completes or discards it.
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
    // The close is always attempted; its errno is reported only when the writer had not already
    // failed, so the first error wins.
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
  if (beams_) {
    for (const std::string& p : beams_->problems()) problems.push_back(p);
  }
  // Without a start, begin was never called on the recorder, so no picture is drawn.
  if (timeline_ && session_.started()) {
    tap_->remove(timeline_.get());
    const Picture picture = draw_timeline(timeline(), "Tessera over virtual time: what the show makes the hardware do");
    std::string error;
    if (!write_png(*options_.timeline_path, picture.width, picture.height, picture.pixels.data(), 1.0, error)) {
      problems.push_back(error);
    }
  }
  return problems;
}

Timeline StudyOutputs::timeline() const {
  return timeline_ ? timeline_->finish(session_.machine().now()) : Timeline{};
}

}  // namespace host
