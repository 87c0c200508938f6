/*
 * Keeps accounts and heroes as JSON text in the rows of wz_records, and the claims of worlds on
 * heroes in wz_leases. open settles the world's name and the table version first; after that the
 * methods send their SQL through run, which gets the calling thread's own connection from conn. A
 * row with an empty retired column is the live record, other values mark copies put aside. Heroes
 * are guarded by leases, accounts by a row lock and a version number.
 */
#include "core/pg_store.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/file_store.h"
#include "core/log.h"
#include "core/auth.h"
#include "core/record_merge.h"

namespace wz {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Tables of their own prefix, so the records may share a database with other things. Each
// step brings the tables from the version before it to its own; `wz_schema` holds the version
// the tables have. Version 1 had no `wz_schema` yet: a database with `wz_records` but without it
// is at version 1.
const std::vector<std::vector<const char*>> SCHEMA_STEPS = {
    {"CREATE TABLE IF NOT EXISTS wz_records ("
     " kind text NOT NULL CHECK (kind IN ('account', 'hero')),"
     " name text NOT NULL,"
     " retired text NOT NULL DEFAULT '',"
     " body text,"
     " backup text,"
     " saved_at timestamptz NOT NULL DEFAULT now(),"
     " PRIMARY KEY (kind, name, retired))",
     "CREATE TABLE IF NOT EXISTS wz_leases ("
     " hero text PRIMARY KEY,"
     " world text NOT NULL,"
     " expires_at timestamptz NOT NULL)"},
    // 2: a record's version, counted up by every write, for writes that must not overwrite a
    // version they have not seen (accounts written by several worlds).
    {"ALTER TABLE wz_records ADD COLUMN IF NOT EXISTS version bigint NOT NULL DEFAULT 1"},
};

// Splits a key into the row it names: "accounts/anna.json" is the account anna, "anna.json"
// the hero anna.
bool split_key(const std::string& key, std::string& kind, std::string& name) {
  // "accounts/anna.json" loses ".json" and then "accounts/", leaving the account anna. A rest that
  // is empty or still holds a slash is refused, so "a/b.json" and "accounts/.json" name no row.
  constexpr std::string_view JSON = ".json", ACCOUNTS = "accounts/";
  std::string_view k = key;
  if (!k.ends_with(JSON)) return false;
  k.remove_suffix(JSON.size());
  kind = "hero";
  if (k.starts_with(ACCOUNTS)) {
    kind = "account";
    k.remove_prefix(ACCOUNTS.size());
  }
  if (k.empty() || k.find('/') != std::string_view::npos) return false;
  name = std::string(k);
  return true;
}

std::string key_of(const std::string& kind, const std::string& name) {
  return (kind == "account" ? "accounts/" : "") + name + ".json";
}

// out is touched only on success, so a caller can set a default and then try the body and the
// backup on the same variable. Broken JSON gives a discarded value instead of an exception.
bool parse_object(const char* text, json& out) {
  if (!text) return false;
  json v = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!v.is_object()) return false;
  out = std::move(v);
  return true;
}

std::string trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "unknown error" : s;
}

}  // namespace

// One thread's connection and its last failure. A failed_at at the clock's zero means there is no
// failure to wait for.
struct PgStore::Conn {
  PGconn* pg = nullptr;
  SteadyClock::time_point failed_at{};
  std::string last_error;
  ~Conn() {
    if (pg) PQfinish(pg);
  }
};

// Owns one PGresult and clears it when the next one comes in or the object goes. Pointers from
// text() end with the next run on the same object, while str() copies. Pass it by reference: a
// copy would clear the same result twice.
class PgStore::Result {
 public:
  ~Result() { reset(); }
  void reset(PGresult* r = nullptr) {
    if (r_) PQclear(r_);
    r_ = r;
  }
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  bool null(int row, int col) const { return PQgetisnull(r_, row, col); }
  const char* text(int row, int col) const {
    return null(row, col) ? nullptr : PQgetvalue(r_, row, col);
  }
  std::string str(int row, int col) const {
    const char* t = text(row, col);
    return t ? std::string(t, size_t(PQgetlength(r_, row, col))) : std::string();
  }
  long affected() const { return r_ ? std::atol(PQcmdTuples(r_)) : 0; }
  bool ok() const {
    const ExecStatusType st = r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR;
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  }
  std::string message() const { return trimmed(r_ ? PQresultErrorMessage(r_) : "no answer"); }

