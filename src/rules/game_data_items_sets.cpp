// Item tables of the collection bonuses: gear sets, the rune bond, cards and card collections.
#include "rules/game_data_items.h"

namespace wz::GameData {

// Each set has three steps in ascending order, at 2, 4 and 6, with a triple of bonus values per
// step. The third string is the dungeon kind that set_for_dungeon compares. It equals the key in
// all five rows, but the two are looked up separately and could differ.
const std::array<GearSet, 5> GEAR_SETS = {{
    {"crypt",
     "Gruftwacht",
     "crypt",
     1,
     {0.72, 0.95, 0.62},
     {{{2, {0, 20, 0}}, {4, {2, 0, 0}}, {6, {0, 30, 20}}}}},
    {"cave",
     "Knochenwacht",
     "cave",
     1,
     {0.92, 0.82, 0.5},
     {{{2, {0, 0, 20}}, {4, {0, 30, 0}}, {6, {3, 0, 0}}}}},
    {"ember",
     "Glutwacht",
     "ember",
     2,
     {1.0, 0.58, 0.25},
     {{{2, {0, 40, 0}}, {4, {4, 0, 0}}, {6, {3, 60, 0}}}}},
    {"reif",
     "Reifwacht",
     "reif",
     2,
     {0.62, 0.86, 1.0},
     {{{2, {0, 0, 40}}, {4, {0, 70, 0}}, {6, {6, 0, 0}}}}},
    {"veil",
     "Schleierwacht",
     "veil",
     3,
     {0.78, 0.62, 1.0},
     {{{2, {0, 80, 0}}, {4, {6, 0, 0}}, {6, {4, 0, 80}}}}},
}};

// Returns the row position in GEAR_SETS, or -1 for an unknown key. As it depends on row order,
// reordering the table changes the number a key maps to.
int gear_set_index(std::string_view key) {
  for (size_t i = 0; i < GEAR_SETS.size(); ++i)
    if (same_key(GEAR_SETS[i].key, key)) return int(i);
  return -1;
}

// Turns the index from gear_set_index into a pointer to the static row, and its -1 into nullptr.
// The row is not owned by the caller.
const GearSet* gear_set(std::string_view key) {
  int i = gear_set_index(key);
  return i < 0 ? nullptr : &GEAR_SETS[size_t(i)];
}

// Maps a dungeon kind to the key of its set, which can then be passed to gear_set. A kind without
// a set, such as "home", gives an empty view.
std::string_view set_for_dungeon(std::string_view kind) {
  // Without this early exit an empty kind would match a set whose dungeon field is empty.
  if (kind.empty()) return {};
  for (const GearSet& set : GEAR_SETS)
    if (set.dungeon == kind) return set.key;
  // A default string_view has a null data pointer, so test it with empty() and do not hand data()
  // to code that expects a C string.
  return {};
}

// Each entry raises just one of the three values: the first by 6, the second by 60, the third by
// 50. The position in the array therefore decides which value is raised.
const std::array<StatBonus, 3> RUNE_BOND = {{{6, 0, 0}, {0, 60, 0}, {0, 0, 50}}};

// The keys are those of the monster table. The ice crystal is the one monster there without a
// card. Long texts are split into adjacent literals that the compiler joins without a separator,
// so the blank at the end of a piece is what keeps two words apart.
const std::array<Card, 19> CARDS = {{
    {"wolf",
     {0, 8, 0},
     "Ein schlauer Räuber der Wildwiesen, der im Rudel jagt. Wer ihm den Rücken zukehrt, "
     "verliert mehr als seinen Proviant."},
    {"boar",
     {0, 12, 0},
     "Stur, schwer und schnell gereizt. Seine Hauer pflügen die Wiesen um Lindquell jedes "
     "Frühjahr neu."},
    {"kobold",
     {0, 0, 10},
     "Die Knochen der im Moor Versunkenen finden keine Ruhe. Nachts klappern sie zwischen den "
     "Binsen."},
    {"troll",
     {3, 0, 0},
     "Der Herr der Knochenhöhle sammelt, was andere zurücklassen, am liebsten die Helden "
     "selbst."},
    {"ashwolf",
     {1, 6, 0},
     "Sein Fell ist grau vom Staub der Aschenhöhen, sein Atem riecht nach kaltem Feuer."},
    {"ashwalker",
     {2, 0, 0},
     "Gestalten aus Glut und Asche, die ziellos über die Höhen ziehen. Wo sie gehen, wächst "
     "nichts mehr."},
    {"frostwolf",
     {0, 10, 0},
     "Lautlos jagt er über den Schnee der Frostmark. Nur der Reif auf seinem Fell verrät ihn."},
    {"icewight",
     {2, 0, 8},
     "Erfrorene Wanderer, die der Winter nicht mehr freigibt. Ihre Berührung lässt das Blut "
     "stocken."},
    {"frost_lord",
     {5, 30, 0},
     "Hrodmar thront über der Frostmark und duldet keinen Herrn neben sich."},
    {"crypt_guard",
     {0, 0, 12},
     "Einst schworen sie, die Moderkrypta zu schützen. Der Schwur hat ihren Tod überdauert."},
    {"crypt_lord",
     {4, 20, 0},
     "Vargul herrscht über die Toten der Krypta und ruft sie herbei, sobald er in Bedrängnis "
     "gerät."},
    {"ember_mother",
     {3, 0, 15},
     "Askra hütet die Glut unter dem Berg. Wer ihr zu nahe kommt, steht bald selbst in "
     "Flammen."},
    {"rime_keeper",
     {3, 25, 0},
     "Isgrim schützt sich mit Kristallen aus ewigem Eis. Erst wenn sie brechen, ist er "
     "verwundbar."},
    {"shadowlynx",
     {2, 0, 0},
     "Im Zwielicht des Dämmerhains ist er kaum mehr als ein Schatten mit Zähnen."},
    {"duskstalker",
     {0, 15, 0},
     "Er folgt Reisenden vom Waldrand bis tief ins Unterholz und schlägt zu, wenn das Licht "
     "schwindet."},
    {"thornwarden",
     {0, 20, 0},
     "Halb Baum, halb Krieger bewacht er die alten Pfade. Seine Dornen vergessen kein "
     "Gesicht."},
    {"night_weaver",
     {5, 30, 0},
     "Morwen webt Träume, aus denen niemand von selbst erwacht. Ihr Lied ist das Letzte, was "
     "viele hören."},
    {"veil_wraith",
     {2, 20, 0},
     "Ein Flüstern hinter dem Schleier, das Gestalt angenommen hat. Kälte folgt ihm wie ein "
     "Schatten."},
    {"veil_queen",
     {6, 40, 0},
     "Selvara herrscht über die Schleierhallen. Wen sie zeichnet, den reißt der Schleier mit "
     "sich."},
}};

// Returns nullptr for a type without a card, for instance "ice_crystal", so the result needs a
// check before use.
const Card* card(std::string_view type) {
  for (const Card& c : CARDS)
    if (same_key(c.type, type)) return &c;
  return nullptr;
}

namespace {
// These lists hold keys of CARDS, and each card appears in exactly one of them. A new card joins
// no collection until its key is added here. The arrays have static storage, so views of them in
// CARD_SETS stay valid.
constexpr std::string_view MEADOW_CARDS[] = {"wolf", "boar", "kobold", "troll"};
constexpr std::string_view CRYPT_CARDS[] = {"crypt_guard", "crypt_lord"};
constexpr std::string_view ASH_CARDS[] = {"ashwolf", "ashwalker", "ember_mother"};
constexpr std::string_view FROST_CARDS[] = {"frostwolf", "icewight", "frost_lord", "rime_keeper"};
constexpr std::string_view DUSK_CARDS[] = {"shadowlynx", "duskstalker", "thornwarden",
                                           "night_weaver"};
constexpr std::string_view VEIL_CARDS[] = {"veil_wraith", "veil_queen"};
}  // namespace

// The bosses Grimmbart, Askra and Isgrim are counted with the region around their lairs, while
// Moderkrypta and Schleierhallen form collections of their own with two cards each. The triple is
// the bonus of the collection, separate from the values on the single cards.
const std::array<CardSet, 6> CARD_SETS = {{
    {"Wildwiesen", MEADOW_CARDS, {0, 20, 0}},
    {"Moderkrypta", CRYPT_CARDS, {2, 0, 15}},
    {"Aschenhöhen", ASH_CARDS, {3, 15, 0}},
    {"Frostmark", FROST_CARDS, {4, 30, 0}},
    {"Dämmerhain", DUSK_CARDS, {5, 40, 0}},
    {"Schleierhallen", VEIL_CARDS, {3, 30, 0}},
}};

}  // namespace wz::GameData
