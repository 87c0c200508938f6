/*
 * Drives one simulated player as a small state machine. Callbacks of the connection move phase_
 * from connecting through joining to playing or gone, and step() acts on the state they leave
 * behind. on_snapshot() keeps the sequence number, death flag and nearest monster of the latest
 * readable snapshot; between snapshots the bot advances its own position and sends it with that
 * number, taking the server's position when the number changes. The counters are atomic and shared
 * between bots; the rest has no lock, so step() and the callbacks belong on the loop's thread.
 */
#include "swarm/swarm_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/auth.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "swarm/snapshot_scan.h"

namespace wz::swarm {

namespace {

constexpr double WALK = GameData::PLAYER_SPEED * 0.95;
// The refusal of a server with too many password checks under way: a player tries again.
constexpr std::string_view BUSY = "Der Server ist gerade sehr beschäftigt.";
// step() picks a line with the bounds 0 and 3 written out, so they have to change with the length
// of this list.
constexpr const char* CHAT_LINES[] = {"Hallo zusammen!", "Gute Jagd euch allen!",
                                      "Wer kommt mit in die Wildwiesen?",
                                      "Meine Tasche wird langsam voll."};

// A random point inside a region's square, away from its edges.
Vec2 random_in_zone(SeededRng& rng, int zone) {
  const GroundRect r = WorldLayout::region_rects()[size_t(zone)];
  // A region has to be more than 24 wide and deep, or the lower bound passes the upper one.
  const double m = 12.0;
  return {rng.range(r.min_x() + m, r.max_x() - m), rng.range(r.min_z() + m, r.max_z() - m)};
}

}  // namespace

// options and counters are kept by reference and must outlive the bot; the handlers below capture
// this, so the bot must stay at one address. The seed depends on the index alone, which gives a
// bot the same random sequence in every run.
SwarmBot::SwarmBot(EventLoop& loop, int index, const SwarmOptions& options, SwarmCounters& counters)
    : net_(loop), opt_(options), count_(counters), rng_(uint32_t(0x5eed + index * 7919)) {
  char name[17];
  std::snprintf(name, sizeof name, "Swarm%05d", index);
  name_ = name;
  // Fresh accounts in a fresh data folder: any secret will do, but none is shared.
  secret_ = Auth::random_hex(8);
  home_zone_ = options.circle ? 0 : index % 4;
  net_.set_delta_snapshots(!options.complete);
  net_.set_compression(!options.plain);
  net_.connected_ok.connect([this] {
    phase_ = Phase::joining;
    net_.c_join(name_, index_class(), "", secret_);
  });
  net_.connection_failed.connect([this] {
    phase_ = Phase::gone;
    error_ = net_.last_error();
    ++count_.failed;
  });
  net_.disconnected.connect([this] {
    // After close() the phase may already be gone; when this fires from inside net_.close() it is
    // not yet, and left_on_purpose_ keeps that case out of the dropped count.
    if (phase_ == Phase::gone) return;
    phase_ = Phase::gone;
    error_ = net_.last_error();
    if (!left_on_purpose_) ++count_.dropped;
  });
  net_.welcomed.connect([this](int64_t, const json& data) {
    phase_ = Phase::playing;
    pos_ = {get_real(data, "x"), get_real(data, "z")};
    ++count_.joined;
    pick_waypoint();
  });
  net_.event_received.connect([this](const json& ev) {
    if (phase_ == Phase::joining && get_text(ev, "t") == "error") {
      error_ = get_text(ev, "text");
      if (error_.starts_with(BUSY))
        busy_ = true;
      else
        ++count_.refused;
    }
  });
  net_.snapshot_bytes.connect([this](std::string_view bytes) { on_snapshot(bytes); });
  if (!options.dump.empty() && index <= 4) {
    dump_.reset(std::fopen((options.dump + "-" + std::to_string(index)).c_str(), "wb"));
    if (dump_)
      net_.message_bytes.connect([this](std::string_view bytes) {
        const uint32_t n = uint32_t(bytes.size());
        const unsigned char len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                                      uint8_t(n >> 24)};
        std::fwrite(len, 1, 4, dump_.get());
        std::fwrite(bytes.data(), 1, bytes.size(), dump_.get());
      });
  }
}

