// Encoding and decoding a snapshot-sized message: 40 hero rows and 40 monster rows in the
// snapshot's layout, plus the own state, two party rows, three ground items and spent spots.
#include <benchmark/benchmark.h>

#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "net/snapshot_merger.h"
#include "net/wire_schema.h"
#include "net/wire_writer.h"

namespace {

using namespace wz;

// Times the wire codec on one fixed snapshot, in both directions and through the delta merge, and
// a small move call there and back. Each benchmark that needs the snapshot builds it once as a
// JSON tree, outside the timed loop. The tree is either encoded as it is or walked row by row into
// a writer, and the bytes of that walk also feed the two decoding runs. Tree and walk are tied by
// column position, so a change to a row's layout has to be made in both.
constexpr int HEROES = 40;
constexpr int MONSTERS = 40;

json item(int id) {
  return {{"id", id},
          {"base", "sword"},
          {"rarity", 3},
          {"level", 12},
          {"atk", 31},
          {"name", "Klinge der Sternenglut"},
          {"sockets", 2},
          {"runes",
           json::array({{{"id", id + 100}, {"base", "rune"}, {"kind", "might"}, {"tier", 1}}})}};
}

json snapshot_json() {
  json p = json::array(), m = json::array();
  for (int i = 0; i < HEROES; ++i) {
    // write_rows reads these columns back by index, so their order and types must hold. Adding
    // 1000 keeps every name at eight characters, Held1000 to Held1039, so rows don't differ in
    // name length.
    p.push_back({1073741824 + i, "Held" + std::to_string(1000 + i), "warrior", 12.5 + i, -40.25 + i,
                 1.2, 180, 240, 14, false, i % 3 == 0, 3, "fire", i % 8, true,
                 json::array({"sword", "plate", "helm_iron", "boots_leather"}), false, false});
  }
  for (int i = 0; i < MONSTERS; ++i) {
    m.push_back({i + 1, "wolf", 30.5 + i, 22.75 - i, 0.7, 55, 80, i % 2 == 0, false});
  }
  json me = {
      {"hp", 180},
      {"maxhp", 240},
      {"mp", 90},
      {"maxmp", 120},
      {"level", 14},
      {"xp", 1234},
      {"xpn", 4000},
      {"cds", {0.0, 1.25, 0.0, 7.5, 0.0}},
      {"seq", 17},
      {"x", 12.5},
      {"z", -40.25},
      {"dead", false},
      {"mounted", false},
      {"flying", false},
      {"dragon", false},
      {"qi", 6},
      {"pot", 3},
      {"potcd", 0.0},
      {"quest", {{"title", "Wölfe am Waldrand"}, {"count", 4}, {"need", 10}, {"type", "wolf"}}},
      {"qready", false},
      {"party", json::array({json::array({"Kara", "mage", 100, 150, 13, false, 1073741830}),
                             json::array({"Björn", "ranger", 80, 160, 12, false, 1073741831})})},
      {"qgiver", "captain"}};
  json g = json::array();
  for (int i = 0; i < 3; ++i) g.push_back({i + 1, 14.0 + i, -38.0, item(i + 1)});
  return {{"p", p}, {"m", m}, {"me", me}, {"g", g}, {"gs", {3, 17, 22}}};
}

// How the server writes it: row by row, straight into the wire encoding.
void write_rows(WireWriter& w, const json& snap) {
  w.begin_call(CallId::s_snapshot);
  // The pair count goes out before the pairs, so SnapKey::COUNT has to match the five key and
  // value pairs written below.
  w.begin_map(SnapKey::COUNT);
  w.text(SnapKey::heroes);
  // The length announced is the constant, not the size of snap["p"], so this function fits only a
  // tree with exactly HEROES and MONSTERS rows, as snapshot_json makes it.
  w.begin_array(HEROES);
  for (const json& row : snap["p"]) {
    w.begin_array(HeroCol::COUNT);
    w.integer(row[0].get<int64_t>());
    w.text(row[1].get_ref<const std::string&>());
    w.text(row[2].get_ref<const std::string&>());
    w.real(row[3].get<double>());
    w.real(row[4].get<double>());
    w.real(row[5].get<double>());
    for (int k = 6; k <= 8; ++k) w.integer(row[k].get<int64_t>());
    w.boolean(row[9].get<bool>());
    w.boolean(row[10].get<bool>());
    w.integer(row[11].get<int64_t>());
    w.text(row[12].get_ref<const std::string&>());
    w.integer(row[13].get<int64_t>());
    w.boolean(row[14].get<bool>());
    w.begin_array(uint32_t(row[15].size()));
    for (const json& look : row[15]) w.text(look.get_ref<const std::string&>());
    // The last two columns are constants, not row[16] and row[17]. The tree holds false there too,
    // but another value in it would not reach these bytes.
    w.boolean(false);
    w.boolean(false);
  }
  w.text(SnapKey::monsters);
  w.begin_array(MONSTERS);
  for (const json& row : snap["m"]) {
    w.begin_array(MobCol::COUNT);
    w.integer(row[0].get<int64_t>());
    w.text(row[1].get_ref<const std::string&>());
    w.real(row[2].get<double>());
    w.real(row[3].get<double>());
    w.real(row[4].get<double>());
    w.integer(row[5].get<int64_t>());
    w.integer(row[6].get<int64_t>());
    w.boolean(row[7].get<bool>());
    w.boolean(row[8].get<bool>());
  }
  w.text(SnapKey::own);
  w.value(snap["me"]);
  w.text(SnapKey::ground);
  w.value(snap["g"]);
  w.text(SnapKey::gone_spots);
  w.value(snap["gs"]);
}

void BM_EncodeSnapshotRowByRow(benchmark::State& state) {
  json snap = snapshot_json();
  WireWriter w;
  for (auto _ : state) {
    // The writer is reused, so it must be emptied before each message. The last message stays in
    // it, which is why w.size() after the loop is the size of one.
    w.clear();
    write_rows(w, snap);
    benchmark::DoNotOptimize(w.bytes().data());
  }
  state.counters["bytes"] = double(w.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.size()));
}
BENCHMARK(BM_EncodeSnapshotRowByRow);

