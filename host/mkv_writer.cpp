/*
 * Builds each EBML element in memory with 8-byte sizes and writes it straight out, keeping the
 * offsets of the parts to patch later. open writes the EBML header, a segment of unknown size, a
 * void holding room for the seek head, then Info and Tracks. video and sound add one cluster per
 * block, video noting a cue per key frame. finish appends the cues and seeks back to fill in the
 * seek head, segment size and duration; the first write error stops all later writes.
 */
#include "host/mkv_writer.h"

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// EBML element IDs of the Matroska elements the file uses.
enum : std::uint32_t {
  kEbml = 0x1A45DFA3, kEbmlVersion = 0x4286, kEbmlReadVersion = 0x42F7, kEbmlMaxIdLength = 0x42F2,
  kEbmlMaxSizeLength = 0x42F3, kDocType = 0x4282, kDocTypeVersion = 0x4287, kDocTypeReadVersion = 0x4285,
  kSegment = 0x18538067, kSeekHead = 0x114D9B74, kSeek = 0x4DBB, kSeekId = 0x53AB, kSeekPosition = 0x53AC,
  kInfo = 0x1549A966, kTimestampScale = 0x2AD7B1, kDuration = 0x4489, kMuxingApp = 0x4D80, kWritingApp = 0x5741,
  kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackUid = 0x73C5, kTrackType = 0x83,
  kCodecId = 0x86, kCodecPrivate = 0x63A2, kFlagLacing = 0x9C, kVideo = 0xE0, kPixelWidth = 0xB0,
  kPixelHeight = 0xBA, kDisplayWidth = 0x54B0, kDisplayHeight = 0x54BA, kColour = 0x55B0,
  kMatrixCoefficients = 0x55B1, kAudio = 0xE1, kSamplingFrequency = 0xB5, kChannels = 0x9F, kBitDepth = 0x6264,
  kCluster = 0x1F43B675, kTimestamp = 0xE7, kSimpleBlock = 0xA3, kCues = 0x1C53BB6B, kCuePoint = 0xBB,
  kCueTime = 0xB3, kCueTrackPositions = 0xB7, kCueTrack = 0xF7, kCueClusterPosition = 0xF1, kVoid = 0xEC,
};

constexpr int kVideoTrack = 1;
constexpr int kSoundTrack = 2;
constexpr std::size_t kSeekHeadSpace = 160;  // kept at the segment's start for the seek head

using Bytes = std::vector<std::uint8_t>;

// High byte first, leaving out only leading zero bytes, since an EBML ID carries its own length
// marker: 0x4286 gives 42 86, 0x1A45DFA3 all four bytes.
void put_id(Bytes& out, std::uint32_t id) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if ((id >> shift) != 0) out.push_back(static_cast<std::uint8_t>(id >> shift));
  }
}

