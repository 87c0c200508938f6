#pragma once
// Snapshot rows built by the wire schema's columns, for the client's tests and benchmarks. A
// hero row ends after the glow kind, as an older server wrote it: callers append the look, gear
// and riding columns where they need them.
#include <cstdint>
#include <string>

#include "core/record.h"
#include "net/wire_schema.h"

namespace wz::client_test {

inline json hero_row(int64_t id, const std::string& name, double x, double z, int level = 3,
                     const std::string& cls = "warrior") {
  json row = json::array();
  row.get_ref<json::array_t&>().resize(HeroCol::cape);
  row[HeroCol::id] = id;
  row[HeroCol::name] = name;
  row[HeroCol::cls] = cls;
  row[HeroCol::x] = x;
  row[HeroCol::z] = z;
  row[HeroCol::yaw] = 0.0;
  row[HeroCol::hp] = 100;
  row[HeroCol::maxhp] = 120;
  row[HeroCol::level] = level;
  row[HeroCol::dead] = false;
  row[HeroCol::shield] = false;
  row[HeroCol::glow] = 0;
  row[HeroCol::glow_kind] = "";
  return row;
}

inline json mob_row(int64_t id, const std::string& type, double x, double z, int hp = 40) {
  json row = json::array();
  row.get_ref<json::array_t&>().resize(MobCol::COUNT);
  row[MobCol::id] = id;
  row[MobCol::type] = type;
  row[MobCol::x] = x;
  row[MobCol::z] = z;
  row[MobCol::yaw] = 0.0;
  row[MobCol::hp] = hp;
  row[MobCol::maxhp] = 45;
  row[MobCol::has_target] = false;
  row[MobCol::shielded] = false;
  return row;
}

}  // namespace wz::client_test
