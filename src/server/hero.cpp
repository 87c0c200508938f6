#include "server/hero.h"

#include <algorithm>

namespace wz {

Look clean_look(const json& look) {
  Look out;
  if (!look.is_object()) return out;
  const json& cape = get_field(look, "cape");
  if (cape.is_number()) out.cape = int(std::clamp<int64_t>(to_int(cape, 0), 0, CAPE_MAX));
  const json& helm = get_field(look, "helm");
  if (helm.is_boolean())
    out.helm = helm.get<bool>();
  else if (helm.is_number())
    out.helm = to_int(helm, 1) != 0;
  return out;
}

json look_json(const Look& look) {
  return json{{"cape", look.cape}, {"helm", look.helm}};
}

double Hero::buff_until(const std::string& key) const {
  auto it = buffs.find(key);
  return it == buffs.end() ? 0.0 : it->second;
}

double Hero::cooldown_until(const std::string& skill) const {
  auto it = cds.find(skill);
  return it == cds.end() ? 0.0 : it->second;
}

}  // namespace wz