// An element size as an 8-byte EBML number.
void put_size(Bytes& out, std::uint64_t size) {
  // The 0x01 marker says seven value bytes follow, so every size takes 8 bytes whatever its value
  // (5 is 01 00 00 00 00 00 00 05), which lets a size be overwritten in place.
  out.push_back(0x01);
  for (int shift = 48; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
}

void element(Bytes& out, std::uint32_t id, const Bytes& body) {
  put_id(out, id);
  put_size(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

// Shortest big-endian form: bytes start at the first non-zero one, and shift 0 always writes one,
// so 0 is a single 00 and 300 is 01 2C.
void uint_element(Bytes& out, std::uint32_t id, std::uint64_t value) {
  Bytes body;
  for (int shift = 56; shift >= 0; shift -= 8) {
    if (!body.empty() || (value >> shift) != 0 || shift == 0) body.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  element(out, id, body);
}

void string_element(Bytes& out, std::uint32_t id, const std::string& text) { element(out, id, Bytes(text.begin(), text.end())); }

// The double's bits, big-endian, always 8 bytes.
Bytes float_bytes(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Bytes body;
  for (int shift = 56; shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(bits >> shift));
  return body;
}

// A track: its number (also its UID), type (1 video, 2 sound), codec and
// the element with its settings.
Bytes track_entry(int number, int type, const std::string& codec, const Bytes& codec_private, std::uint32_t settings_id,
                  const Bytes& settings) {
  Bytes track;
  uint_element(track, kTrackNumber, static_cast<std::uint64_t>(number));
  uint_element(track, kTrackUid, static_cast<std::uint64_t>(number));
  uint_element(track, kTrackType, static_cast<std::uint64_t>(type));
  string_element(track, kCodecId, codec);
  if (!codec_private.empty()) element(track, kCodecPrivate, codec_private);
  // Lacing off, as block puts a single frame in each SimpleBlock.
  uint_element(track, kFlagLacing, 0);
  element(track, settings_id, settings);
  return track;
}

}  // namespace

MatroskaWriter::~MatroskaWriter() { close(); }

bool MatroskaWriter::open(const std::string& path, const Video& video, int sample_rate, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  Bytes ebml, head;
  uint_element(ebml, kEbmlVersion, 1);
  uint_element(ebml, kEbmlReadVersion, 1);
  uint_element(ebml, kEbmlMaxIdLength, 4);
  uint_element(ebml, kEbmlMaxSizeLength, 8);
  string_element(ebml, kDocType, "matroska");
  uint_element(ebml, kDocTypeVersion, 4);
  uint_element(ebml, kDocTypeReadVersion, 2);
  element(head, kEbml, ebml);
  // The segment's size is filled in at the end; until then it reads as unknown.
  put_id(head, kSegment);
  // head holds the file's first bytes, so offsets within it are file offsets; this is where the
  // segment's 8 size bytes start.
  segment_size_at_ = static_cast<std::int64_t>(head.size());
  // The all-ones 8-byte size, which stays in place when the file is only closed.
  head.insert(head.end(), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  segment_start_ = static_cast<std::int64_t>(head.size());
  seek_head_at_ = segment_start_;
  // A void element fills the kept space: 1 ID byte and 8 size bytes, so a body of 151 makes 160
  // bytes, zero-padded by the resize.
  head.push_back(kVoid);
  put_size(head, kSeekHeadSpace - 9);
  head.resize(static_cast<std::size_t>(seek_head_at_) + kSeekHeadSpace, 0);

  info_at_ = static_cast<std::int64_t>(head.size());
  Bytes info;
  uint_element(info, kTimestampScale, 1);  // timestamps count nanoseconds
  const Bytes unknown_duration = float_bytes(0.0);
  element(info, kDuration, unknown_duration);
  // Where the duration's 8 value bytes land: past Info's ID (4) and size (8), then all of info but
  // those bytes. TimestampScale takes 12 bytes and Duration 18, so info holds 30 and the value
  // starts 34 bytes after info_at_.
  duration_at_ = info_at_ + 4 + 8 + static_cast<std::int64_t>(info.size() - unknown_duration.size());
  string_element(info, kMuxingApp, "tessera");
  string_element(info, kWritingApp, "tessera");
  element(head, kInfo, info);

  tracks_at_ = static_cast<std::int64_t>(head.size());
  Bytes picture, colour, sound, tracks;
  uint_element(picture, kPixelWidth, static_cast<std::uint64_t>(video.width));
  uint_element(picture, kPixelHeight, static_cast<std::uint64_t>(video.height));
  uint_element(picture, kDisplayWidth, static_cast<std::uint64_t>(video.display_width));
  uint_element(picture, kDisplayHeight, static_cast<std::uint64_t>(video.display_height));
  uint_element(colour, kMatrixCoefficients, 0);  // the pictures are RGB
  element(picture, kColour, colour);
  element(sound, kSamplingFrequency, float_bytes(sample_rate));
  uint_element(sound, kChannels, 2);
  uint_element(sound, kBitDepth, 16);
  element(tracks, kTrackEntry, track_entry(kVideoTrack, 1, video.codec, video.codec_private, kVideo, picture));
  element(tracks, kTrackEntry, track_entry(kSoundTrack, 2, "A_PCM/INT/LIT", {}, kAudio, sound));
  element(head, kTracks, tracks);
  put(head);
  return true;
}

void MatroskaWriter::put(const std::vector<std::uint8_t>& bytes) {
  if (file_ == nullptr || error_ != 0) return;
  // A failed write keeps errno, or EIO when errno is 0; once error_ is set, every later put does
  // nothing.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) error_ = errno != 0 ? errno : EIO;
  offset_ += static_cast<std::int64_t>(bytes.size());
}

void MatroskaWriter::block(int track, pc::Nanos t, const std::uint8_t* data, std::size_t bytes, bool key) {
  Bytes timestamp;
  uint_element(timestamp, kTimestamp, static_cast<std::uint64_t>(t));
  // SimpleBlock: track number, 16-bit time relative to the cluster, flags.
  const std::uint8_t head[] = {static_cast<std::uint8_t>(0x80 | track), 0, 0, static_cast<std::uint8_t>(key ? 0x80 : 0)};
  const std::size_t block_size = sizeof head + bytes;
  buffer_.clear();
  put_id(buffer_, kCluster);
  put_size(buffer_, timestamp.size() + 1 + 8 + block_size);
  buffer_.insert(buffer_.end(), timestamp.begin(), timestamp.end());
  put_id(buffer_, kSimpleBlock);
  put_size(buffer_, block_size);
  buffer_.insert(buffer_.end(), head, head + sizeof head);
  buffer_.insert(buffer_.end(), data, data + bytes);
  put(buffer_);
}

void MatroskaWriter::video(pc::Nanos t, const std::uint8_t* data, std::size_t bytes, bool key) {
  // Taken before block writes, offset_ is where this frame's cluster begins, counted from the
  // segment's contents as cue positions are.
  if (key) cues_.emplace_back(t, offset_ - segment_start_);
  block(kVideoTrack, t, data, bytes, key);
}

void MatroskaWriter::sound(pc::Nanos t, const std::int16_t* frames, std::size_t count) {
  // The file's samples are little-endian, as this machine's.
  block(kSoundTrack, t, reinterpret_cast<const std::uint8_t*>(frames), count * 4, true);
}

bool MatroskaWriter::finish(pc::Nanos duration, std::string& error) {
  const std::int64_t cues_at = offset_;
  Bytes cues;
  for (const auto& [t, position] : cues_) {
    Bytes point, where;
    uint_element(point, kCueTime, static_cast<std::uint64_t>(t));
    uint_element(where, kCueTrack, kVideoTrack);
    uint_element(where, kCueClusterPosition, static_cast<std::uint64_t>(position));
    element(point, kCueTrackPositions, where);
    element(cues, kCuePoint, point);
  }
  Bytes all;
  element(all, kCues, cues);
  put(all);

  // The seek head, in the space kept for it, the rest of which stays void.
  Bytes seeks;
  // The seek head always fits the 160 bytes: each Seek is at most 42 bytes (a 4-byte ID, a
  // position of up to 8 bytes), the SeekHead at most 138, and the void's 9 bytes bring it to 147.
  const std::pair<std::uint32_t, std::int64_t> targets[] = {{kInfo, info_at_}, {kTracks, tracks_at_}, {kCues, cues_at}};
  for (const auto& [id, at] : targets) {
    Bytes seek, seek_id;
    put_id(seek_id, id);
    element(seek, kSeekId, seek_id);
    uint_element(seek, kSeekPosition, static_cast<std::uint64_t>(at - segment_start_));
    element(seeks, kSeek, seek);
  }
  Bytes seek_head;
  element(seek_head, kSeekHead, seeks);
  seek_head.push_back(kVoid);
  // seek_head already counts the void's ID byte, so minus its 8 size bytes this is the void body
  // that pads to exactly kSeekHeadSpace.
  put_size(seek_head, kSeekHeadSpace - seek_head.size() - 8);
  seek_head.resize(kSeekHeadSpace, 0);

  Bytes segment_size;
  put_size(segment_size, static_cast<std::uint64_t>(offset_ - segment_start_));
  // The nanosecond count as a double, which with TimestampScale 1 is the duration in the file's
  // own units.
  const Bytes length = float_bytes(static_cast<double>(duration));
  const std::pair<std::int64_t, const Bytes*> patches[] = {
      {seek_head_at_, &seek_head}, {segment_size_at_, &segment_size}, {duration_at_, &length}};
  for (const auto& [at, bytes] : patches) {
    if (file_ == nullptr || error_ != 0) break;
    // A failed seek sets error_, so the put after it writes nothing and the loop stops on its next
    // turn.
    if (fseeko(file_, at, SEEK_SET) != 0) error_ = errno;
    put(*bytes);
  }
  // fclose can report a late write error; it counts only when none came before.
  if (file_ != nullptr && std::fclose(file_) != 0 && error_ == 0) error_ = errno;
  file_ = nullptr;
  if (error_ == 0) return true;
  error = std::strerror(error_);
  return false;
}

// No cues or patches: the file keeps its unknown segment size and zero duration. The destructor
// calls this, so a writer dropped before finish leaves such a file.
void MatroskaWriter::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host
