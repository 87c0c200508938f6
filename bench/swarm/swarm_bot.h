#pragma once
// One simulated player of the swarm: a real client connection on the swarm's shared loop that
// joins with its own name, walks to a home region (through the gates, like a player), wanders
// there at walking pace with pauses, fights the nearest monster now and then, and chats rarely.
// Snapshots are read from their bytes (snapshot_scan.h), never built as JSON.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/rng.h"
#include "core/vec2.h"
#include "net/event_loop.h"
#include "net/net_client.h"

namespace wz::swarm {

struct SwarmOptions {
  bool circle = false;  // all bots within one view circle
  Vec2 circle_center{40.0, 40.0};
  double circle_radius = 30.0;  // wander radius; everyone sees everyone within 70
  double chat_every = 0.0;      // seconds between a bot's chat lines, 0 for none
  double fight_every = 1.5;     // seconds between skill uses when a monster is near
  bool complete = false;        // complete snapshots instead of the delta form
  bool plain = false;           // no per-message compression offered
  // Players 1 to 4 write every message they get to "<dump>-<player>" (a 4-byte little-endian
  // length before each), for measuring encodings offline; empty for none.
  std::string dump;
};

// What all bots add up, over every worker thread; the swarm reports it.
struct SwarmCounters {
  using N = std::atomic<uint64_t>;
  N joined{0}, failed{0}, refused{0}, dropped{0};
  // Joins tried again after the server said it was too busy (as a player tries again).
  N busy_retries{0};
  N snapshots{0}, snapshot_bytes{0}, bad_snapshots{0};
  N moves{0}, skills{0}, chats{0}, corrections{0};
  N heroes_seen{0};  // sum of hero rows over all snapshots
  // Time between one player's snapshots, in 1 ms steps up to a second (longer ones in the last).
  static constexpr size_t GAP_STEPS = 1000;
  std::array<N, GAP_STEPS> gaps{};
};

// The gaps counted so far, to take differences of.
std::array<uint64_t, SwarmCounters::GAP_STEPS> gap_counts(const SwarmCounters& c);
// The q-quantile in ms of the gaps counted between `before` and `after` (0 when none).
double gap_quantile(const std::array<uint64_t, SwarmCounters::GAP_STEPS>& before,
                    const std::array<uint64_t, SwarmCounters::GAP_STEPS>& after, double q);

class SwarmBot {
 public:
  enum class Phase { idle, connecting, joining, playing, gone };

  SwarmBot(EventLoop& loop, int index, const SwarmOptions& options, SwarmCounters& counters);
  void start(const std::string& url);
  // One movement step of dt seconds (the swarm calls it 15 times a second).
  void step(double now, double dt);
  void close();

  Phase phase() const { return phase_; }
  const std::string& name() const { return name_; }
  const std::string& last_error() const { return error_; }

 private:
  void on_snapshot(std::string_view bytes);
  void pick_waypoint();
  Vec2 goal() const;
  std::string_view index_class() const;

  NetClient net_;
  const SwarmOptions& opt_;
  SwarmCounters& count_;
  SeededRng rng_;
  std::string name_, secret_, error_;
  Phase phase_ = Phase::idle;
  int home_zone_ = 0;
  Vec2 pos_, waypoint_;
  int64_t seq_ = 0;
  bool dead_ = false;
  double pause_until_ = 0.0, next_skill_ = 0.0, next_chat_ = 0.0, next_gate_ = 0.0;
  double stuck_since_ = 0.0;
  // Told the server is too busy for the join: tried again a moment later (0: not told).
  bool busy_ = false;
  double retry_at_ = 0.0;
  Vec2 stuck_pos_;
  int64_t mob_id_ = 0;
  Vec2 mob_pos_;
  double mob_dist2_ = 0.0;
  bool left_on_purpose_ = false;
  std::chrono::steady_clock::time_point last_snapshot_{};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> dump_{nullptr, &std::fclose};
};

}  // namespace wz::swarm
