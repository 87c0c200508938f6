// NPC spots, the four quest givers and the quest chain with its texts and version migration.
#include <cmath>
#include <numbers>

#include "rules/game_data.h"

namespace wz::GameData {

namespace {

// shrine_stone() at compile time for the spot table: stone 0 lies due north (-z) of the tablet,
// stones 1 and 2 at 30 and 150 degrees, i.e. at (+-cos 30, sin 30) x SHRINE_RING.
constexpr double SHRINE_HALF_CHORD = SHRINE_RING * std::numbers::sqrt3 / 2.0;
// Half the ring radius, since sin 30 degrees is 0.5. With a ring of 6 this is 3 and the half chord
// about 5.196, which puts stones 1 and 2 at roughly (15.196, 58) and (4.804, 58). Both constants
// must keep agreeing with shrine_stone, which computes the same points at run time.
constexpr double SHRINE_STONE_DZ = SHRINE_RING / 2.0;

// Keys identify a spot; names do not, as the three quest boards share BOARD_NAME and the tablet
// shares SHRINE_NAME with its stones. Row order decides ties in npc_at, where the later row wins.
// A row here does not make a spot a trader, a board or a quest giver: is_trader_npc, is_board_npc
// and find_quest_giver each read a table of their own.
constexpr NpcSpot NPC_ROWS[] = {
    {"smith", SMITH_NAME, NPC_SMITH},
    {"camp_smith", CAMP_SMITH_NAME, NPC_CAMP_SMITH},
    {"trader", TRADER_NAME, NPC_TRADER},
    {"quartermaster", QUARTERMASTER_NAME, NPC_QUARTERMASTER},
    {"captain", CAPTAIN_NAME, NPC_CAPTAIN},
    {"scout", SCOUT_NAME, NPC_SCOUT},
    {"board", BOARD_NAME, NPC_BOARD},
    {"camp_board", BOARD_NAME, NPC_CAMP_BOARD},
    {"warden", WARDEN_NAME, NPC_WARDEN},
    {"frost_trader", FROST_TRADER_NAME, NPC_FROST_TRADER},
    {"frost_smith", FROST_SMITH_NAME, NPC_FROST_SMITH},
    {"frost_board", BOARD_NAME, NPC_FROST_BOARD},
    {"arena_board", ARENA_BOARD_NAME, NPC_ARENA_BOARD},
    {"tailor", TAILOR_NAME, NPC_TAILOR},
    {"stable", STABLE_NAME, NPC_STABLE},
    {"seer", SEER_NAME, NPC_SEER},
    {"trainer", TRAINER_NAME, NPC_TRAINER},
    {"dusk_trader", DUSK_TRADER_NAME, NPC_DUSK_TRADER},
    {"dusk_smith", DUSK_SMITH_NAME, NPC_DUSK_SMITH},
    {"shrine_tablet", SHRINE_NAME, SHRINE_CENTER},
    {"shrine0", SHRINE_NAME, {SHRINE_CENTER.x, SHRINE_CENTER.z - SHRINE_RING}},
    {"shrine1",
     SHRINE_NAME,
     {SHRINE_CENTER.x + SHRINE_HALF_CHORD, SHRINE_CENTER.z + SHRINE_STONE_DZ}},
    {"shrine2",
     SHRINE_NAME,
     {SHRINE_CENTER.x - SHRINE_HALF_CHORD, SHRINE_CENTER.z + SHRINE_STONE_DZ}},
};

// The key is the giver of the player's current quest, the text what the captain says in that case.
// Only the warden has an entry, so a player on a quest of the scout or the seer hears the
// captain's general line instead.
constexpr GiverReferral CAPTAIN_REFER[] = {
    {"warden",
     "Eiswächterin Brena hat nach dir schicken lassen. Du findest sie im Lager Eiswacht in der "
     "Frostmark, hinter dem Frostgrat am Nordrand der Aschenhöhen."},
};
// Same condition as for the captain, but worded from the scout's side. The place names in it
// repeat those of the quest texts, so renaming a camp or a pass means editing both.
constexpr GiverReferral SCOUT_REFER[] = {
    {"warden",
     "Eiswächterin Brena erwartet dich im Lager Eiswacht. Nimm den Frostgrat am Nordrand der "
     "Aschenhöhen, gleich hinter dem Grat liegt ihr Lager."},
};
// The levels are written out as digits in the German texts and cannot follow the constants.
// Changing a constant stops the build here until the wording is adapted: level 15 appears in
// WARDEN_REFER, level 10 in the place and offer texts of "Spuren im Reif".
static_assert(DUSK_MIN_LEVEL == 15 && FROST_MIN_LEVEL == 10, "the texts below name both levels");
// Points onwards along the chain, from the warden to the seer, whose quests come directly after
// hers.
constexpr GiverReferral WARDEN_REFER[] = {
    {"seer",
     "Lichtwahrerin Ysolde ruft aus dem Dämmerhain nach Hilfe. Das Dämmertor am Nordende der "
     "Frostmark öffnet sich erst ab Stufe 15, dahinter findest du ihr Lager Lichtwacht."},
};

// The givers stand in the order in which the quest chain visits them. The first text of a row is
// for a player who has nothing left to do, the second is the general line giver_redirect falls
// back to when no referral fits. The seer hands out the last quests and has no later giver to
// point to, so her referral list is empty and she always uses the general line.
constexpr QuestGiver GIVER_ROWS[] = {
    {"captain", CAPTAIN_NAME, NPC_CAPTAIN,
     "Ganz Lindquell spricht von dir. Wenn du einmal ruhen willst, ist dein Platz am Feuer der "
     "Wache.",
     "Von mir brauchst du gerade nichts. Geh dem Auftrag nach, den du trägst, wer dich "
     "ausgesandt hat, wartet auf dich.",
     CAPTAIN_REFER},
    {"scout", SCOUT_NAME, NPC_SCOUT,
     "Die Höhen sind ruhig, dank dir. Meine Späher erzählen sich schon Lieder über dich.",
     "Gerade habe ich keinen Auftrag für dich. Erledige zuerst, was man dir aufgetragen hat.",
     SCOUT_REFER},
    {"warden", WARDEN_NAME, NPC_WARDEN,
     "Die Frostmark taut, und meine Leute singen wieder an den Feuern. Du bist hier immer "
     "willkommen.",
     "Hier im Frost habe ich nichts für dich. Dein Weg führt dich anderswohin.", WARDEN_REFER},
    {"seer",
     SEER_NAME,
     NPC_SEER,
     "Der Morgen ist in den Hain zurückgekehrt. Mögen deine Lampen nie erlöschen.",
     "Noch ist deine Zeit im Dämmerhain nicht gekommen. Folge dem Auftrag, den du trägst.",
     {}},
};

// The order of the rows is the quest chain, and a row's position is the index that find_quest
// takes. The captain holds 0 to 3, the scout 4 to 8, the warden 9 to 11 and the seer 12 to 16.
// Inserting a quest moves the later ones up, so stored indices stay correct only if QUEST_INSERTS
// gets a matching entry for migrate_quest. Monster and giver keys must exist in their tables. The
// kill count is also spelled out in the prose, such as "fünf" for 5 wolves, so change both
// together.
constexpr Quest QUEST_ROWS[] = {
    {"Füchse vor dem Tor", "wolf", 5, 140, "captain",
     "Wildwiesen, nördlich von Lindquell: Die Raubfüchse streifen nordöstlich und nordwestlich "
     "vor dem Dorf umher.",
     "Gut, dass du da bist. Raubfüchse schleichen um unser Tor und reißen die Hühner, und bald "
     "wagen sie sich an die Kinder. Geh hinaus auf die Wildwiesen nördlich des Dorfes und erlege "
     "fünf von ihnen. Dann komm zu mir zurück.",
     "Fünf Pelze weniger, die Wachen am Tor atmen auf. Doch aus dem Osten hört man schon das "
     "nächste Übel grunzen."},
    {"Die Keilerplage", "boar", 5, 220, "captain",
     "Wildwiesen, östlich von Lindquell: Die Borstenkeiler wühlen auf den Feldern hinter dem "
     "Osttor.",
     "Die Borstenkeiler sind zurück. Sie pflügen die Felder östlich des Dorfes um, bevor die "
     "Bauern säen können, und ein Knecht liegt schon mit zerrissenem Bein beim Heiler. Erlege "
     "fünf Keiler, dann sucht der Rest das Weite.",
     "Die Bauern können wieder säen, das vergessen sie dir nicht. Aber nachts flackern Lichter "
     "im Moor, und die gefallen mir gar nicht."},
    {"Lichter im Moor", "kobold", 6, 320, "captain",
     "Wildwiesen, südwestlich von Lindquell: Im Moor hinter dem Dorf wandeln die Moorskelette "
     "zwischen den Irrlichtern.",
     "Seit einigen Nächten tanzen Lichter über dem Moor im Südwesten. Wer nachsehen ging, kam "
     "nicht zurück, nur sein Hut. Die Wachen schwören, dort wandeln Skelette, die das Moor "
     "ausgespien hat. Zerschlag sechs von ihnen und finde heraus, was sie weckt.",
     "Knochen, die laufen … das ist kein Zufall. Die Spuren führen zu einer Höhle jenseits des "
     "Moores, und ein alter Name geht wieder um: Grimmbart."},
    {"Der Knochenfürst", "troll", 1, 700, "captain",
     "Wildwiesen, südwestlich hinter dem Moor: Dort öffnet sich die Knochenhöhle. Grimmbart "
     "haust in ihrer Tiefe.",
     "Grimmbart der Knochenfürst, so nannten ihn die Alten, und sie flüsterten dabei. In der "
     "Knochenhöhle hinter dem Moor ruft er die Toten zu sich. Geh hinein, allein oder mit "
     "Gefährten, und mach ihm ein Ende. Lindquell wird es dir nie vergessen.",
     "Der Knochenfürst ist gefallen, und Lindquell schläft wieder ruhig. Aus den Aschenhöhen "
     "aber kommt Kunde von grauen Bestien: Späherin Ylva braucht dich im Lager Grauwacht. Nimm "
     "den Pass im Norden des Dorfes."},
    {"Graue Pelze", "ashwolf", 6, 480, "scout",
     "Aschenhöhen, rund um das Lager Grauwacht: Die Aschenwölfe jagen nördlich und westlich des "
     "Lagers.",
     "Du bist also der Held aus Lindquell. Gut, ich brauche jede Klinge. Aschenwölfe umkreisen "
     "unser Lager Tag und Nacht, ihre Pelze grau vom Staub der Höhen. Erlege sechs, bevor sie "
     "sich an unseren Vorräten satt fressen.",
     "Das Rudel zieht sich zurück, gute Arbeit. Doch weiter nördlich bewegt sich die Asche "
     "selbst, und das gefällt mir noch weniger."},
    {"Wandelnde Asche", "ashwalker", 6, 640, "scout",
     "Aschenhöhen, nördlich des Lagers Grauwacht: Die Aschenwandler ziehen über die verbrannten "
     "Hänge.",
     "Nördlich des Lagers ziehen Gestalten aus Asche und Glut über die Hänge. Einst waren es "
     "Bergleute, glaube ich. Was sie antreibt, weiß niemand. Zerschlag sechs Aschenwandler, "
     "damit meine Späher wieder durchkommen.",
     "In ihrer Asche lag Grabstaub, kein Bergstaub. Die Spur führt zurück in deine Heimat, zu "
     "der alten Krypta im Süden von Lindquell."},
    {"Die Wurzel des Übels", "crypt_lord", 1, 1100, "scout",
     "Wildwiesen, weit südlich von Lindquell: Der Eingang der Moderkrypta liegt gleich östlich "
     "des Moores. Vargul ruht in ihrer tiefsten Halle.",
     "Ich habe lange nachgedacht. Die Skelette im Moor, der Knochenfürst, die Wandler hier oben, "
     "alles riecht nach derselben Gruft. Unter den Wiesen südlich von Lindquell liegt die "
     "Moderkrypta, und darin Vargul der Moderfürst. Reiß das Übel an der Wurzel aus und melde "
     "dich dann wieder bei mir.",
     "Vargul ist Staub, und die Toten bleiben liegen. Doch unter dem Berg rührt sich etwas "
     "anderes: Der Glutschlund im Westen der Höhen speit wieder Feuer."},
    {"Die Glut unter dem Berg", "ember_mother", 1, 1300, "scout",
     "Aschenhöhen, nordwestlich des Lagers Grauwacht: Der Glutschlund öffnet sich an der "
     "Westflanke der Höhen. Askra wartet in seiner Glut.",
     "Die Erde bebt, und aus dem Glutschlund steigt Rauch, dicker als je zuvor. Dort drinnen "
     "haust Askra die Glutmutter, aus deren Feuer die Wandler kriechen. Tritt ihr entgegen, "
     "bevor die Höhen brennen, und achte auf den Boden, wo er zu glühen beginnt.",
     "Die Glut erlischt, die Höhen kühlen ab. Nun kommen Boten aus dem Norden: Hinter dem "
     "Frostgrat hinterlassen Wölfe Spuren im Reif, groß wie Schilde."},
    {"Spuren im Reif", "frostwolf", 8, 1600, "scout",
     "Frostmark, hinter dem Frostgrat am Nordrand der Aschenhöhen (ab Stufe 10): Die Reifwölfe "
     "jagen nördlich des Lagers Eiswacht.",
     "Der Frostgrat im Norden der Höhen führt in die Frostmark, doch er lässt nur Erfahrene "
     "passieren, ab Stufe 10. Dort jagen Reifwölfe, die selbst Bären reißen, und meine Späher "
     "kommen nicht mehr durch. Erlege acht von ihnen und erzähl mir dann, was du gesehen hast.",
     "Acht Reifwölfe, und du stehst noch aufrecht! Die Eiswache dort oben braucht dich mehr als "
     "ich. Eiswächterin Brena führt das Lager Eiswacht, geh zu ihr."},
    {"Kälte in Rüstung", "icewight", 8, 2000, "warden",
     "Frostmark, nördlich des Lagers Eiswacht: Die Eisgänger stapfen über die gefrorenen Felder "
     "im Norden.",
     "Ylva schickt dich? Dann bist du an unserem Feuer willkommen. Im Norden wandern Eisgänger, "
     "Krieger in Rüstungen aus Eis, die kein Schwert zu spüren scheinen. Sie überfallen unsere "
     "Holzfäller. Zerschlag acht von ihnen.",
     "Ihre Rüstungen zerspringen wie Glas, gut zu wissen. Doch sie gehorchen einem Herrn: "
     "Hrodmar, der sich Eiskönig nennt."},
    {"Der Eiskönig", "frost_lord", 1, 3000, "warden",
     "Frostmark, ganz im Norden: Hrodmar der Eiskönig hält Hof unter freiem Himmel am Nordende "
     "der Frostmark.",
     "Hrodmar der Eiskönig thront am Nordende der Frostmark, unter freiem Himmel, als gehöre ihm "
     "der Winter selbst. Er ist stärker als alles, was dir bisher begegnet ist. Nimm Gefährten "
     "mit, wenn du welche hast. Fällt er, verlieren die Eisgänger ihren Willen.",
     "Der Eiskönig ist gefallen! Doch die Kälte weicht nicht. Sie kommt aus dem Reifhort im "
     "Nordwesten, wo das Herz des Winters schlägt."},
    {"Das Herz des Winters", "rime_keeper", 1, 3600, "warden",
     "Frostmark, im Nordwesten: Der Eingang des Reifhorts liegt westlich vom Thron des "
     "Eiskönigs. In seiner Tiefe wacht Isgrim.",
     "Im Reifhort wacht Isgrim der Reifhüter über das Herz des Winters. Solange es schlägt, "
     "bleibt das Land gefroren. Er hüllt sich in einen Panzer aus Eis, den seine Kristalle "
     "nähren. Zerschlag die Kristalle, dann ist er verwundbar.",
     "Das Herz des Winters schweigt, und zum ersten Mal tropft Wasser von den Zelten. Doch "
     "hinter dem Dämmertor ruft jemand um Hilfe: Lichtwahrerin Ysolde im Dämmerhain."},
    {"Licht im Zwielicht", "shadowlynx", 8, 4500, "seer",
     "Dämmerhain, südlich des Lagers Lichtwacht: Die Schattenluchse lauern zwischen den ersten "
     "Bäumen des Hains.",
     "Willkommen im Dämmerhain, wo der Tag nie ganz anbricht. Wir halten die Lampen am Brennen, "
     "doch Schattenluchse löschen eine nach der anderen, und die Nacht rückt näher. Erlege acht "
     "von ihnen und gib dem Licht ein wenig Raum.",
     "Die Lampen brennen wieder. Doch tiefer im Hain schleicht etwas, das keine Pfoten hat."},
    {"Schleichende Schatten", "duskstalker", 8, 5500, "seer",
     "Dämmerhain, weiter südlich: Die Dämmerschleicher streifen durch die Mitte des Hains.",
     "Dämmerschleicher nennen wir sie, Menschen, die zu lange im Zwielicht geblieben sind. Sie "
     "folgen einem Lied, das nur sie hören, und sie nehmen andere mit. Halte acht von ihnen auf, "
     "und der Hain atmet auf.",
     "Sie sind still jetzt. Aber der Hain selbst wehrt sich: Dornenhüter wachsen um sein Herz."},
    {"Dornen um den Hain", "thornwarden", 8, 6500, "seer",
     "Dämmerhain, im tiefen Süden: Die Dornenhüter stehen wie lebende Hecken um das Herz des "
     "Hains.",
     "Die Dornenhüter waren einst Wächter des Hains, Ranken mit dem Willen alter Bäume. Jetzt "
     "gehorchen sie der Nachtweberin und versperren den Weg zu ihr. Schlag dir eine Bresche, "
     "acht Dornenhüter sollten genügen.",
     "Der Weg ist frei. Nun musst du dich ihr selbst stellen: Morwen, der Nachtweberin."},
    {"Die Nachtweberin", "night_weaver", 1, 9000, "seer",
     "Dämmerhain, am Südende: Morwen die Nachtweberin webt ihr Lied hinter den Dornenhütern, "
     "ganz im Süden des Hains.",
     "Morwen die Nachtweberin singt am Südende des Hains, und wer ihr Lied hört, schläft ein und "
     "wacht nicht mehr auf. Unterbrich ihr Lied mit harten Schlägen, sobald sie anhebt. Geh "
     "nicht allein, wenn du es vermeiden kannst.",
     "Morwens Lied ist verstummt. Doch es war nur ein Echo: Das Lied kommt aus den "
     "Schleierhallen im Westen, von ihrer Königin."},
    {"Hinter dem Schleier", "veil_queen", 1, 12000, "seer",
     "Dämmerhain, im Westen: Die Schleierhallen öffnen sich am Westrand des Hains. Selvara "
     "wartet hinter dem letzten Schleier.",
     "In den Schleierhallen herrscht Selvara die Schleierkönigin. Alles, wogegen du gekämpft "
     "hast, die Toten, die Glut, der Winter und das Lied, floss durch ihren Schleier in unsere "
     "Welt. Wen sie mit ihrem Mal zeichnet, der halte Abstand zu seinen Gefährten. Geh und "
     "beende es, Held von Lindquell.",
     "Der Schleier ist zerrissen, und über dem Hain bricht zum ersten Mal der Morgen an. "
     "Lindquell, die Höhen, der Frost und der Hain verdanken dir ihren Frieden."},
};

}  // namespace

// As with the monster tables, the spans expose rows that are private to this file and take their
// length from the arrays. They are constant initialised, so they can be read before any run-time
// initialisation has taken place.
constinit const std::span<const NpcSpot> NPC_SPOTS{NPC_ROWS};
constinit const std::span<const QuestGiver> QUEST_GIVERS{GIVER_ROWS};
// The length of this span is the number of quests and the upper limit in find_quest, so it follows
// the rows by itself.
constinit const std::span<const Quest> QUESTS{QUEST_ROWS};

// Looks up by key, not by display name, and returns a pointer into the static table. An unknown
// key gives nullptr.
const NpcSpot* find_npc(std::string_view key) {
  for (const NpcSpot& n : NPC_SPOTS)
    if (n.key == key) return &n;
  return nullptr;
}

// Finds the nearest spot within reach in one pass. The limit is inclusive, so a spot exactly at
// reach counts, while a negative reach finds nothing because no distance is below zero. The
// returned view is the key of a static row and can be passed to find_npc.
std::string_view npc_at(Vec2 p, double reach) {
  std::string_view found;
  // Starting with reach instead of a huge number makes the one comparison below serve as both the
  // range test and the search for the minimum.
  double best = reach;
  for (const NpcSpot& n : NPC_SPOTS) {
    const double d = p.distance_to(n.pos);
    // The equals sign admits spots exactly at the limit and also lets a later row replace an
    // earlier one at the same distance. At (10, 52) with a reach of 3, the tablet at (10, 55) and
    // shrine0 at (10, 49) are both 3 away; between these two shrine0 wins, as it comes later.
    if (d <= best) {
      best = d;
      found = n.key;
    }
  }
  // Still empty when no spot was close enough, so test the result before looking it up.
  return found;
}

// Spreads the three stones evenly on the ring around the tablet. The index is not checked: it
// repeats after three, so 3 gives the place of stone 0 again. The results can differ from the
// table rows shrine0 to shrine2 in the last digits, so compare positions with a tolerance.
Vec2 shrine_stone(int i) {
  // A third of a full turn per stone, minus a quarter turn so that stone 0 faces -z. Stone 1 gets
  // 120 - 90 = 30 degrees and stone 2 gets 240 - 90 = 150 degrees. Stone 0 at -90 degrees ends up
  // at (10, 49).
  const double angle = 2.0 * std::numbers::pi * double(i) / 3.0 - std::numbers::pi / 2.0;
  return SHRINE_CENTER + Vec2{std::cos(angle) * SHRINE_RING, std::sin(angle) * SHRINE_RING};
}

// Reads SMITH_NAMES, not the spot table, so a new smith needs an entry there as well. A key that
// is not a smith gives an empty name, which also works as a test.
std::string_view smith_name(std::string_view key) {
  for (const NpcName& s : SMITH_NAMES)
    if (s.key == key) return s.name;
  return "";
}

// Membership in TRADER_NPCS is the sole criterion. Neither the name nor the row in the spot table
// is consulted, so the key has to be entered in that list too.
bool is_trader_npc(std::string_view key) {
  for (std::string_view k : TRADER_NPCS)
    if (k == key) return true;
  return false;
}

// Works like is_trader_npc, on BOARD_NPCS. That the key of a spot contains "board" has no effect
// here.
bool is_board_npc(std::string_view key) {
  for (std::string_view k : BOARD_NPCS)
    if (k == key) return true;
  return false;
}

// Succeeds only for the four givers. Other spots, such as the smith, have a row in NPC_SPOTS but
// give nullptr here, so a successful find_npc does not imply a giver.
const QuestGiver* find_quest_giver(std::string_view key) {
  for (const QuestGiver& g : QUEST_GIVERS)
    if (g.key == key) return &g;
  return nullptr;
}

// Chooses what giver g says to a player whose current quest belongs to someone else. For the
// captain and a current giver of "warden" it is the text from CAPTAIN_REFER; for "scout" there is
// no entry and the general line follows. Whether g is the current giver is not tested here, so
// callers have to handle that case first.
std::string_view giver_redirect(const QuestGiver& g, std::string_view current_giver) {
  // The first matching entry wins, so a second entry for the same giver in one list would never be
  // used.
  for (const GiverReferral& r : g.refer)
    if (r.giver == current_giver) return r.text;
  return g.elsewhere;
}

// Accepts any number and answers nullptr outside the chain, so a stored index can be passed
// unchecked. With 17 quests the valid range is 0 to 16, and 17, one past the last quest, gives
// nullptr.
const Quest* find_quest(int64_t index) {
  // The size is cast to a signed type to keep the comparison signed, and negative values are
  // refused before the cast to size_t below, which would turn them into huge positions.
  if (index < 0 || index >= int64_t(QUESTS.size())) return nullptr;
  return &QUESTS[size_t(index)];
}

// Converts a quest index saved under chain version qv to the present numbering by adding one for
// each newer insertion at or before it. An insertion exactly at qi counts too, since the new quest
// takes that place and pushes the old one up. Store the new version along with the result: a
// second call with the old qv would shift the index again. The result is not limited to the chain;
// find_quest does that.
int64_t migrate_quest(int64_t qi, int64_t qv) {
  int64_t moved = qi;
  // The comparison uses the saved qi, not the growing result, so positions of insertions refer to
  // the old numbering and their order does not matter. With newer insertions at 3 and 8, a saved 7
  // becomes 8: the first counts, the second does not. Comparing with moved would count both and
  // give 9.
  for (const QuestInsert& ins : QUEST_INSERTS)
    if (ins.v > qv && ins.at <= qi) ++moved;
  return moved;
}

}  // namespace wz::GameData
