// Two writers changed one record at once: what one changed since its base is applied to what
// the other stored, key by key, lists of texts as sets.
#include "core/record_merge.h"

#include <gtest/gtest.h>

namespace wz {
namespace {

TEST(RecordMerge, EachSidesChangeSurvivesAndOnlyTrueClashesAreNamed) {
  const json base = json::parse(
      R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},)"
      R"("ban":{"until":5}})");
  struct Case {
    const char* what;
    const char* mine;    // changes made here
    const char* theirs;  // stored meanwhile elsewhere
    const char* merged;
    std::vector<std::string> both;
  };
  const Case cases[] = {
      {"a token issued on each side",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1","t2"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1","t3"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1","t3","t2"]},"ban":{"until":5}})",
       {}},
      {"a hero deleted here, one created there",
       R"({"name":"Anna","heroes":["Anna"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Bodo","Cleo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Cleo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":5}})",
       {}},
      {"the ban lifted here, admin granted there",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":5},"admin":true})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"admin":true})",
       {}},
      {"a new password here (other devices out), a login there",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h2","tokens":["t9"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1","t3"]},"ban":{"until":5}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h2","tokens":["t3","t9"]},"ban":{"until":5}})",
       {}},
      {"both changed the ban: this write wins and says so",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":9}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":7}})",
       R"({"name":"Anna","heroes":["Anna","Bodo"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]},"ban":{"until":9}})",
       {"ban.until"}},
      {"both removed the same thing, or made the same change",
       R"({"name":"Anna","heroes":["Anna"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]}})",
       R"({"name":"Anna","heroes":["Anna"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]}})",
       R"({"name":"Anna","heroes":["Anna"],"auth":{"pw_hash":"h1","tokens":["t0","t1"]}})",
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> both;
    EXPECT_EQ(merge_record(base, json::parse(c.mine), json::parse(c.theirs), &both),
              json::parse(c.merged))
        << c.what;
    EXPECT_EQ(both, c.both) << c.what;
  }
  // Nothing changed here: what is stored stays; nothing changed there: this write goes in.
  const json other = {{"name", "Anna"}, {"x", 1}};
  EXPECT_EQ(merge_record(base, base, other), other);
  EXPECT_EQ(merge_record(base, other, base), other);
}

}  // namespace
}  // namespace wz
