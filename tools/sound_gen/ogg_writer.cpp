/*
 * Encodes a buffer to Ogg Vorbis in memory and writes the file in one go at the end. Samples go to
 * the analysis in chunks; after each, drain() turns the finished blocks into packets and pages()
 * gathers the full pages into `bytes`. The three header packets must enter the stream before any
 * sound, and a final write of zero frames ends it.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace wz::sound {

namespace {

constexpr size_t CHUNK = 4096;  // frames handed to the encoder at once

// The encoder's state, cleared in the reverse order of its making however the writing ends.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once dsp, block and stream exist; when the settings are refused before that, the
  // destructor must not clear them.
  bool analysing = false;
  std::vector<unsigned char> bytes;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (analysing) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Moves finished pages into the bytes; `all` also the page still being filled.
  void pages(bool all) {
    ogg_page page;
    while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      bytes.insert(bytes.end(), page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
  }
  // Encodes what the analysis holds so far into packets and pages.
  void drain() {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        pages(false);
      }
    }
  }
};

}  // namespace

bool write_ogg(const std::string& path, const Buffer& sound, float quality, int serial, bool loop) {
  const int channels = sound.stereo ? 2 : 1;
  Buffer b = sound;
  if (loop) {
    // A loop shorter than LOOP_BLEND repeats whole. The copy is taken from `sound`, not from the
    // growing `b`.
    const size_t extra = std::min(LOOP_BLEND, sound.frames());
    for (auto [to, from] : {std::pair{&b.l, &sound.l}, std::pair{&b.r, &sound.r}})
      if (!from->empty()) to->insert(to->end(), from->begin(), from->begin() + long(extra));
  }
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, RATE, quality) != 0) return false;
  if (loop) {
    // The length without the repeated start: a loop of 100000 frames is tagged 100000 though
    // 104096 are encoded.
    const std::string frames = std::to_string(sound.frames());
    vorbis_comment_add_tag(&e.comment, "LOOPLENGTH", frames.c_str());
  }
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, serial);
  e.analysing = true;
  ogg_packet head, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &head, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &head);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  e.pages(true);  // the sound starts on a page of its own
  for (size_t at = 0; at < b.frames(); at += CHUNK) {
    const size_t n = std::min(CHUNK, b.frames() - at);
    float** in = vorbis_analysis_buffer(&e.dsp, int(n));
    for (int c = 0; c < channels; ++c) {
      const std::vector<float>& src = c == 0 ? b.l : b.r;
      // Samples beyond full scale are cut off here.
      for (size_t i = 0; i < n; ++i) in[c][i] = std::clamp(src[at + i], -1.0f, 1.0f);
    }
    vorbis_analysis_wrote(&e.dsp, int(n));
    e.drain();
  }
  vorbis_analysis_wrote(&e.dsp, 0);
  e.drain();
  e.pages(true);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(e.bytes.data(), 1, e.bytes.size(), f) == e.bytes.size();
  // Closing comes first so that it happens even after a short write; it can also fail itself, when
  // buffered bytes do not reach the disk.
  return std::fclose(f) == 0 && ok;
}

}  // namespace wz::sound
