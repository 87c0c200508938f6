#pragma once
// Where the world's hero and account records go. Each record goes through the record store
// (files: temporary file, fsync, backup, rename; or the database); with a writer thread the world
// only hands the record over and goes on, so a slow disk never stalls a tick or a call. The one
// deliberate exception to the server's single thread: the thread touches nothing but the records
// handed to it and the files, and the rules below keep the files as a synchronous writer would
// leave them:
//  - one writer, so two writes of one file never overlap, and files are written in the order
//    they were handed over;
//  - a newer version of a file replaces one still waiting, so the last version handed over is
//    always the one that ends on disk;
//  - reads and existence checks see a version still waiting as if it were written already;
//  - retiring a file waits for its pending write, and the destructor writes everything that is
//    still waiting before it returns.
// A record whose text is the one this writer last put in that file (by a 64-bit hash of the
// text) is not written again once the file has a backup, so an unchanged hero costs no fsync.
// A write that fails (full disk, lost permission, a database that is gone) is never taken for
// done: it is counted, reported to the world through `take_news`, and tried again every
// RETRY_SECONDS with the newest version handed over, until it succeeds.
// With a store that leases heroes (a database shared by several worlds) the thread also renews
// this world's leases every third of their time, and gives a hero's lease back only once the
// last version handed over for it is stored: another world never loads a hero whose progress
// is still on its way.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/record.h"
#include "core/record_store.h"

namespace wz {

class SaveWriter {
 public:
  // threaded false: every write happens in the call, on the caller's thread. Without a store
  // the paths handed over are file paths (a FileStore without a root).
  explicit SaveWriter(bool threaded, std::shared_ptr<RecordStore> store = nullptr);
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // `base`: the version the record was made from (null: read as absent), for a store several
  // worlds share (RecordStore::write_from); none for records that only this world writes.
  void write(const std::string& path, json record, const json* base = nullptr);
  // Hands the record over like write() (it is written even when unchanged) and calls done(ok)
  // from poll() once it is on disk or its write has failed: for what the player is told is
  // there (a new account, a new hero). Such a write is not retried: its caller has answered
  // the failure. Without a thread it writes and calls done at once.
  void write_confirmed(const std::string& path, json record, std::function<void(bool)> done,
                       const json* base = nullptr);
  // Runs the confirmations of the writes finished since the last call (at most `max`, the
  // oldest), on the caller's thread.
  size_t poll(size_t max = SIZE_MAX);
  // The record as the store will hold it: a waiting version, else the store's. `unreachable`
  // (when given) tells an empty answer of a store that could not be asked from an absent record.
  json read(const std::string& path, bool* unreachable = nullptr);
  // P or P.bak on disk, or a version waiting to be written.
  bool exists(const std::string& path);
  // RecordStore::retire once the file's pending write is done.
  void retire(const std::string& path, const std::string& suffix);
  // Returns once everything handed over so far is on disk (or has failed with its warning).
  void flush();

  // Claims the hero of this record for this world (and keeps a release still waiting from
  // happening). Asks the store on the caller's thread: a store reader, never the tick.
  LeaseAnswer take_lease(const std::string& path);
  // Keeps a lease taken before from being given back by a release still waiting; false when
  // it went back meanwhile (or was lost). Never waits for the store.
  bool keep_lease(const std::string& path);
  // Gives the lease back once everything handed over for the path is stored; the writer thread
  // tells the store, so the caller never waits for it.
  void release_after(const std::string& path);
  // Renews the leases when a third of their time has passed; the thread does it by itself.
  void renew_leases_if_due();
  // Like flush(), for at most `seconds`; false when writes were still under way then.
  bool flush_for(double seconds);

  bool threaded() const { return thread_.joinable(); }
  RecordStore& store() { return *store_; }

  static constexpr double RETRY_SECONDS = 5.0;
  // Paths whose write failed, and paths written again after a failure, since the last call.
  // `lost`: heroes another world took while this one could not renew their leases (the
  // database was away longer than a lease); their records are no longer written from here.
  struct News {
    std::vector<std::string> failed, recovered, lost;
  };
  News take_news();
  // Failed writes since the start (each retry that fails counts again); files waiting for a
  // retry now.
  uint64_t failures() const;
  size_t failing() const;
  // Tries the failed writes once more now (the thread also does so every RETRY_SECONDS).
  void retry_failed();
  // Files written and writes skipped because the record had not changed, since the start.
  uint64_t written() const;
  uint64_t unchanged() const;

 private:
  void run();
  // Writes unless the text is the one last written to the path (and may_skip); true when the
  // record is on disk. A failed write is kept for a retry when `retry`.
  bool write_now(const std::string& path, const json& record, bool may_skip = true,
                 bool retry = true);
  // Under the lock: counts a failed write and keeps the record for its retry.
  void note_failure(const std::string& path, const json& record);
  // Under the lock: hands the failed records over again, unless a newer version is on its way.
  void requeue_failed();
  bool busy_with(const std::string& path) const;
  // Under the lock: the base of a version handed over, and what it becomes after a write.
  void note_base(const std::string& path, const json* base);
  void settle_base(const std::string& path, const json& record, bool stored);
  // Tells the store of the releases whose paths have nothing on its way any more.
  void give_back_leases();
  void renew_now();

  std::shared_ptr<RecordStore> store_;
  mutable std::mutex mu_;
  std::condition_variable wake_, done_;
  std::unordered_map<std::string, std::shared_ptr<const json>> waiting_;
  std::deque<std::string> order_;  // each waiting path once, oldest first
  std::string writing_path_;
  std::shared_ptr<const json> writing_;
  struct Written {
    size_t hash = 0;  // of the text last written
    int times = 0;    // written by this writer; from 2 on P.bak holds a whole version too
  };
  std::unordered_map<std::string, Written> last_text_;
  uint64_t written_ = 0, unchanged_ = 0, failures_ = 0;
  // The base of the oldest version of each path not stored yet (waiting, being written or
  // failed), for writes made from one: what the store holds unless someone else wrote since.
  std::unordered_map<std::string, std::shared_ptr<const json>> bases_;
  // The newest version of each file whose write failed, waiting for its retry.
  std::unordered_map<std::string, std::shared_ptr<const json>> failed_;
  News news_;
  // Confirmations waiting for their path's next write, and those whose write is done.
  std::unordered_map<std::string, std::vector<std::function<void(bool)>>> confirm_;
  std::vector<std::pair<std::function<void(bool)>, bool>> confirmed_;
  bool stop_ = false;
  // The store's lease statements one at a time (a release and a new claim of the same hero
  // must not cross); never taken by the tick thread when there is a writer thread.
  std::mutex lease_mu_;
  // Under mu_: releases waiting for their path's writes, leases taken and not given back,
  // records not to be written any more.
  std::unordered_set<std::string> release_;
  bool releases_due_ = false;
  std::unordered_set<std::string> held_;
  std::unordered_set<std::string> lost_;
  std::chrono::steady_clock::time_point next_renew_{};
  std::thread thread_;
};

}  // namespace wz
