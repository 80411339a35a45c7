/*
 * Records frames and sound into a staged file through an encoder loaded from a module beside the
 * program. open() loads the encoder, opens its codecs, stages the file and creates the container;
 * start() sets the origin; frame() and write() then feed the encoder, frame() padding silence when
 * no card plays; finish() completes or discards the file. The first failure is kept, and later
 * calls stop feeding the encoder.
 */
#include "host/recorder.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

// The encoder from the module beside the program, loaded once and kept.
std::unique_ptr<Encoder> load_encoder(const std::string& path, int frame_width, std::string& error) {
  // Kept for the process's life and never closed; a failed load leaves it null, so the next call
  // tries again.
  static void* module = nullptr;
  if (module == nullptr) {
    // Only ever the program's own folder: never the current one, whose
    // files anyone could have put there.
    std::error_code ec;
    // /proc/self/exe names the running program on Linux; its folder is the only place the module
    // is looked for.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
      error = "cannot record: the program's own folder is unknown (" + ec.message() + ")";
      return nullptr;
    }
    const std::string file = program.parent_path() / kEncoderModule;
    module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      error = std::string("cannot record: ") + dlerror();
      return nullptr;
    }
  }
  // Looked up on every call, so each recording gets a fresh encoder from the same module.
  auto* entry = reinterpret_cast<EncoderEntry*>(dlsym(module, kEncoderEntry));
  if (entry == nullptr) {
    error = std::string("cannot record: ") + kEncoderModule + " has no " + kEncoderEntry;
    return nullptr;
  }
  return std::unique_ptr<Encoder>(entry(path.c_str(), frame_width));
}

}  // namespace

// A recording never finished leaves no partial file behind.
VideoRecorder::~VideoRecorder() { abandon(); }

bool VideoRecorder::open(const std::string& path, int frame_width, std::string& error) {
  std::unique_ptr<Encoder> encoder = load_encoder(path, frame_width, error);
  return encoder && open(path, std::move(encoder), error);
}

bool VideoRecorder::open(const std::string& path, std::unique_ptr<Encoder> encoder, std::string& error) {
  path_ = path;
  // path_ is set first so later error messages name the file even when this open fails.
  if (!encoder->open_codecs(error) || !file_.stage(path, error)) return false;
  std::string why;
  if (!encoder->create(file_.written(), why)) {
    error = "cannot write '" + path_ + "': " + why;
    file_.discard();
    return false;
  }
  encoder_ = std::move(encoder);
  return true;
}

void VideoRecorder::start(pc::Nanos origin, bool silent) {
  origin_ = origin;
  silent_ = silent;
  started_ = true;
}

void VideoRecorder::fail(const std::string& why) {
  // Only the first failure is kept; an empty reason still marks the recording as failed.
  if (failure_.empty()) failure_ = why.empty() ? "the encoder failed" : why;
}

void VideoRecorder::frame(const pc::Frame& frame) {
  if (!encoder_ || !started_ || frame.time < origin_) return;
  const pc::Nanos t = frame.time - origin_;
  if (silent_) {
    // Silence up to the frame, so both tracks run side by side.
    static const std::vector<std::int16_t> quiet(2 * 4096, 0);
    // `due` counts the sound frames up to t at the card's output rate; they go out in pieces of at
    // most 4096, the quiet buffer holding two values for each.
    const std::int64_t due = pc::ticks_at(t, pc::SoundCard::kOutputHz);
    while (samples_ < due && failure_.empty()) {
      write(quiet.data(), static_cast<std::size_t>(std::min<std::int64_t>(due - samples_, 4096)));
    }
  }
  std::string why;
  if (failure_.empty() && !encoder_->frame(frame, t, why)) fail(why);
  // A failure from this frame or from earlier sound discards the partial file before throwing.
  if (!failure_.empty()) {
    const std::string error = "cannot write '" + path_ + "': " + failure_;
    abandon();
    throw std::runtime_error(error);
  }
  frame_before_ = last_frame_;
  last_frame_ = t;
  ++frames_;
}

void VideoRecorder::write(const std::int16_t* frames, std::size_t count) {
  if (!encoder_ || !started_ || !failure_.empty()) return;
  std::string why;
  if (!encoder_->sound(frames, count, why)) fail(why);
  // samples_ counts what was handed over even when that call failed; failure_ then stops any
  // further writes.
  samples_ += static_cast<std::int64_t>(count);
}

bool VideoRecorder::finish(std::string& error) {
  if (!encoder_) {
    error = "the recording of '" + path_ + "' was not started";
    return false;
  }
  // The file lasts to the end of its sound, or one frame past the last frame.
  pc::Nanos end = pc::time_of_tick(samples_, pc::SoundCard::kOutputHz);
  // For example, frames at 100 ms and 114 ms make the file last at least to 128 ms.
  if (frame_before_ >= 0) end = std::max(end, 2 * last_frame_ - frame_before_);
  std::string why = failure_;
  const bool encoded = why.empty() && encoder_->finish(end, why);
  encoder_.reset();
  if (encoded) return file_.complete(error);
  error = "cannot write '" + path_ + "': " + why;
  file_.discard();
  return false;
}

void VideoRecorder::abandon() {
  if (!encoder_) return;
  encoder_.reset();
  file_.discard();
}

}  // namespace host
