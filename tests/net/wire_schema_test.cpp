// The wire schema's own tables: every event type found by its name, the row kinds' columns.
#include <gtest/gtest.h>

#include "net/wire_schema.h"

namespace wz {
namespace {

TEST(WireSchemaTest, EveryTypeFoundByItsName) {
  for (const EventDef& def : event_table()) {
    ASSERT_TRUE(event_type(def.name).has_value()) << def.name;
    EXPECT_EQ(*event_type(def.name), def.type);
    EXPECT_EQ(event_name(def.type), def.name);
  }
  EXPECT_EQ(event_table().size(), 41u);
  EXPECT_FALSE(event_type("").has_value());
  EXPECT_FALSE(event_type("Cast").has_value());
}

TEST(WireSchemaTest, RowKindsNameEveryColumn) {
  ASSERT_EQ(row_kinds().size(), 4u);
  EXPECT_EQ(row_kinds()[0].columns.size(), size_t(HeroCol::COUNT));
  EXPECT_EQ(row_kinds()[0].columns[HeroCol::hp], "hp");
  EXPECT_EQ(row_kinds()[1].columns[MobCol::has_target], "has_target");
  EXPECT_EQ(row_kinds()[2].columns[PartyCol::id], "id");
  EXPECT_EQ(row_kinds()[3].columns[GroundCol::item], "item");
  EXPECT_EQ(own_keys().size(), size_t(OwnKey::COUNT));
}

}  // namespace
}  // namespace wz
