/*
 * Decodes WAV and Ogg Vorbis into interleaved 16-bit samples, whole into a SoundData or piece by
 * piece from an OggStream. load_sound_file chooses by the first four bytes: WAV passes through
 * floats into store_frames, while Ogg is drained from a stream, so a loop is cut and blended the
 * same way in both uses. Opening a stream first resets its position, loop length and tail, which
 * read then relies on together.
 */
#include "engine/sound_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <iterator>

// The one file with the stb_vorbis implementation.
#include <stb/stb_vorbis.h>

namespace wz {

namespace {

constexpr size_t MAX_SOUND_FILE = 256u << 20;

uint32_t le32(const uint8_t* p) {
  // The top byte is cast first: as an int, 0x80 shifted by 24 would run into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Keeps one or two channels: more are mixed down to one.
void store_frames(const std::vector<float>& mixed, int channels, SoundData& out) {
  out.samples.clear();
  size_t frames = mixed.size() / size_t(channels);
  int keep = channels <= 2 ? channels : 1;
  out.channels = keep;
  out.samples.reserve(frames * size_t(keep));
  for (size_t f = 0; f < frames; ++f) {
    if (keep == channels) {
      for (int c = 0; c < channels; ++c) {
        // Float files may exceed full scale: 1.5 would become 49151, which an int16_t cannot hold.
        float v = std::clamp(mixed[f * channels + c], -1.0f, 1.0f);
        out.samples.push_back(int16_t(std::lround(v * 32767.0f)));
      }
    } else {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += mixed[f * channels + c];
      // The mean, not the sum, so six channels at 0.5 stay at 0.5.
      float v = std::clamp(sum / float(channels), -1.0f, 1.0f);
      out.samples.push_back(int16_t(std::lround(v * 32767.0f)));
    }
  }
}

}  // namespace

SoundData SoundData::to_mono() const {
  if (channels == 1) return *this;
  SoundData m;
  m.channels = 1;
  m.rate = rate;
  size_t n = frames();
  m.samples.resize(n);
  for (size_t f = 0; f < n; ++f) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
    m.samples[f] = int16_t(sum / channels);
  }
  return m;
}

bool decode_wav(const uint8_t* b, size_t size, SoundData& out, std::string* error) {
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return fail(error, "not a WAV file");
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    uint32_t len = le32(b + pos + 4);
    const uint8_t* body = b + pos + 8;
    size_t avail = size - pos - 8;
    // Both the declared and the present length must cover the bit depth, which ends at byte 16.
    if (std::memcmp(b + pos, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
      format = le16(body);
      channels = le16(body + 2);
      rate = le32(body + 4);
      bits = le16(body + 14);
      // The extensible form keeps the real format code at the start of its subformat field, 24
      // bytes in.
      if (format == 0xFFFE && len >= 26 && avail >= 26) format = le16(body + 24);
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      data = body;
      data_size = std::min<size_t>(len, avail);  // a truncated file plays what it has
    }
    if (len > avail) break;
    // Chunks are padded to even lengths: one of 5 bytes moves pos by 14.
    pos += 8 + size_t(len) + (len & 1);
  }
  if (!data) return fail(error, "WAV file without data");
  // A missing format block ends here too, as channels is still 0.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
    return fail(error, "WAV file with a bad format block");
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) return fail(error, "unsupported WAV encoding");
  size_t bytes = size_t(bits / 8);
  // Only whole frames count: 10 bytes of 16-bit stereo give 2 frames.
  size_t frames = data_size / (bytes * size_t(channels));
  std::vector<float> mixed(frames * size_t(channels));
  for (size_t i = 0; i < mixed.size(); ++i) {
    const uint8_t* p = data + i * bytes;
    float v;
    if (flt) {
      uint32_t u = le32(p);
      std::memcpy(&v, &u, 4);
      // NaN alone differs from itself; it would pass through the later clamp.
      if (!(v == v)) v = 0;
    } else if (bits == 8) {
      v = (int(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = int16_t(le16(p)) / 32768.0f;
    } else if (bits == 24) {
      // The bytes sit at the top so that the sign lands in bit 31, and the shift back by 8 carries
      // it down: 00 00 80 becomes -8388608, thus -1.
      int32_t s = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24));
      v = float(s >> 8) / 8388608.0f;
    } else {
      v = float(int32_t(le32(p))) / 2147483648.0f;
    }
    mixed[i] = v;
  }
  out.rate = int(rate);
  store_frames(mixed, channels, out);
  return true;
}

