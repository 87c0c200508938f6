// The numbered gathering spots, and the fingerprints that pin the obstacle list and the spots:
// server and client build both on their own and must agree entry for entry, in every build.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/world_layout.h"

namespace {

namespace WL = wz::WorldLayout;
namespace GD = wz::GameData;
using wz::Vec2;

// FNV-1a, 64 bits, over one text line per entry with every real rounded to 1e-6, so that the
// last bits of a real (which may differ between optimisation levels) do not count, but every
// real difference in placement does.
struct Fingerprint {
  uint64_t hash = 1469598103934665603ull;
  size_t count = 0;

  void add(const std::string& line) {
    for (unsigned char c : line) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    ++count;
  }
  static long long micro(double v) { return std::llround(v * 1e6); }
};

Fingerprint props_fingerprint(const std::vector<WL::Prop>& list) {
  Fingerprint f;
  char buf[256];
  for (const WL::Prop& p : list) {
    std::snprintf(buf, sizeof buf, "%.*s|%.*s|%lld|%lld|%lld|%lld|%lld",
                  int(WL::kind_name(p.kind).size()), WL::kind_name(p.kind).data(),
                  int(p.model.size()), p.model.data(), Fingerprint::micro(p.pos.x),
                  Fingerprint::micro(p.pos.z), Fingerprint::micro(p.r), Fingerprint::micro(p.rot),
                  Fingerprint::micro(p.scale));
    f.add(buf);
  }
  return f;
}

Fingerprint spots_fingerprint(const std::vector<WL::GatherSpot>& spots) {
  Fingerprint f;
  char buf[128];
  for (const WL::GatherSpot& s : spots) {
    std::snprintf(buf, sizeof buf, "%d|%.*s|%lld|%lld", s.id, int(s.kind.size()), s.kind.data(),
                  Fingerprint::micro(s.pos.x), Fingerprint::micro(s.pos.z));
    f.add(buf);
  }
  return f;
}

// A change here moves trees, rocks and gathering spots in every world: only with intent, and
// then server and client must ship together.
TEST(WorldLayoutFingerprint, ObstaclesAndGatheringSpotsArePinned) {
  const Fingerprint props = props_fingerprint(WL::props());
  EXPECT_EQ(props.count, 1170u);
  EXPECT_EQ(props.hash, 12068447831831736211ull) << std::hex << props.hash;
  const Fingerprint spots = spots_fingerprint(WL::gather_spots());
  EXPECT_EQ(spots.count, 84u);
  EXPECT_EQ(spots.hash, 13954200053447777078ull) << std::hex << spots.hash;
  // A second, independent build in the same process agrees with the cached one.
  EXPECT_EQ(props_fingerprint(WL::build_props()).hash, props.hash);
  EXPECT_EQ(spots_fingerprint(WL::build_gather_spots(WL::build_props())).hash, spots.hash);
}

// The rounding leaves no entry near a rounding edge that an optimiser could tip over.
TEST(WorldLayoutFingerprint, NoValueSitsOnARoundingEdge) {
  auto safe = [](double v) {
    const double frac = std::fabs(v * 1e6 - std::floor(v * 1e6) - 0.5);
    return frac > 1e-6;  // far wider than the last bit of v * 1e6 (below 1e-7)
  };
  for (const WL::Prop& p : WL::props())
    EXPECT_TRUE(safe(p.pos.x) && safe(p.pos.z) && safe(p.r) && safe(p.rot) && safe(p.scale));
  for (const WL::GatherSpot& s : WL::gather_spots()) EXPECT_TRUE(safe(s.pos.x) && safe(s.pos.z));
}

TEST(WorldLayoutGather, NumberedSpotsPerZoneAndKind) {
  const auto& spots = WL::gather_spots();
  ASSERT_LE(spots.size(), 84u);
  ASSERT_EQ(spots.size(), 84u);  // every region has room for all of its spots
  const std::array<std::string_view, 3>* kinds[4] = {&GD::GATHER_BASE_KINDS, &GD::GATHER_HIGH_KIND,
                                                     &GD::GATHER_FROST_KIND, &GD::GATHER_DUSK_KIND};
  const double half_width[4] = {102, 77, 77, 77};
  // In list order: zone by zone, herb then ore then wood, 9 / 6 / 6 each.
  size_t i = 0;
  for (int zone = 0; zone < 4; ++zone)
    for (size_t k = 0; k < 3; ++k)
      for (int n = 0; n < GD::GATHER_SPOTS_PER_ZONE[k]; ++n, ++i) {
        const WL::GatherSpot& s = spots[i];
        SCOPED_TRACE(testing::Message() << "spot " << i << " " << s.kind);
        EXPECT_EQ(s.id, int(i));
        EXPECT_EQ(s.kind, (*kinds[zone])[k]);
        EXPECT_EQ(WL::zone_of(s.pos), zone);
        const Vec2 c = GD::REGIONS[size_t(zone)].center;
        EXPECT_LE(std::fabs(s.pos.x - c.x), half_width[zone]);
        EXPECT_LE(std::fabs(s.pos.z - c.z), half_width[zone]);
        if (k == 1) {
          EXPECT_GE(s.pos.distance_to(c), 0.6 * half_width[zone]);
        }
      }
}

// Every spot names a material whose look is its base kind and whose level grows with the region.
TEST(WorldLayoutGather, SpotKindsAreMaterials) {
  for (const WL::GatherSpot& s : WL::gather_spots()) {
    SCOPED_TRACE(s.kind);
    const GD::Material* m = nullptr;
    for (const GD::Material& x : GD::MATERIALS)
      if (x.key == s.kind) m = &x;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->skill, WL::zone_of(s.pos) + 1);
  }
  for (size_t k = 0; k < 3; ++k)
    for (const auto* table : {&GD::GATHER_HIGH_KIND, &GD::GATHER_FROST_KIND, &GD::GATHER_DUSK_KIND})
      for (const GD::Material& x : GD::MATERIALS)
        if (x.key == (*table)[k]) {
          EXPECT_EQ(x.base, GD::GATHER_BASE_KINDS[k]);
        }
}