void BM_EncodeSnapshotFromJsonTree(benchmark::State& state) {
  json snap = snapshot_json();
  size_t n = 0;
  for (auto _ : state) {
    std::string b = encode_snapshot(snap);
    n = b.size();
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["bytes"] = double(n);
}
BENCHMARK(BM_EncodeSnapshotFromJsonTree);

void BM_DecodeSnapshotToJson(benchmark::State& state) {
  WireWriter w;
  write_rows(w, snapshot_json());
  std::string bytes = w.take();
  for (auto _ : state) {
    DecodedCall call;
    if (decode_call(bytes, call) != DecodeError::none) state.SkipWithError("refused");
    benchmark::DoNotOptimize(call.dictionary(0).size());
  }
  state.counters["bytes"] = double(bytes.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeSnapshotToJson);

void BM_CheckSnapshotWithoutJson(benchmark::State& state) {
  WireWriter w;
  write_rows(w, snapshot_json());
  std::string bytes = w.take();
  for (auto _ : state) {
    DecodedCall call;
    // The third argument is false here, and only call.id is read afterwards, never the dictionary
    // that the benchmark above asks for.
    if (decode_call(bytes, call, false) != DecodeError::none) state.SkipWithError("refused");
    benchmark::DoNotOptimize(call.id);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_CheckSnapshotWithoutJson);

// The client's side of the delta form: a state of 40 heroes and 40 monsters held, then a delta
// in which 32 heroes and 20 monsters moved (short rows) is merged into the complete snapshot.
void BM_MergeDelta(benchmark::State& state) {
  const json snap = snapshot_json();
  // Starts a delta call. The caller must then write exactly `keys` key and value pairs: three for
  // the full first state, two for the moved rows.
  auto head = [](WireWriter& w, int64_t number, int64_t base, uint32_t keys) {
    w.begin_call(CallId::s_delta);
    w.integer(number);
    w.integer(base);
    w.begin_map(keys);
  };
  WireWriter first;
  head(first, 1, 0, 3);
  first.text(DeltaKey::heroes);
  first.value(snap["p"]);
  first.text(DeltaKey::monsters);
  first.value(snap["m"]);
  first.text(DeltaKey::own);
  first.value(snap["me"]);
  WireWriter moved;
  head(moved, 2, 1, 2);
  moved.text(DeltaKey::heroes);
  moved.begin_array(32);
  for (int i = 0; i < 32; ++i) {
    const json& row = snap["p"][size_t(i)];
    moved.begin_array(HeroShortCol::COUNT);
    moved.integer(row[0].get<int64_t>());
    // Row 0 moves from x 12.5 to 13.0, a value a float holds exactly.
    moved.float32(float(row[3].get<double>() + 0.5));
    moved.float32(float(row[4].get<double>()));
    moved.float32(1.5f);
    moved.integer(row[6].get<int64_t>());
    for (int k = 0; k < 4; ++k) moved.boolean(false);
  }
  moved.text(DeltaKey::monsters);
  moved.begin_array(20);
  for (int i = 0; i < 20; ++i) {
    const json& row = snap["m"][size_t(i)];
    moved.begin_array(MobShortCol::COUNT);
    moved.integer(row[0].get<int64_t>());
    moved.real(row[2].get<double>() + 0.31);
    moved.real(row[3].get<double>());
    moved.real(0.4);
    moved.integer(50);
    moved.boolean(true);
    moved.boolean(false);
  }
  SnapshotMerger merger;
  std::string out;
  int64_t number = 0;
  // Merged before timing starts, because the delta names state 1 as its base and the merger has to
  // hold that state first.
  if (merger.merge(first.bytes(), out, number) != SnapshotMerger::Outcome::merged) {
    state.SkipWithError("the first state does not merge");
    return;
  }
  for (auto _ : state) {
    // Every pass merges the same bytes, number 2 on base 1. This works only while the merger still
    // accepts base 1 after it has already produced state 2; any other outcome ends the run with an
    // error.
    if (merger.merge(moved.bytes(), out, number) != SnapshotMerger::Outcome::merged) {
      state.SkipWithError("the delta does not merge");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["delta_bytes"] = double(moved.size());
  state.counters["complete_bytes"] = double(out.size());
}
BENCHMARK(BM_MergeDelta);

void BM_EncodeDecodeMove(benchmark::State& state) {
  int64_t seq = 0;
  for (auto _ : state) {
    // The sequence number rises each pass, so no two messages are equal. It is the third argument,
    // hence integer(2) below.
    std::string b = encode_call(CallId::c_move, {GroundPos{12.5f, -3.25f}, 1.57, ++seq});
    DecodedCall call;
    decode_call(b, call);
    benchmark::DoNotOptimize(call.integer(2));
  }
}
BENCHMARK(BM_EncodeDecodeMove);

}  // namespace

BENCHMARK_MAIN();
