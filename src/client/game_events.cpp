// The events that change what the game view keeps between snapshots: the own inventory copy
// (equipment for the upgrade marks, the horse for the mount button), the zone, the dungeon slot
// the hero is in with its mood and chest, the skill bar after the trainer, the own look and the
// sleep of the song. Refusals of the server are shown as notices. The game view is one
// subscriber of the event bus among others: what the other events show (effects, numbers,
// panels, sounds) is the other components' part.
#include <cstdio>

#include "client/avatar.h"
#include "client/game.h"
#include "client/loot_marker_gather.h"
#include "client/rules_color.h"
#include "client/world/dungeon_builder.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr Color ZONE_COLOR{0.8f, 0.88f, 1.0f};
constexpr Color CHEST_COLOR{1.0f, 0.85f, 0.3f};
constexpr Color SKILL_COLOR{1.0f, 0.85f, 0.3f};
constexpr Color SLEEP_COLOR{0.7f, 0.5f, 1.0f};

}  // namespace

void Game::toast(const std::string& text, const Color& color) const {
  if (hud_) hud_->toast(text, color);
}

void Game::on_event(const json& e) {
  // The login screens hear the hero list and refusals before a hero plays; the game's own
  // components only while one does.
  if (e.is_object()) events_.dispatch(e, playing);
}

void Game::subscribe(EventBus& bus) {
  using E = EventType;
  namespace k = EventKey;
  bus.on<E::error>([this](auto e) { toast(e.text(k::text), ERROR_COLOR); });
  bus.on<E::inv>([this](auto e) { on_inv(e); });
  bus.on<E::zone>([this](auto e) { set_zone(int(e.integer(k::zone)), true); });
  bus.on<E::dungeon>([this](auto e) { set_dungeon(int(e.integer(k::slot, -1))); });
  bus.on<E::chest>([this](auto e) {
    set_chest(int(e.integer(k::slot, -1)), e.boolean(k::open), e.integer(k::gold));
  });
  bus.on<E::skills>([this](auto e) { on_skills(e.map(k::swaps), false, ""); });
  // A new skill comes without swaps: the class bar without any.
  bus.on<E::learned>([this](auto e) { on_skills(json(), true, e.text(k::skill)); });
  bus.on<E::look>([this](auto e) {
    if (me) me->set_look(int(e.integer(k::cape)), e.boolean(k::helm, true));
  });
  bus.on<E::song>([this](auto e) { on_song(e); });
  bus.on<E::shrine>([this](auto e) { on_shrine(e); });
  bus.on<E::gather>([this](auto e) { on_gather(e); });
}

void Game::on_shrine(const EventOf<EventType::shrine>& e) {
  std::vector<int> lit;
  for (const json& s : e.list(EventKey::lit)) lit.push_back(int(to_int(s, -1)));
  const bool done = e.boolean(EventKey::done);
  shrine_dark_at_ = done ? clock_ + SHRINE_DARK_AFTER : 0.0;
  if (shrine_lights_) shrine_lights_(lit, done);
}

void Game::on_gather(const EventOf<EventType::gather>& e) {
  // Used up at once; the next snapshot's list of spent spots agrees.
  const int64_t spot = e.integer(EventKey::spot, -1);
  if (spot >= 0 && spot < int64_t(spots.size())) spots[size_t(spot)]->set_ready(false);
}

void Game::on_inv(const EventOf<EventType::inv>& e) {
  inventory = e.record();
  mount_shown = e.boolean(EventKey::mount);
  if (hud_) hud_->set_mount_button(mount_shown);
}

void Game::on_skills(const json& swaps, bool learned, const std::string& skill) {
  my_swaps = swaps.is_object() ? swaps : json::object();
  skill_bar = GameData::skill_bar(my_cls, my_sec, my_swaps);
  if (hud_) hud_->set_skills(skill_bar);
  if (!learned) {
    toast("Fähigkeiten neu belegt.", SKILL_COLOR);
  } else {
    const GameData::Skill* s = GameData::find_skill(skill);
    toast("Neue Fähigkeit: " + std::string(s ? s->name : skill), SKILL_COLOR);
  }
}

void Game::on_song(const EventOf<EventType::song>& e) {
  if (e.text(EventKey::state) != SongState::sleep) return;
  bool mine = false;
  for (const json& p : e.list(EventKey::pids)) mine = mine || to_int(p) == my_id;
  if (mine) {
    asleep_until = clock_ + e.real(EventKey::dur, 3.0);
    toast("Du bist eingeschlafen …", SLEEP_COLOR);
  }
}

void Game::set_zone(int z, bool announce) {
  zone = z;
  if (zone_mood_) zone_mood_(z);
  if (announce) {
    play_sound("portal", nullptr, 0.0f);
    toast(std::string(WorldLayout::region_name(z)), ZONE_COLOR);
  }
  target_id = 0;
  choose_music();
}

void Game::set_dungeon(int slot) {
  const int left = dungeon_slot;
  const bool left_home = left >= 0 && GameData::dungeon_def(left).home;
  clear_dungeon();
  dungeon_slot = slot;
  if (slot >= 0) {
    // The interior of the instance stands under this node at the slot's origin.
    dungeon = DungeonBuilder::build(*root_, slot);
    const GameData::Dungeon& def = GameData::dungeon_def(slot);
    // The decoration shows the cards owned when entering.
    if (def.home) DungeonBuilder::home_decor(*dungeon, get_field(inventory, "cards"), font_);
    const Color tint = rules_color(def.tint);
    toast(std::string(def.name), tint.lightened(0.2f));
  }
  if (dungeon_mood_) dungeon_mood_(slot >= 0);
  cam_yaw = slot >= 0 || left_home ? PI : 0.0f;
  play_sound("portal", nullptr, 0.0f);
  if (slot >= 0) {
    choose_music();
  } else {
    const int back = left >= 0 ? WorldLayout::zone_of(GameData::dungeon_def(left).portal)
                               : WorldLayout::zone_of(me_pos);
    set_zone(back, false);
  }
  target_id = 0;
}

void Game::set_chest(int slot, bool open, int64_t gold) {
  if (!dungeon || slot != dungeon_slot) return;
  if (chest) dungeon->remove_child(chest);
  chest = DungeonBuilder::place_chest(*dungeon, slot, open);
  chest_open = open;
  if (gold > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "Truhe geleert: +%lld Gold und Material", (long long)gold);
    toast(text, CHEST_COLOR);
    play_sound("loot", nullptr, 0.0f);
  } else if (!open) {
    toast("Eine Truhe ist erschienen!", CHEST_COLOR);
  }
}

}  // namespace wz