// Taken from the hash of the name, so a join tried again asks for the same class as the first.
std::string_view SwarmBot::index_class() const {
  static constexpr std::string_view CLASSES[] = {"warrior", "mage", "ranger"};
  return CLASSES[std::hash<std::string>{}(name_) % 3];
}

void SwarmBot::start(const std::string& url) {
  phase_ = Phase::connecting;
  NetResult r = net_.connect_to(url);
  if (!r.ok()) {
    phase_ = Phase::gone;
    error_ = r.text;
    ++count_.failed;
  }
}

void SwarmBot::close() {
  left_on_purpose_ = true;
  net_.close();
  phase_ = Phase::gone;
}

std::array<uint64_t, SwarmCounters::GAP_STEPS> gap_counts(const SwarmCounters& c) {
  std::array<uint64_t, SwarmCounters::GAP_STEPS> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = c.gaps[i].load(std::memory_order_relaxed);
  return out;
}

// Bucket i stands for gaps of i to i + 1 ms, and the upper edge is returned. With three gaps in
// bucket 66 and one in bucket 80, q 0.5 gives rank 2 and 67 ms, q 0.99 gives rank 4 and 81 ms.
double gap_quantile(const std::array<uint64_t, SwarmCounters::GAP_STEPS>& before,
                    const std::array<uint64_t, SwarmCounters::GAP_STEPS>& after, double q) {
  uint64_t total = 0;
  for (size_t i = 0; i < after.size(); ++i) total += after[i] - before[i];
  if (total == 0) return 0.0;
  const uint64_t rank = std::max<uint64_t>(1, uint64_t(std::ceil(q * double(total))));
  uint64_t seen = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    seen += after[i] - before[i];
    if (seen >= rank) return double(i + 1);
  }
  return double(after.size());
}

void SwarmBot::on_snapshot(std::string_view bytes) {
  SnapshotView v;
  const auto now = std::chrono::steady_clock::now();
  if (last_snapshot_.time_since_epoch().count() != 0) {
    const double ms = std::chrono::duration<double, std::milli>(now - last_snapshot_).count();
    const size_t step = std::min(SwarmCounters::GAP_STEPS - 1, size_t(std::max(0.0, ms)));
    count_.gaps[step].fetch_add(1, std::memory_order_relaxed);
  }
  last_snapshot_ = now;
  ++count_.snapshots;
  count_.snapshot_bytes += bytes.size();
  if (!scan_snapshot(bytes, pos_.x, pos_.z, v)) {
    ++count_.bad_snapshots;
    return;
  }
  count_.heroes_seen += uint64_t(v.heroes);
  dead_ = v.dead;
  // seq_ 0 means no snapshot has placed the bot yet, so the first placement is no correction.
  // While the number stays the same, pos_ keeps the steps walked since.
  if (v.seq != seq_) {
    // The server placed the hero (first snapshot, a gate, a shortened step): follow it.
    if (seq_ != 0) ++count_.corrections;
    seq_ = v.seq;
    pos_ = {v.x, v.z};
  }
  mob_id_ = v.mob_id;
  mob_pos_ = {v.mob_x, v.mob_z};
  mob_dist2_ = v.mob_dist2;
}

Vec2 SwarmBot::goal() const {
  const int zone = WorldLayout::zone_of(pos_);
  if (zone != home_zone_) {
    const Vec2 gate = WorldLayout::route_gate(zone, home_zone_);
    if (!WorldLayout::is_no_gate(gate)) return gate;
  }
  return waypoint_;
}