 private:
  PGresult* r_ = nullptr;
};

// After the scheme, "u:pw@h/db" becomes "u:***@h/db". An @ behind the first slash belongs to the
// path and a colon behind the @ starts a port; in both cases the URL comes back unchanged.
std::string PgStore::shown_url(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t start = scheme + 3;
  const size_t at = url.find('@', start);
  const size_t slash = url.find('/', start);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return url;
  const size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

std::unique_ptr<PgStore> PgStore::open(const StoreSettings& settings, std::string& error) {
  std::unique_ptr<PgStore> s(new PgStore());
  s->url_ = settings.where;
  s->shown_ = shown_url(settings.where);
  if (settings.lease_seconds > 0) s->lease_seconds_ = settings.lease_seconds;
  s->lease_text_ = std::to_string(s->lease_seconds_);
  // Unique per process: a second server started under the same name must not share leases.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // The zeroed buffer and the length of one less keep host terminated even when the name is cut.
  // Leases compare this whole text, so a restarted server counts as another world and must wait
  // for its old leases to lapse.
  s->world_ = (settings.world.empty() ? std::string(host) : settings.world) + ":" +
              std::to_string(::getpid()) + ":" + Auth::random_hex(4);
  if (!s->prepare_schema(error)) {
    error = "cannot use the database " + s->shown_ + ": " + error;
    return nullptr;
  }
  return s;
}

bool PgStore::prepare_schema(std::string& error) {
  Result r;
  // Two worlds starting at once must not both create or change the tables.
  bool ok = run("BEGIN", {}, r, error) &&
            run("SELECT pg_advisory_xact_lock(7341241)", {}, r, error) &&
            run("CREATE TABLE IF NOT EXISTS wz_schema (version integer NOT NULL)", {}, r, error) &&
            run("SELECT (SELECT max(version) FROM wz_schema),"
                " to_regclass('wz_records') IS NOT NULL",
                {}, r, error);
  int found = 0;
  // Without a stored version the tables are at 1 when wz_records exists and at 0 when the database
  // is empty.
  if (ok) found = r.null(0, 0) ? (r.str(0, 1) == "t" ? 1 : 0) : std::atoi(r.text(0, 0));
  if (ok && found > SCHEMA_VERSION) {
    error = "its tables have version " + std::to_string(found) + ", newer than this program's " +
            std::to_string(SCHEMA_VERSION) +
            " (a newer wolkenzinn made them): run that version, or use another database";
    ok = false;
  }
  // SCHEMA_STEPS[n] leads from version n to n + 1: a database at 1 gets only the ALTER TABLE, an
  // empty one runs both steps. Raising SCHEMA_VERSION needs a new step, or the index runs past the
  // end.
  for (int step = found; ok && step < SCHEMA_VERSION; ++step)
    for (const char* statement : SCHEMA_STEPS[size_t(step)])
      ok = ok && run(statement, {}, r, error);
  const std::string version = std::to_string(SCHEMA_VERSION);
  ok = ok && (found == SCHEMA_VERSION ||
              (run("DELETE FROM wz_schema", {}, r, error) &&
               run("INSERT INTO wz_schema (version) VALUES ($1::integer)", {&version}, r, error)));
  // PostgreSQL takes table changes back with the transaction, so a failed step leaves the old
  // tables and version together. Either ending frees the advisory lock. The rollback reports into
  // ignored so that error keeps the cause.
  if (!ok || !run("COMMIT", {}, r, error)) {
    std::string ignored;
    run("ROLLBACK", {}, r, ignored);
    return false;
  }
  if (found > 0 && found < SCHEMA_VERSION)
    log_line("[store] tables of %s brought from version %d to %d", shown_.c_str(), found,
             SCHEMA_VERSION);
  return true;
}

// Defined here because destroying conns_ needs the complete Conn.
PgStore::~PgStore() = default;

PGconn* PgStore::conn(std::string& error) {
  Conn* c;
  {
    // The lock covers only the map. Each Conn has its own place on the heap, which stays put while
    // other threads add entries, so connecting and waiting can happen outside the lock.
    std::lock_guard lock(mu_);
    auto& slot = conns_[std::this_thread::get_id()];
    if (!slot) slot = std::make_unique<Conn>();
    c = slot.get();
  }
  if (c->pg && PQstatus(c->pg) == CONNECTION_OK) return c->pg;
  const auto now = SteadyClock::now();
  // Less than a second after the start of a failed try the same error is given again, without
  // opening another connection.
  if (c->failed_at != SteadyClock::time_point{} && now - c->failed_at < std::chrono::seconds(1)) {
    error = c->last_error;
    return nullptr;
  }
  if (c->pg) PQfinish(c->pg);
  // A URL's own settings win: later keywords override earlier ones. Over TCP, a database that
  // stops answering in the middle of a statement (a lost machine, a cut network) is given up
  // after about 15 seconds instead of the system's hours.
  const char* keys[] = {
      "connect_timeout",  "application_name", "keepalives_idle", "keepalives_interval",
      "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
  // The arrays pair up by position and end with nullptr. An idle peer is probed after 10 seconds
  // and then twice, 3 seconds apart, about 16 in all; sent data may stay unacknowledged for 15000
  // ms.
  const char* values[] = {"3", "wolkenzinn", "10", "3", "2", "15000", url_.c_str(), nullptr};
  c->pg = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
    c->last_error = trimmed(c->pg ? PQerrorMessage(c->pg) : "out of memory");
    c->failed_at = now;
    error = c->last_error;
    return nullptr;
  }
  c->failed_at = {};
  // A statement never waits for ever: a lost disk under the database fails the save instead.
  PGresult* r = PQexec(c->pg,
                       "SET statement_timeout = '10s'; SET lock_timeout = '5s';"
                       " SET client_min_messages = warning");
  PQclear(r);
  return c->pg;
}

// No parameter types are passed, so the server infers them, and statements that need a number cast
// the text, as in $3::float8. The strings behind params must live until the call returns.
bool PgStore::run(const char* sql, std::initializer_list<const std::string*> params, Result& out,
                  std::string& error, bool* unreachable) {
  if (unreachable) *unreachable = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PGconn* pg = conn(error);
    if (!pg) {
      if (unreachable) *unreachable = true;
      return false;
    }
    std::vector<const char*> values;
    for (const std::string* p : params) values.push_back(p ? p->c_str() : nullptr);
    out.reset(
        PQexecParams(pg, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (out.ok()) return true;
    error = out.message();
    // With the connection still up, the server refused the statement itself, and sending it again
    // would not help.
    if (PQstatus(pg) == CONNECTION_OK) return false;
    // The connection broke (the database restarted, the network dropped): once more on a
    // new one, for statements that may be repeated; a write is retried by its writer instead.
    const bool again = attempt == 0 && std::string_view(sql).starts_with("SELECT");
    if (unreachable) *unreachable = true;
    if (!again) return false;
  }
  return false;
}

bool PgStore::write(const std::string& key, const json& data) {
  std::string kind, name, error;
  if (!split_key(key, kind, name)) {
    log_warning("save failed: %s: not a record of the database", key.c_str());
    return false;
  }
  // The same text as the file store writes.
  const std::string text = data.dump(-1, ' ', false, json::error_handler_t::replace);
  // The SELECT yields no row when another world has a lease on the hero, lapsed or not, and then
  // nothing is stored and affected() is 0. Accounts and heroes without a lease row pass. An update
  // moves the old body to backup, or keeps the old backup where body was NULL.
  Result r;
  // A hero that another world holds is not overwritten: this world lost its lease.
  const bool ok =
      run("INSERT INTO wz_records (kind, name, body) SELECT $1, $2, $3"
          " WHERE $1 <> 'hero' OR NOT EXISTS"
          " (SELECT 1 FROM wz_leases WHERE hero = $2 AND world <> $4)"
          " ON CONFLICT (kind, name, retired) DO UPDATE SET"
          " backup = COALESCE(wz_records.body, wz_records.backup), body = EXCLUDED.body,"
          " version = wz_records.version + 1, saved_at = now()",
          {&kind, &name, &text, &world_}, r, error);
  if (!ok) {
    log_warning("save failed: %s: %s", key.c_str(), error.c_str());
    return false;
  }
  if (r.affected() != 1) {
    log_warning("save failed: %s: the hero is in another world now", key.c_str());
    return false;
  }
  return true;
}

bool PgStore::write_from(const std::string& key, const json& data, const json& base) {
  std::string kind, name, error;
  // A key that names no record goes to write as well, which logs and refuses it.
  if (!split_key(key, kind, name) || kind != "account") return write(key, data);
  Result r;
  // Ends the transaction so that this thread's connection does not stay in it. why may refer to
  // error itself, so the rollback reports into another string.
  auto failed = [&](const std::string& why) {
    std::string ignored;
    run("ROLLBACK", {}, r, ignored);
    log_warning("save failed: %s: %s", key.c_str(), why.c_str());
    return false;
  };
  // The stored version is read under a row lock, so another world's write of the account waits
  // for this one (and this one's merge sees everything stored before it); the version number
  // guards the write as well, should the connection have been replaced in between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The row lock lasts until COMMIT or ROLLBACK. If the connection breaks at the SELECT, run
    // repeats it on a new one where no BEGIN was sent; that lock ends at once, and the version
    // check in the UPDATE guards the row.
    if (!run("BEGIN", {}, r, error) ||
        !run("SELECT body, backup, version FROM wz_records"
             " WHERE kind = $1 AND name = $2 AND retired = '' FOR UPDATE",
             {&kind, &name}, r, error))
      return failed(error);
    bool written = false;
    // A missing row cannot be locked, so two worlds may both get here. The slower insert meets the
    // conflict and changes 0 rows, and its next round finds the other's row.
    if (r.rows() == 0) {
      const std::string text = data.dump(-1, ' ', false, json::error_handler_t::replace);
      if (!run("INSERT INTO wz_records (kind, name, body) VALUES ($1, $2, $3)"
               " ON CONFLICT (kind, name, retired) DO NOTHING",
               {&kind, &name, &text}, r, error))
        return failed(error);
      written = r.affected() == 1;
    } else {
      json theirs = json::object();
      if (!parse_object(r.text(0, 0), theirs)) parse_object(r.text(0, 1), theirs);
      // Copied out now, because the UPDATE reuses r.
      const std::string version = r.str(0, 2);
      json next = data;
      // When the stored record still equals base, nobody changed it meanwhile and data goes in as
      // it is. Otherwise both changes are merged over base.
      if (theirs != base) {
        // A record made here as new must not replace one made elsewhere meanwhile.
        if (base.is_null()) return failed("made elsewhere meanwhile");
        std::vector<std::string> both;
        next = merge_record(base, data, theirs, &both);
        if (next != data) {
          std::string mine;
          for (const std::string& path : both) mine += (mine.empty() ? "" : ", ") + path;
          log_warning("[store] %s was changed elsewhere meanwhile: both changes kept%s",
                      key.c_str(), mine.empty() ? "" : (" (this one's for " + mine + ")").c_str());
        }
      }
      const std::string text = next.dump(-1, ' ', false, json::error_handler_t::replace);
      // With version 7 read, the row changes only while it is still 7, and then holds 8. A write
      // in between leaves 0 rows changed, which leads to another round.
      if (!run("UPDATE wz_records SET backup = COALESCE(body, backup), body = $3,"
               " version = version + 1, saved_at = now()"
               " WHERE kind = $1 AND name = $2 AND retired = '' AND version = $4::bigint",
               {&kind, &name, &text, &version}, r, error))
        return failed(error);
      written = r.affected() == 1;
    }
    if (written) {
      if (!run("COMMIT", {}, r, error)) return failed(error);
      return true;
    }
    // Made or written elsewhere in between (only without the lock): once more.
    std::string ignored;
    run("ROLLBACK", {}, r, ignored);
  }
  return failed("changed elsewhere again and again");
}

// False is kept for a failed query. A missing record, a key that names none and a row with no
// readable text all give true and an empty object, so a caller can tell "nothing there" from a
// database that is away.
bool PgStore::read(const std::string& key, json& out) {
  out = json::object();
  std::string kind, name, error;
  if (!split_key(key, kind, name)) return true;
  Result r;
  if (!run("SELECT body, backup FROM wz_records WHERE kind = $1 AND name = $2 AND retired = ''",
           {&kind, &name}, r, error)) {
    log_warning("cannot read %s: %s", key.c_str(), error.c_str());
    return false;
  }
  if (r.rows() == 0) return true;
  if (parse_object(r.text(0, 0), out)) return true;
  if (parse_object(r.text(0, 1), out)) {
    log_warning("restored %s from backup", key.c_str());
    return true;
  }
  out = json::object();
  return true;
}

bool PgStore::exists(const std::string& key) {
  std::string kind, name, error;
  if (!split_key(key, kind, name)) return false;
  Result r;
  // A failed query answers true, so a name does not look free while the database is away. A row
  // with neither body nor backup counts as missing.
  if (!run("SELECT 1 FROM wz_records WHERE kind = $1 AND name = $2 AND retired = ''"
           " AND (body IS NOT NULL OR backup IS NOT NULL)",
           {&kind, &name}, r, error))
    return true;
  return r.rows() > 0;
}

// Moves the live row by changing its retired column, part of the primary key, which frees the key
// for a new record. An empty suffix is refused because it marks the live row, which the DELETE
// would remove. The transaction keeps the older copy if the move fails.
void PgStore::retire(const std::string& key, const std::string& suffix) {
  std::string kind, name, error;
  if (!split_key(key, kind, name) || suffix.empty()) return;
  Result r;
  // An older retirement under the same suffix gives way, as a renamed file replaces another.
  const bool ok = run("BEGIN", {}, r, error) &&
                  run("DELETE FROM wz_records WHERE kind = $1 AND name = $2 AND retired = $3",
                      {&kind, &name, &suffix}, r, error) &&
                  run("UPDATE wz_records SET retired = $3, saved_at = now()"
                      " WHERE kind = $1 AND name = $2 AND retired = ''",
                      {&kind, &name, &suffix}, r, error) &&
                  run("COMMIT", {}, r, error);
  if (!ok) {
    std::string ignored;
    run("ROLLBACK", {}, r, ignored);
    log_warning("cannot retire %s: %s", key.c_str(), error.c_str());
  }
}

// Copies the live row and leaves it in place. A copy already kept under that suffix stays as it
// is, and the answer is then false, as it is without a live row.
bool PgStore::keep_aside(const std::string& key, const std::string& suffix) {
  std::string kind, name, error;
  if (!split_key(key, kind, name)) return false;
  Result r;
  if (!run("INSERT INTO wz_records (kind, name, retired, body, backup)"
           " SELECT kind, name, $3, body, backup FROM wz_records"
           " WHERE kind = $1 AND name = $2 AND retired = '' ON CONFLICT DO NOTHING",
           {&kind, &name, &suffix}, r, error))
    return false;
  return r.affected() > 0;
}

// All heroes are fetched before the first call of fn, into a result of this call's own, so fn may
// use the store itself. A hero with no readable text still reaches fn, as an empty object.
void PgStore::each_hero(const std::function<void(const std::string&, const json&)>& fn) {
  std::string error;
  Result r;
  if (!run("SELECT name, body, backup FROM wz_records WHERE kind = 'hero' AND retired = ''"
           " ORDER BY name",
           {}, r, error)) {
    log_warning("cannot read the heroes: %s", error.c_str());
    return;
  }
  for (int i = 0; i < r.rows(); ++i) {
    const std::string key = key_of("hero", r.str(i, 0));
    json v = json::object();
    if (!parse_object(r.text(i, 1), v) && parse_object(r.text(i, 2), v))
      log_warning("restored %s from backup", key.c_str());
    fn(key, v);
  }
}

// Lists retired rows too, with their texts unparsed. A row gives up to two entries, body (column
// 3) before backup (column 4); a NULL column gives none instead of an empty text.
bool PgStore::entries(std::vector<RecordEntry>& out, std::string& error) {
  out.clear();
  Result r;
  if (!run("SELECT kind, name, retired, body, backup FROM wz_records"
           " ORDER BY kind, name, retired",
           {}, r, error))
    return false;
  for (int i = 0; i < r.rows(); ++i) {
    for (int col : {3, 4}) {
      if (r.null(i, col)) continue;
      out.push_back(
          RecordEntry{key_of(r.str(i, 0), r.str(i, 1)), r.str(i, 2), col == 4, r.str(i, col)});
    }
  }
  return true;
}

// Sets one column only, so the body and backup of a record can come in either order without wiping
// each other. Leases are not looked at, and an existing row keeps its version number.
bool PgStore::put(const RecordEntry& entry, std::string& error) {
  std::string kind, name;
  if (!split_key(entry.key, kind, name)) {
    error = entry.key + " is not a record name";
    return false;
  }
  Result r;
  const char* sql =
      entry.backup ? "INSERT INTO wz_records (kind, name, retired, backup) VALUES ($1, $2, $3, $4)"
                     " ON CONFLICT (kind, name, retired) DO UPDATE SET backup = EXCLUDED.backup"
                   : "INSERT INTO wz_records (kind, name, retired, body) VALUES ($1, $2, $3, $4)"
                     " ON CONFLICT (kind, name, retired) DO UPDATE SET body = EXCLUDED.body";
  if (!run(sql, {&kind, &name, &entry.retired, &entry.text}, r, error)) {
    error = record_file_name(entry) + ": " + error;
    return false;
  }
  return true;
}

LeaseAnswer PgStore::take_lease(const std::string& hero_key) {
  std::string kind, name, error;
  if (!split_key(hero_key, kind, name)) return {};
  // The times come from the database's now(), so worlds whose clocks differ agree on when a lease
  // has lapsed.
  Result r;
  bool unreachable = false;
  // Taken when free, lapsed, or already this world's (a takeover inside the world).
  if (!run("INSERT INTO wz_leases (hero, world, expires_at)"
           " VALUES ($1, $2, now() + $3::float8 * interval '1 second')"
           " ON CONFLICT (hero) DO UPDATE SET world = EXCLUDED.world,"
           " expires_at = EXCLUDED.expires_at"
           " WHERE wz_leases.world = EXCLUDED.world OR wz_leases.expires_at < now()"
           " RETURNING world",
           {&name, &world_, &lease_text_}, r, error, &unreachable)) {
    log_warning("cannot take the lease of %s: %s", hero_key.c_str(), error.c_str());
    return {LeaseAnswer::unreachable, {}};
  }
  // RETURNING gives a row when the lease was inserted or updated, and none when another world's
  // lease still runs.
  if (r.rows() == 1) return {};
  LeaseAnswer held{LeaseAnswer::held, {}};
  // The lease may be released between the two statements; holder then stays empty while the answer
  // is still held.
  if (run("SELECT world FROM wz_leases WHERE hero = $1", {&name}, r, error) && r.rows() == 1)
    held.holder = r.str(0, 0);
  return held;
}

// Extends each lease row under this world's name, even a lapsed one that nobody has taken. A hero
// taken over by another world is missing from held, so the caller can find its losses there. On
// failure held stays as it was.
bool PgStore::renew_leases(std::vector<std::string>* held) {
  std::string error;
  Result r;
  if (!run("UPDATE wz_leases SET expires_at = now() + $2::float8 * interval '1 second'"
           " WHERE world = $1 RETURNING hero",
           {&world_, &lease_text_}, r, error)) {
    log_warning("cannot renew the hero leases: %s", error.c_str());
    return false;
  }
  if (held) {
    held->clear();
    for (int i = 0; i < r.rows(); ++i) held->push_back(key_of("hero", r.str(i, 0)));
  }
  return true;
}

// Asking for the world as well spares a lease that another world has taken meanwhile.
void PgStore::release_lease(const std::string& hero_key) {
  std::string kind, name, error;
  if (!split_key(hero_key, kind, name)) return;
  Result r;
  if (!run("DELETE FROM wz_leases WHERE hero = $1 AND world = $2", {&name, &world_}, r, error))
    log_warning("cannot release the lease of %s: %s (it lapses by itself)", hero_key.c_str(),
                error.c_str());
}

}  // namespace wz
