// Per-message compression (permessage-deflate) on the messages a real world writes: heroes in
// the delta form, four in five walking on float32 positions and headings as our clients send
// them, every client acknowledging each snapshot. What compressing a snapshot round costs the
// server and saves on the wire, and what inflating one message costs a client.
#include <benchmark/benchmark.h>

#include <boost/beast/zlib/inflate_stream.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/rng.h"
#include "net/ws_deflate.h"
#include "server/server_world.h"
#include "server_bench_support.h"

namespace {

using namespace wz;

// Keeps every message of the round, by receiver, joined.
class KeepingTransport : public WorldTransport {
 public:
  void send(PeerId peer, CallId, const SharedBytes& bytes) override {
    round[peer].push_back(*bytes);
  }
  void send_snapshot(PeerId peer, std::string bytes) override {
    round[peer].push_back(std::move(bytes));
  }
  void send_snapshot_pieces(PeerId peer, PieceMessage snapshot) override {
    round[peer].push_back(snapshot.joined());
  }
  void disconnect(PeerId) override {}
  bool online() const override { return true; }
  std::map<PeerId, std::vector<std::string>> round;
};

using Round = std::map<PeerId, std::vector<std::string>>;

// `rounds` snapshot rounds of `heroes` heroes over the meadows (circle 0) or in one circle of
// that diameter, as a server writes them.
std::vector<Round> record_rounds(int heroes, double circle, int rounds) {
  KeepingTransport transport;
  set_log_sink([](const char*) {});
  char tmpl[] = "/tmp/wz_bench_deflate_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  WorldOptions options;
  options.data_dir = dir;
  options.clock = [] { return 1000.0; };
  options.env = [](const char*) { return std::string(); };
  auto world_ptr = std::make_unique<test::TestWorld>(transport, options);
  test::TestWorld& world = *world_ptr;
  SeededRng rng(42);
  static const char* CLASSES[] = {"warrior", "mage", "ranger"};
  for (int i = 0; i < heroes; ++i) {
    Hero h;
    h.id = (int64_t(1) << 30) + int64_t(rng.range_int(0, 1 << 29));
    h.name = "Held" + std::to_string(i);
    h.cls = CLASSES[i % 3];
    h.level = 1 + i % 20;
    const double a = rng.range(0.0, 6.283185307179586);
    if (circle > 0) {
      const double r = circle / 2 * std::sqrt(rng.randf());
      h.pos = {50.0 + r * std::cos(a), -50.0 + r * std::sin(a)};
    } else {
      h.pos = {rng.range(-108.0, 108.0), rng.range(-108.0, 108.0)};
    }
    h.yaw = double(float(a));
    bench::wear_offers(h, {"weapon", "armor", "head", "feet"}, i % 4, 10);
    world._apply_stats(h, true);
    h.snaps.ack(0);
    world.players[h.id] = std::move(h);
  }
  std::vector<Round> out;
  for (int r = 1; r <= rounds; ++r) {
    int i = 0;
    for (auto& [id, p] : world.players) {
      // Walking straight at about walking pace; every fifth one stands.
      if (i++ % 5 == 0) continue;
      p.pos = {double(float(p.pos.x + 0.55 * std::sin(p.yaw))),
               double(float(p.pos.z + 0.55 * std::cos(p.yaw)))};
      if (std::abs(p.pos.x) > 110 || std::abs(p.pos.z) > 110) p.yaw = double(float(p.yaw + 3.0));
    }
    transport.round.clear();
    world._rebuild_grid();
    world.begin_snapshot_round();
    for (auto& [id, p] : world.players) world._send_snapshot(p, 1000.0);
    for (auto& [id, p] : world.players) p.snaps.ack(r);
    out.push_back(std::move(transport.round));
  }
  world_ptr.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  set_log_sink(nullptr);
  return out;
}

constexpr int ROUNDS = 30;
constexpr int WARM = 5;  // rounds before the measured ones: the first holds everything

// Compressing every message of a round, each receiver with its own history as the server
// keeps it (the compressor itself is shared).
void BM_CompressRound(benchmark::State& state, int heroes, double circle) {
  const auto rounds = record_rounds(heroes, circle, ROUNDS);
  const WsDeflateTerms terms = ws_negotiate_deflate("permessage-deflate");
  std::map<PeerId, WsDeflater> deflaters;
  for (const auto& [peer, list] : rounds[0]) deflaters.emplace(peer, WsDeflater(terms));
  std::string out;
  size_t r = 0, raw = 0, packed = 0, messages = 0;
  auto compress_round = [&](const Round& round, bool count) {
    for (const auto& [peer, list] : round) {
      WsDeflater& d = deflaters.at(peer);
      for (const std::string& m : list) {
        const std::string_view part = m;
        const bool ok = d.compress(&part, 1, m.size(), out);
        if (!count) continue;
        raw += m.size();
        packed += ok ? out.size() : m.size();
        ++messages;
      }
    }
  };
  for (int i = 0; i < WARM; ++i) compress_round(rounds[size_t(i)], false);
  for (auto _ : state) {
    compress_round(rounds[WARM + r], true);
    r = (r + 1) % (ROUNDS - WARM);
  }
  size_t held = 0;
  for (const auto& [peer, d] : deflaters) held += d.held();
  state.counters["bytes_per_message"] = messages ? double(raw) / double(messages) : 0.0;
  state.counters["compressed_share"] = raw ? double(packed) / double(raw) : 0.0;
  state.counters["us_per_message"] = benchmark::Counter(
      double(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::OneK::kIs1000);
  state.counters["history_bytes_per_hero"] = double(held) / double(deflaters.size());
}

// A client inflating one hero's compressed messages in order, with the window kept between
// messages as the extension has it (the decompressor of our client's WebSocket library).
void BM_InflateMessage(benchmark::State& state, int heroes, double circle) {
  const auto rounds = record_rounds(heroes, circle, ROUNDS);
  const PeerId peer = rounds[0].begin()->first;
  WsDeflater d(ws_negotiate_deflate("permessage-deflate"));
  std::vector<std::string> packed;
  for (const Round& round : rounds)
    for (const std::string& m : round.at(peer)) {
      std::string out;
      const std::string_view part = m;
      if (d.compress(&part, 1, m.size(), out))
        packed.push_back(out + std::string("\0\0\xff\xff", 4));
    }
  namespace zlib = boost::beast::zlib;
  std::vector<char> plain(1 << 20);
  size_t i = 0, bytes = 0;
  zlib::inflate_stream inflater;
  auto inflate_one = [&](const std::string& m) {
    zlib::z_params z;
    z.next_in = m.data();
    z.avail_in = m.size();
    z.next_out = plain.data();
    z.avail_out = plain.size();
    boost::beast::error_code ec;
    inflater.write(z, zlib::Flush::sync, ec);
    return !ec || ec == zlib::error::need_buffers;
  };
  inflater.reset(15);
  for (auto _ : state) {
    if (i == 0) {
      // From the start again: a fresh window and the first message.
      state.PauseTiming();
      inflater.reset(15);
      state.ResumeTiming();
    }
    if (!inflate_one(packed[i])) state.SkipWithError("unreadable");
    bytes += packed[i].size();
    i = (i + 1) % packed.size();
  }
  state.counters["compressed_bytes"] = double(bytes) / double(state.iterations());
}

BENCHMARK_CAPTURE(BM_CompressRound, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CompressRound, circle_200, 200, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InflateMessage, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InflateMessage, circle_200, 200, 70.0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