void SwarmBot::pick_waypoint() {
  if (opt_.circle) {
    const double a = rng_.range(0.0, 2.0 * M_PI);
    // The square root spreads the points evenly over the disc: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the area.
    const double r = opt_.circle_radius * std::sqrt(rng_.randf());
    waypoint_ = opt_.circle_center + Vec2{std::sin(a), std::cos(a)} * r;
  } else {
    waypoint_ = random_in_zone(rng_, home_zone_);
  }
}

void SwarmBot::step(double now, double dt) {
  if (phase_ == Phase::joining && busy_) {
    // The random wait keeps bots turned away together from all coming back at once.
    if (retry_at_ == 0.0) retry_at_ = now + rng_.range(1.0, 3.0);
    if (now < retry_at_) return;
    busy_ = false;
    retry_at_ = 0.0;
    ++count_.busy_retries;
    net_.c_join(name_, index_class(), "", secret_);
    return;
  }
  if (phase_ != Phase::playing || seq_ == 0) return;
  if (dead_) {
    // next_skill_ also times the respawn request: one every 3 s until a snapshot reports the hero
    // alive.
    if (now >= next_skill_) {
      net_.c_respawn();
      next_skill_ = now + 3.0;
    }
    return;
  }
  if (opt_.chat_every > 0.0) {
    if (next_chat_ == 0.0) next_chat_ = now + rng_.range(0.0, opt_.chat_every);
    if (now >= next_chat_) {
      net_.c_chat(CHAT_LINES[rng_.range_int(0, 3)]);
      ++count_.chats;
      next_chat_ = now + opt_.chat_every * rng_.range(0.7, 1.3);
    }
  }
  // A monster close by: turn to it and use the first skill now and then.
  if (opt_.fight_every > 0.0 && mob_id_ != 0 && mob_dist2_ < 12.0 * 12.0 && now >= next_skill_) {
    net_.c_move(GroundPos(pos_), yaw_to(pos_, mob_pos_), seq_);
    net_.c_skill(0, mob_id_);
    ++count_.skills;
    next_skill_ = now + opt_.fight_every * rng_.range(0.8, 1.2);
    return;
  }
  if (now < pause_until_) return;
  const Vec2 target = goal();
  const Vec2 d = target - pos_;
  const double len = d.length();
  const bool at_gate = target != waypoint_;
  if (len < (at_gate ? 2.5 : 1.0)) {
    if (at_gate) {
      if (now >= next_gate_) {
        net_.c_interact();
        next_gate_ = now + 2.0;
      }
      // Stays at the gate until a snapshot places the bot in another region, which changes goal().
      return;
    }
    // Arrived: stand a while, as players do, then go on.
    pause_until_ = now + rng_.range(0.5, 6.0);
    pick_waypoint();
    return;
  }
  const double step = std::min(WALK * dt, len);
  Vec2 dir = d / len;
  // Stuck at an obstacle for two seconds: go somewhere else.
  if (pos_.distance_to(stuck_pos_) > 1.5) {
    stuck_pos_ = pos_;
    stuck_since_ = now;
  } else if (now - stuck_since_ > 2.0) {
    stuck_since_ = now;
    if (!at_gate) pick_waypoint();
    // Up to 1.5 radians either way, just under a right angle, so the turned step still leads
    // forward; it lasts for this one step.
    const double a = rng_.range(-1.5, 1.5);
    dir =
        Vec2{dir.x * std::cos(a) - dir.z * std::sin(a), dir.x * std::sin(a) + dir.z * std::cos(a)};
  }
  const Vec2 next = WorldLayout::resolve(pos_ + dir * step, GameData::PLAYER_RADIUS);
  const double yaw = std::atan2(dir.x, dir.z);
  pos_ = next;
  if (net_.c_move(GroundPos(next), yaw, seq_)) ++count_.moves;
}

}  // namespace wz::swarm
