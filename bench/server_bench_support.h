#pragma once
// What the server benchmarks share: a transport that counts what the world sends, a world in a
// temporary data folder, and heroes dressed in the trader's offer pieces.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "server/server_world.h"
#include "server/test_world.h"
#include "server/world_transport.h"

namespace wz::bench {

// Snapshots are counted as the server's network takes them: as their pieces, never joined.
class CountingTransport : public WorldTransport {
 public:
  void send(PeerId, CallId, const SharedBytes& bytes) override {
    ++events;
    event_bytes += bytes->size();
  }
  void send_snapshot(PeerId, std::string bytes) override {
    ++snapshots;
    snapshot_bytes += bytes.size();
  }
  void send_snapshot_pieces(PeerId, PieceMessage snapshot) override {
    ++snapshots;
    snapshot_bytes += snapshot.size;
  }
  void disconnect(PeerId) override {}
  bool online() const override { return true; }
  size_t events = 0, event_bytes = 0;
  size_t snapshots = 0, snapshot_bytes = 0;
};

// A world on a clock the benchmark moves (`clock`), in a data folder removed with it, with its
// log lines silenced and the periodic save on its writer thread as the server runs. `options`
// gives the rest (camps, the calendar).
struct BenchWorld {
  CountingTransport transport;
  std::string dir;
  double clock = 1000.0;
  std::unique_ptr<test::TestWorld> world;

  explicit BenchWorld(WorldOptions options = {}) {
    set_log_sink([](const char*) {});
    char tmpl[] = "/tmp/wz_bench_world_XXXXXX";
    dir = mkdtemp(tmpl);
    options.data_dir = dir;
    options.clock = [this] { return clock; };
    options.env = [](const char*) { return std::string(); };
    options.save_thread = true;
    world = std::make_unique<test::TestWorld>(transport, options);
  }
  ~BenchWorld() {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    set_log_sink(nullptr);
  }
  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;
};

// One offer piece of the given rarity and level worn in each slot named.
inline void wear_offers(Hero& h, std::initializer_list<std::string_view> slots, int rarity,
                        int lvl) {
  for (std::string_view slot : slots) {
    GameData::Offer offer{"gear"};
    offer.slot = slot;
    offer.r = rarity;
    offer.lvl = lvl;
    h.equip[std::string(slot)] = Loot::shop_item(offer, h.cls, h.next_item++);
  }
}

}  // namespace wz::bench
