// The snapshot's delta form against the complete one: a world that changes in every way a
// snapshot can show (figures walking in and out of view, dying, loot appearing and vanishing,
// a party forming and breaking, gear and level changing) is sent to one receiver both ways
// each round, and what the client rebuilds from the deltas must be the complete snapshot, with
// messages lost on the way and acknowledgements late, missing or naming an unknown state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "net/call_decoder.h"
#include "net/snapshot_merger.h"
#include "net/wire_schema.h"
#include "net/wire_writer.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// Rows sorted by id: the order of rows carries no meaning.
json normalized(json snap) {
  for (const char* key : {"p", "m", "g"}) {
    auto& rows = snap[key];
    std::sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
      return a[0].get<int64_t>() < b[0].get<int64_t>();
    });
  }
  return snap;
}

json decode_snapshot(const std::string& bytes) {
  DecodedCall call;
  EXPECT_EQ(decode_call(bytes, call), DecodeError::none);
  EXPECT_EQ(call.id, CallId::s_snapshot);
  return call.id == CallId::s_snapshot ? call.dictionary(0) : json();
}

class SnapshotDeltaTest : public ::testing::Test {
 protected:
  WorldFixture f;

  // The receiver's message of the last tick's round.
  const test::Sent* last(PeerId peer, CallId call) {
    for (auto it = f.transport.sent.rbegin(); it != f.transport.sent.rend(); ++it)
      if (it->peer == peer && it->call == call) return &*it;
    return nullptr;
  }
  // The complete snapshot the receiver would get now (the world as it stands after the round).
  json complete_now(Hero& r) {
    SnapHistory kept = std::move(r.snaps);
    r.snaps = SnapHistory();
    f.transport.clear();
    f.world->_send_snapshot(r, f.clock);
    r.snaps = std::move(kept);
    const test::Sent* s = last(r.id, CallId::s_snapshot);
    return s ? s->data : json();
  }
};

TEST_F(SnapshotDeltaTest, TheClientRebuildsEveryCompleteSnapshotThroughLossesAndChanges) {
  Hero& r = f.enter(1, "Empfang", "mage");
  r.pos = {10.0, 10.0};
  std::vector<PeerId> walkers;
  const char* names[] = {"Anna", "Bodo", "Cora", "Dani", "Egon", "Fine"};
  for (int i = 0; i < 6; ++i) {
    Hero& h = f.enter(10 + i, names[i], i % 2 ? "ranger" : "warrior");
    h.pos = {10.0 + 5.0 * i, 20.0};
    walkers.push_back(h.id);
  }
  std::vector<int64_t> wolves;
  for (int i = 0; i < 5; ++i)
    wolves.push_back(f.world->_spawn_mob("wolf", {20.0 + 3 * i, 0.0}, 0.0).id);
  ASSERT_TRUE(test::deliver(*f.world, 1, CallId::c_snap_ack, {int64_t(0)}));

  SnapshotMerger client;
  int merged = 0, lost = 0, unusable = 0, smaller = 0;
  size_t delta_bytes = 0, complete_bytes = 0;
  int64_t last_ack = 0;
  for (int round = 1; round <= 200; ++round) {
    // Walkers move every round, some on float32 positions (as clients send them), some not;
    // one walks out of view and back.
    for (size_t i = 0; i < walkers.size(); ++i) {
      Hero* h = f.world->hero(walkers[i]);
      if (!h) continue;
      if (i == 0)
        h->pos = {10.0 + 90.0 * std::sin(round * 0.05), 20.0};
      else if (i % 2)
        h->pos = {double(float(10.0 + 5.0 * i + 0.37 * (round % 13))),
                  double(float(20.0 + 0.5 * i))};
      else if (round % 3)
        h->pos = {10.0 + 5.0 * i + std::sqrt(double(round)) * 0.1, 20.0};
      h->yaw = 0.01 * round * double(i);
    }
    if (round % 17 == 0) f.world->hero(walkers[2])->dead = !f.world->hero(walkers[2])->dead;
    if (round % 23 == 0) {
      Hero* h = f.world->hero(walkers[3]);
      h->look.cape = (h->look.cape + 1) % 4;  // a full row again
      h->level = std::min(20, h->level + 1);
    }
    if (round == 40) f.world->on_party(1, "invite", "Bodo");
    if (round == 41) f.world->on_party(11, "accept", "");
    if (round == 120) f.world->on_party(11, "leave", "");
    if (round % 29 == 0) f.world->_drop_item(r, json{{"id", round}, {"base", "potion"}}, r.pos);
    if (round % 31 == 0 && !f.world->ground_loot[r.name].empty())
      f.world->ground_loot[r.name].erase(f.world->ground_loot[r.name].begin());
    if (round % 11 == 0) {
      Monster* m = f.world->mob(wolves[size_t(round / 11) % wolves.size()]);
      m->dead = !m->dead;  // dies, or stands again
    }
    if (Monster* m = f.world->mob(wolves[0]))
      m->pos = {20.0 + std::cos(round * 0.3), std::sin(round * 0.3)};
    if (Monster* m = f.world->mob(wolves[1])) m->hp = std::max(1.0, m->hp - 0.7);
    if (round == 150) f.world->on_leave(walkers[5]);
    if (round == 160) f.enter(40, "Gero", "mage").pos = {12.0, 12.0};
    r.pos = {10.0 + 0.25 * (round % 8), 10.0};

    f.transport.clear();
    f.ticks(2);
    const test::Sent* d = last(1, CallId::s_delta);
    ASSERT_NE(d, nullptr) << round;
    ASSERT_EQ(last(1, CallId::s_snapshot), nullptr) << "a delta peer got a complete snapshot";
    const std::string delta = d->bytes;
    const json want = complete_now(r);
    delta_bytes += delta.size();
    complete_bytes += f.transport.sent.back().bytes.size();

    // Lost on the way: neither merged nor acknowledged. Every other time it was replaced while
    // it waited: the next round's message takes its place and number.
    f.transport.waiting.clear();
    if (round % 19 == 7) {
      ++lost;
      if (lost % 2) f.transport.waiting.insert(1);
      continue;
    }
    if (round == 90) client.reset();  // the client lost what it held
    std::string full;
    int64_t number = 0;
    const SnapshotMerger::Outcome o = client.merge(delta, full, number);
    if (o != SnapshotMerger::Outcome::merged) {
      // Only a state the client no longer holds; it starts again from nothing.
      ASSERT_EQ(o, SnapshotMerger::Outcome::no_base) << round;
      ++unusable;
      ASSERT_TRUE(test::deliver(*f.world, 1, CallId::c_snap_ack, {int64_t(0)}));
      continue;
    }
    ++merged;
    if (delta.size() < f.transport.sent.back().bytes.size()) ++smaller;
    ASSERT_EQ(normalized(decode_snapshot(full)), normalized(want)) << "round " << round;
    // Acknowledgements are late now and then (a base two back), and one names a state the
    // server never sent, which leaves it without a base: the next message holds everything.
    if (round % 5 == 0) continue;
    last_ack = round == 100 ? 999999 : number;
    ASSERT_TRUE(test::deliver(*f.world, 1, CallId::c_snap_ack, {last_ack}));
  }
  EXPECT_GT(merged, 170);
  EXPECT_GT(lost, 5);
  EXPECT_GE(unusable, 1);
  EXPECT_GT(smaller, merged * 3 / 4);
  EXPECT_LT(delta_bytes * 2, complete_bytes);
}

