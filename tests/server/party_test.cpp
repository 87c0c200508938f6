// Parties: invitations with their refusals and expiry, joining, declining, leaving and
// dissolving, party ids that outlive their founder, party chat, and shared experience.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// Each test acts through peer ids 1 to 4, which belong to Anna, Bert, Cleo and Dora, and reads the
// outcome from the world's state and the recorded events. Entering also produces events, so SetUp
// clears them last and `at(0)` in a test means the first event the test itself caused.
class PartyTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* a = nullptr;
  Hero* b = nullptr;
  Hero* c = nullptr;
  Hero* d = nullptr;
  void SetUp() override {
    a = &f.enter(1, "Anna");
    b = &f.enter(2, "Bert", "mage");
    c = &f.enter(3, "Cleo", "ranger");
    d = &f.enter(4, "Dora");
    f.transport.clear();
  }
  test::TestWorld& w() { return *f.world; }
  // Gives the text of the newest error only, or an empty string if there is none. Two equal
  // refusals in a row look the same here, so a test that must tell them apart counts the events.
  std::string error(PeerId id) {
    auto e = f.transport.events(id, "error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
  // Checks nothing itself: a refused invitation or answer shows only in what the caller tests
  // afterwards. The host may be any member, not just the founder.
  void join(PeerId host, PeerId guest, const std::string& name) {
    w().on_party(host, "invite", name);
    w().on_party(guest, "accept", "");
  }
};

TEST_F(PartyTest, AnAcceptedInvitationFormsAPartyUnderTheInvitersId) {
  // The blanks and the odd capitals must still find Bert, while the messages carry his name as he
  // writes it.
  w().on_party(1, "invite", "  bERT ");
  EXPECT_EQ(f.transport.events(2, "invite").at(0), json({{"t", "invite"}, {"from", "Anna"}}));
  EXPECT_EQ(f.transport.events(1, "chat").at(0)["text"], "Einladung an Bert gesendet.");
  EXPECT_EQ(a->party, 0);  // nothing is formed before the answer
  EXPECT_TRUE(w().parties.empty());

  w().on_party(2, "accept", "");
  // The key is Anna's peer id, and the members stand in the order they joined.
  EXPECT_EQ(w().parties.at(1), (std::vector<PeerId>{1, 2}));
  EXPECT_EQ(a->party, 1);
  EXPECT_EQ(b->party, 1);
  EXPECT_EQ(b->invite_from, 0);
  // Anna's first chat event is the confirmation of her invitation, so the note about joining is
  // taken from the back.
  for (PeerId id : {1, 2}) {
    const json note = f.transport.events(id, "chat").back();
    EXPECT_EQ(note, json({{"t", "chat"},
                          {"from", ""},
                          {"text", "Bert ist der Gruppe beigetreten."},
                          {"party", true}}));
  }
  EXPECT_TRUE(f.transport.events(3, "chat").empty());
  // Either member may invite; the snapshot shows the others.
  w().on_party(2, "invite", "Cleo");
  w().on_party(3, "accept", "");
  EXPECT_EQ(w().parties.at(1), (std::vector<PeerId>{1, 2, 3}));
  f.ticks(2);
  // Three members, but two entries: the receiver is left out of his own list.
  EXPECT_EQ(f.transport.last_snapshot(3)["me"]["party"].size(), 2u);
}

TEST_F(PartyTest, InvitationRefusals) {
  w().on_party(1, "invite", "Niemand");
  EXPECT_EQ(error(1), "Kein Held namens \"Niemand\" ist online.");
  // Inviting oneself is answered as if no such hero were online, again without regard to capitals.
  w().on_party(1, "invite", "anna");
  EXPECT_EQ(error(1), "Kein Held namens \"anna\" ist online.");
  join(2, 3, "Cleo");
  w().on_party(1, "invite", "Cleo");
  EXPECT_EQ(error(1), "Cleo ist schon in einer Gruppe.");
  EXPECT_EQ(c->invite_from, 0);
  // With Bert and Cleo already together, Dora and Anna bring the party to four, which is the limit
  // the next invitation runs into.
  join(2, 4, "Dora");
  join(2, 1, "Anna");
  Hero& e = f.enter(5, "Emil");
  w().on_party(1, "invite", "Emil");
  EXPECT_EQ(error(1), "Deine Gruppe ist voll.");
  // A refused invitation must leave nothing pending, or Emil could still accept it.
  EXPECT_EQ(e.invite_from, 0);
}

TEST_F(PartyTest, AcceptingFailsWhenTheInvitationLapsedOrTheGroupFilled) {
  w().on_party(1, "invite", "Bert");
  f.advance(61.0);
  w().on_party(2, "accept", "");
  EXPECT_EQ(error(2), "Die Einladung ist nicht mehr gültig.");
  EXPECT_TRUE(w().parties.empty());

  w().on_party(1, "invite", "Bert");
  // The inviter goes while his invitation is still fresh, so it is his absence and not the time
  // that makes it fail.
  w().on_leave(1);
  w().on_party(2, "accept", "");
  // The text would equal that of the first refusal, so the count proves that a second one was
  // sent.
  EXPECT_EQ(f.transport.events(2, "error").size(), 2u);

  // Anna returns under the same peer id, which must not revive her old invitation. The pointer is
  // fetched again because the hero it named has left.
  a = &f.enter(1, "Anna");
  w().on_party(2, "accept", "");  // nothing pending
  EXPECT_EQ(error(2), "Die Einladung ist nicht mehr gültig.");

  // An invitation answered after the group filled up.
  w().on_party(1, "invite", "Bert");
  // Bert's invitation stays open while Cleo, Dora and Emil take the three free places beside Anna.
  join(1, 3, "Cleo");
  join(1, 4, "Dora");
  Hero& e = f.enter(5, "Emil");
  join(1, 5, "Emil");
  // Without a full party the refusal below would prove nothing, so the test stops here if Emil did
  // not get in.
  ASSERT_EQ(e.party, 1);
  w().on_party(2, "accept", "");
  EXPECT_EQ(error(2), "Die Gruppe ist voll.");
  EXPECT_EQ(b->party, 0);
  EXPECT_EQ(w().parties.at(1).size(), 4u);
}

TEST_F(PartyTest, DecliningConsumesTheInvitationAndTellsTheInviter) {
  w().on_party(1, "invite", "Bert");
  w().on_party(2, "decline", "");
  EXPECT_EQ(f.transport.events(1, "chat").back()["text"], "Bert lehnt die Einladung ab.");
  w().on_party(2, "accept", "");
  EXPECT_EQ(error(2), "Die Einladung ist nicht mehr gültig.");
  // A newer invitation replaces an older one.
  w().on_party(1, "invite", "Bert");
  w().on_party(3, "invite", "Bert");
  w().on_party(2, "accept", "");
  // The party carries Cleo's id, so the answer went to her and not to Anna, who asked first.
  EXPECT_EQ(b->party, 3);
}

TEST_F(PartyTest, APartyOfTwoDissolvesWhenOneLeaves) {
  join(1, 2, "Bert");
  f.transport.clear();
  w().on_party(2, "leave", "");
  EXPECT_EQ(f.transport.events(2, "chat").at(0)["text"], "Du hast die Gruppe verlassen.");
  EXPECT_EQ(f.transport.events(1, "chat").at(0)["text"], "Bert hat die Gruppe verlassen.");
  EXPECT_EQ(f.transport.events(1, "chat").at(0)["party"], true);
  EXPECT_EQ(a->party, 0);
  EXPECT_EQ(b->party, 0);
  // A single member is no party: the entry goes, and Anna's own party field is reset with it.
  EXPECT_TRUE(w().parties.empty());
  w().on_chat(1, "/verlassen");
  EXPECT_EQ(error(1), "Du bist in keiner Gruppe.");
}

TEST_F(PartyTest, TheFoundersIdOutlivesHisLeavingAndIsNeverShared) {
  join(1, 2, "Bert");
  join(2, 3, "Cleo");
  w().on_party(1, "leave", "");
  EXPECT_EQ(w().parties.at(1), (std::vector<PeerId>{2, 3}));
  EXPECT_EQ(b->party, 1);
  EXPECT_EQ(c->party, 1);
  // The founder starts anew while his old party lives on: the two stay apart.
  join(1, 4, "Dora");
  // Id 1 still names the party of Bert and Cleo, so Anna's new one must get another id although
  // she founds it.
  EXPECT_NE(a->party, 1);
  EXPECT_EQ(a->party, d->party);
  EXPECT_EQ(w().parties.at(1), (std::vector<PeerId>{2, 3}));
  EXPECT_EQ(w().parties.at(a->party), (std::vector<PeerId>{1, 4}));
  // Leaving the world leaves the party.
  w().on_leave(3);
  // Cleo's going leaves Bert alone, which dissolves the party just as a spoken leave would.
  EXPECT_FALSE(w().parties.count(1));
  EXPECT_EQ(b->party, 0);
}

TEST_F(PartyTest, PartyChatReachesEveryMemberWithTheSender) {
  w().on_chat(1, "/g hallo");
  EXPECT_EQ(error(1), "Du bist in keiner Gruppe.");
  join(1, 2, "Bert");
  f.transport.clear();
  // Only one blank after the command is taken as the separator; the second stays in the text.
  w().on_chat(2, "/g  Treffen am Tor");
  for (PeerId id : {1, 2})
    EXPECT_EQ(
        f.transport.events(id, "chat").at(0),
        json({{"t", "chat"}, {"from", "Bert"}, {"text", " Treffen am Tor"}, {"party", true}}));
  EXPECT_TRUE(f.transport.events(3, "chat").empty());
}

TEST_F(PartyTest, MatesNearAPlaceAreThoseAliveWithinFortyFiveMetres) {
  join(1, 2, "Bert");
  join(1, 3, "Cleo");
  join(1, 4, "Dora");
  a->pos = {0.0, 0.0};
  // The limit itself counts as near: 45.0 is in and 45.1 is out. Dora stands closest but is dead,
  // and Anna is not listed as her own mate.
  b->pos = {45.0, 0.0};
  c->pos = {45.1, 0.0};
  d->pos = {1.0, 0.0};
  d->dead = true;
  std::vector<Hero*> near = w()._party_near(*a, {0.0, 0.0});
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], b);
  // The distance is measured from the place handed over, not from the hero: Bert is 855 metres
  // from this one.
  EXPECT_TRUE(w()._party_near(*f.world->hero(1), {900.0, 0.0}).empty());
}

TEST_F(PartyTest, APartyOfThreeSharesTheExperienceOfAKill) {
  join(1, 2, "Bert");
  join(1, 3, "Cleo");
  // Equal levels keep differences between the heroes out of the shares.
  for (Hero* h : {a, b, c}) h->level = 10;
  Monster& m = w()._spawn_mob("ashwalker", {60.0, 60.0}, 0.0);  // level 8, 105 experience
  a->pos = m.pos + Vec2{2.0, 0.0};
  b->pos = m.pos + Vec2{0.0, 40.0};
  c->pos = m.pos + Vec2{0.0, 46.0};
  // Only Anna has fought the monster, so what Bert receives comes to him through the party.
  m.threat = {{1, 50.0}};
  f.transport.clear();
  w()._kill_mob(m);
  EXPECT_EQ(f.transport.events(1, "xp").at(0)["amt"], 63);
  EXPECT_EQ(f.transport.events(2, "xp").at(0)["amt"], 50);
  EXPECT_TRUE(f.transport.events(3, "xp").empty());  // beyond 45 metres
}

}  // namespace
}  // namespace wz
