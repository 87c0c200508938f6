#pragma once
// The hero file: what `_save` writes (every key of the file, no others) and how a stored file is
// taken over a fresh hero record on entry, with every default and conversion. A file of the
// wrong shape (keys of the wrong type, junk entries) loads with the defaults for what is broken.
#include "core/record.h"
#include "server/hero.h"

namespace wz {

// Takes the stored fields over `hero`, which holds the starting values with the class asked
// for; a stored class replaces it only when it is a known class. The quest index is migrated
// from the file's chain version and item ids are repaired. The position is taken as stored.
void load_hero_file(Hero& hero, const json& file);
// Items without an `id` get the hero's next id (bag, then stash, then equipment); ids and rune
// tiers become integers; `next_item` ends above every id the hero holds.
void repair_ids(Hero& hero);
// The file's contents.
json hero_file_record(const Hero& hero);

}  // namespace wz