TEST_F(SnapshotDeltaTest, APeerThatNeverAsksGetsTheCompleteFormByteForByte) {
  Hero& r = f.enter(1, "Alt", "ranger");
  f.enter(2, "Nachbar").pos = r.pos + Vec2{3.0, 0.0};
  // Far enough not to notice anyone, and told not to wander: it stands still.
  f.world->_spawn_mob("wolf", r.pos + Vec2{0.0, 45.0}, 0.0).wander_at = 1e9;
  auto round = [&] {
    f.transport.clear();
    f.ticks(2);
    const test::Sent* s = last(1, CallId::s_snapshot);
    return s ? s->bytes : std::string();
  };
  round();
  const std::string quiet = round();  // nothing moves: the same bytes each round
  ASSERT_FALSE(quiet.empty());
  ASSERT_EQ(round(), quiet);
  // The neighbour takes the delta form; this peer's bytes stay what they were.
  ASSERT_TRUE(test::deliver(*f.world, 2, CallId::c_snap_ack, {int64_t(0)}));
  EXPECT_EQ(round(), quiet);
  EXPECT_EQ(last(1, CallId::s_delta), nullptr);
  EXPECT_NE(last(2, CallId::s_delta), nullptr);
  // The delta form's first message holds everything; with nothing changed the next is nearly
  // empty.
  const size_t first = last(2, CallId::s_delta)->bytes.size();
  ASSERT_TRUE(test::deliver(*f.world, 2, CallId::c_snap_ack, {int64_t(1)}));
  round();
  ASSERT_NE(last(2, CallId::s_delta), nullptr);
  EXPECT_LT(last(2, CallId::s_delta)->bytes.size() * 5, first);
}

TEST(SnapshotMergerTest, ReadsNothingItCannotTrust) {
  SnapshotMerger m;
  std::string out;
  int64_t n = 0;
  // Another call, a cut message, a base never held, a short row for a row never sent.
  WireWriter w;
  w.begin_call(CallId::s_delta);
  w.integer(3);
  w.integer(2);
  w.begin_map(0);
  EXPECT_EQ(m.merge(w.bytes(), out, n), SnapshotMerger::Outcome::no_base);
  EXPECT_EQ(m.merge(w.bytes().substr(0, 5), out, n), SnapshotMerger::Outcome::malformed);
  w.clear();
  w.begin_call(CallId::s_delta);
  w.integer(1);
  w.integer(0);
  w.begin_map(1);
  w.text(DeltaKey::heroes);
  w.begin_array(1);
  w.begin_array(HeroShortCol::COUNT);
  w.integer(7);
  for (int i = 1; i < int(HeroShortCol::COUNT); ++i) w.integer(0);
  EXPECT_EQ(m.merge(w.bytes(), out, n), SnapshotMerger::Outcome::malformed);
  EXPECT_EQ(m.states_held(), 0u);
  // An empty world from nothing is a complete, empty snapshot.
  w.clear();
  w.begin_call(CallId::s_delta);
  w.integer(1);
  w.integer(0);
  w.begin_map(0);
  ASSERT_EQ(m.merge(w.bytes(), out, n), SnapshotMerger::Outcome::merged);
  EXPECT_EQ(n, 1);
  const json s = decode_snapshot(out);
  EXPECT_EQ(s["p"], json::array());
  EXPECT_EQ(s["gs"], json::array());
  EXPECT_EQ(m.states_held(), 1u);
}

}  // namespace
}  // namespace wz
