// Fuzz target for the server's WebSocket frame reader: any bytes, cut anywhere, must be taken
// apart without a crash, and into the same messages, pings, pongs and verdict however they are
// cut. The first input byte picks the cut, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/ws_frames.h"

namespace {

using namespace wz;

struct Seen {
  WsFrameReader::Kind kind;
  std::string payload;
  bool binary;
  uint16_t code;
  bool operator==(const Seen&) const = default;
};

// A small limit, so that refusals on size are reached too.
constexpr size_t MAX_MESSAGE = 300;

std::vector<Seen> read(std::string_view bytes, size_t cut) {
  WsFrameReader r(MAX_MESSAGE);
  std::vector<Seen> out;
  bool stop = false;
  auto take = [&] {
    while (!stop) {
      WsFrameReader::Event e = r.next();
      if (e.kind == WsFrameReader::Kind::need_more) return;
      if (e.payload.size() > MAX_MESSAGE) std::abort();
      out.push_back({e.kind, std::string(e.payload), e.binary,
                     e.kind == WsFrameReader::Kind::close ? e.code : e.answer});
      stop = e.kind == WsFrameReader::Kind::too_big || e.kind == WsFrameReader::Kind::error ||
             e.kind == WsFrameReader::Kind::close;
    }
  };
  for (size_t at = 0; at < bytes.size() && !stop; at += cut) {
    r.feed(bytes.substr(at, cut));
    take();
    if (at + cut >= bytes.size()) break;
  }
  r.release();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t cut = size_t(data[0] % 17) + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (read(bytes, bytes.size() + 1) != read(bytes, cut)) {
    std::fprintf(stderr, "frame reader property broken: the cut changed what was read\n");
    std::abort();
  }
  return 0;
}