bool load_sound_file(const std::string& path, SoundData& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "missing: " + path);
  in.seekg(0, std::ios::end);
  // tellg answers -1 on failure, so the sign is tested before the cast to size_t.
  std::streamoff len = in.tellg();
  if (len < 0 || size_t(len) > MAX_SOUND_FILE) return fail(error, "too large: " + path);
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  in.read(reinterpret_cast<char*>(bytes.data()), len);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
    return decode_wav(bytes.data(), bytes.size(), out, error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    // Through the stream, so a whole loop is what the looping player plays.
    OggStream stream;
    if (!stream.open_memory(bytes.data(), bytes.size()))
      return fail(error, "broken Ogg Vorbis file: " + path);
    out.rate = stream.rate();
    out.channels = stream.channels();
    out.samples.clear();
    std::vector<int16_t> piece(size_t(4096) * size_t(out.channels));
    // read stops at the loop's end, so the frames encoded past it stay out of the samples.
    while (int got = stream.read(piece.data(), 4096))
      out.samples.insert(out.samples.end(), piece.begin(), piece.begin() + got * out.channels);
    if (out.samples.empty()) return fail(error, "broken Ogg Vorbis file: " + path);
    return true;
  }
  return fail(error, "unknown sound format: " + path);
}

OggStream::~OggStream() {
  close();
}

void OggStream::close() {
  if (vorbis_) stb_vorbis_close(static_cast<stb_vorbis*>(vorbis_));
  vorbis_ = nullptr;
  loop_frames_ = pos_ = 0;
  tail_.clear();
}

bool OggStream::open(const std::string& path, std::string* error) {
  close();
  int err = 0;
  return setup(stb_vorbis_open_filename(path.c_str(), &err, nullptr), path, error);
}

bool OggStream::open_memory(const uint8_t* bytes, size_t size, std::string* error) {
  close();
  int err = 0;
  stb_vorbis* v =
      size <= size_t(INT32_MAX) ? stb_vorbis_open_memory(bytes, int(size), &err, nullptr) : nullptr;
  return setup(v, "the sound in memory", error);
}

bool OggStream::setup(void* vorbis, const std::string& what, std::string* error) {
  stb_vorbis* v = static_cast<stb_vorbis*>(vorbis);
  vorbis_ = v;
  if (!v) return fail(error, "cannot stream " + what);
  stb_vorbis_info info = stb_vorbis_get_info(v);
  channels_ = std::clamp(info.channels, 1, 2);
  rate_ = int(info.sample_rate);
  const stb_vorbis_comment comments = stb_vorbis_get_comment(v);
  const std::string tag = std::string(LOOP_TAG) + "=";
  int64_t loop = 0;
  // Names match in any case and the last match wins; a value that is no number reads as 0, so no
  // loop.
  for (int i = 0; i < comments.comment_list_length; ++i) {
    const char* c = comments.comment_list[i];
    if (c && strncasecmp(c, tag.c_str(), tag.size()) == 0) loop = std::atoll(c + tag.size());
  }
  // A file of 88700 frames with LOOPLENGTH=88200 has a tail of 500. A positive tail also means
  // that loop is below the stream's length, so the cast to unsigned below is exact.
  const int64_t tail = int64_t(stb_vorbis_stream_length_in_samples(v)) - loop;
  // A comment that does not fit the file is no loop: the file plays as it is.
  if (loop > 0 && tail > 0 && tail <= MAX_LOOP_TAIL && stb_vorbis_seek(v, unsigned(loop))) {
    tail_.resize(size_t(tail) * size_t(channels_));
    // A tail that cannot be read in full is dropped, and loop_frames_ keeps the 0 that close()
    // gave it.
    if (read_raw(tail_.data(), int(tail)) == int(tail))
      loop_frames_ = loop;
    else
      tail_.clear();
  }
  // Reading the tail moved the decoder; playback has to begin at frame 0, where pos_ stands.
  stb_vorbis_seek_start(v);
  return true;
}

int OggStream::read_raw(int16_t* out, int frames) {
  int done = 0;
  while (done < frames) {
    // Asking for channels_ channels makes stb_vorbis mix surround files down for us.
    const int got = stb_vorbis_get_samples_short_interleaved(
        static_cast<stb_vorbis*>(vorbis_), channels_, out + size_t(done) * size_t(channels_),
        (frames - done) * channels_);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int OggStream::read(int16_t* out, int frames) {
  if (!vorbis_ || frames <= 0) return 0;
  // With a loop of 1000 frames and pos_ at 900, a request for 4096 is cut to 100 and the next one
  // answers 0.
  if (loop_frames_ > 0) frames = int(std::min<int64_t>(frames, loop_frames_ - pos_));
  if (frames <= 0) return 0;
  const int got = read_raw(out, frames);
  const int64_t blend = int64_t(tail_.size()) / channels_;
  for (int64_t f = 0; f < got && pos_ + f < blend; ++f) {
    // The half frame centres the weight: over 100 frames it runs from 0.005 to 0.995, fading from
    // the tail into the file's start.
    const float w = (float(pos_ + f) + 0.5f) / float(blend);
    for (int c = 0; c < channels_; ++c) {
      int16_t& v = out[size_t(f) * size_t(channels_) + size_t(c)];
      const float from = tail_[size_t(pos_ + f) * size_t(channels_) + size_t(c)];
      v = int16_t(std::lround((1.0f - w) * from + w * float(v)));
    }
  }
  pos_ += got;
  return got;
}

// Keeps the loop length and the tail, so a new round begins with the blend again.
void OggStream::rewind() {
  if (vorbis_) stb_vorbis_seek_start(static_cast<stb_vorbis*>(vorbis_));
  pos_ = 0;
}

}  // namespace wz