TEST(WorldLayoutGather, SpotsAreGoodGatheringPlaces) {
  const auto& spots = WL::gather_spots();
  const Vec2 entrances[] = {GD::DUNGEON_PORTAL, GD::PASS_GATE,       GD::HIGH_GATE,
                            GD::CAVE_PORTAL,    GD::EMBER_PORTAL,    GD::REIF_PORTAL,
                            GD::FROST_GATE,     GD::FROST_GATE_HIGH, GD::DUSK_GATE_FROST,
                            GD::DUSK_GATE,      GD::VEIL_PORTAL};
  for (size_t i = 0; i < spots.size(); ++i) {
    const Vec2 p = spots[i].pos;
    SCOPED_TRACE(testing::Message() << "spot " << i << " at " << p.x << ", " << p.z);
    EXPECT_TRUE(WL::free_spot(p, WL::props(), 1.6));
    for (Vec2 e : entrances) EXPECT_GE(p.distance_to(e), 8.0);
    for (const GD::Camp& c : GD::CAMPS) EXPECT_GE(p.distance_to(c.center), c.radius + 5.0);
    for (size_t j = 0; j < i; ++j) EXPECT_GE(p.distance_to(spots[j].pos), 10.0);
    EXPECT_GE(p.distance_to(GD::ARENA_CENTER), 19.0);
    EXPECT_GE(p.distance_to(GD::HIGH_ENTRY), 12.0);
    EXPECT_GE(p.distance_to(GD::OUTPOST_CENTER), 16.0);
    EXPECT_GE(p.distance_to(GD::FROST_CAMP), 16.0);
    EXPECT_GE(p.distance_to(GD::FROST_ENTRY), 12.0);
    EXPECT_GE(p.distance_to(GD::DUSK_ENTRY), 12.0);
    EXPECT_GE(p.distance_to(GD::DUSK_CAMP), 16.0);
    const int zone = WL::zone_of(p);
    if (zone != 0) {
      EXPECT_GE(std::fabs(p.x - GD::REGIONS[size_t(zone)].center.x), 4.0);
    }
    // A hero can stand at it: nothing solid there.
    EXPECT_EQ(WL::resolve(p, GD::PLAYER_RADIUS), p);
  }
  EXPECT_EQ(&WL::gather_spots(), &spots);
}

}  // namespace
