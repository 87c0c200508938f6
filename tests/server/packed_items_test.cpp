// Records kept in their wire encoding come back as they went in: values, number kinds (a whole
// real stays a real, which JSON equality alone would not notice), texts and nesting.
#include <gtest/gtest.h>

#include "server/packed_items.h"

namespace wz {
namespace {

TEST(PackedItemsTest, ListsComeBackAsTheyWentIn) {
  const json gear = json::parse(R"({"id": 4, "base": "sword", "r": 2, "dmg": 12.0, "speed": 0.85,
      "name": "Schwert „Glut“", "bonus": {"str": 2}, "runes": [{"id": 5, "tier": 0}], "up": -1})");
  struct Case {
    json in;
    json out;
    int size;
  } cases[] = {
      {json::array({gear, json::object({{"id", 6}, {"base", "rune"}})}),
       json::array({gear, json::object({{"id", 6}, {"base", "rune"}})}), 2},
      {json::array(), json::array(), 0},
      {json::object({{"id", 1}}), json::array(), 0},  // not a list: kept as an empty one
      {json(), json::array(), 0},
  };
  for (const Case& c : cases) {
    PackedList list(c.in);
    EXPECT_EQ(list.size(), c.size) << c.in.dump();
    EXPECT_EQ(list.list().dump(), c.out.dump());
  }
  PackedList list(cases[0].in);
  list.assign(json::array());
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.list(), json::array());
  EXPECT_TRUE(unpack_record("\xc1").is_null());  // a byte that is no MessagePack value
}

}  // namespace
}  // namespace wz
