/*
 * Stores records through a RecordStore, either on the caller's thread or through one writer
 * thread. With the thread, write() keeps the newest version of a path in waiting_ and its turn in
 * order_; run() takes the oldest path and write_now() stores it. The outcome lands in failed_,
 * news_ or confirmed_, which the caller collects with take_news() and poll(). mu_ guards these
 * members and is not held during store calls; lease_mu_ keeps lease statements apart and is taken
 * before mu_, never after it.
 */
#include "server/save_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <string_view>

#include "core/file_store.h"
#include "core/log.h"

namespace wz {

SaveWriter::SaveWriter(bool threaded, std::shared_ptr<RecordStore> store)
    : store_(store ? std::move(store) : std::make_shared<FileStore>(std::string())) {
  // Without the thread, thread_ stays unjoinable; the other methods test joinable() to choose
  // between queueing and writing in place.
  if (threaded) thread_ = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mu_);
      // Set under mu_, so the thread cannot miss it between testing its condition and falling
      // asleep.
      stop_ = true;
    }
    wake_.notify_all();
    // run() ends only with an empty order_, so waiting versions have had their attempt by now.
    // After the join no other thread uses the maps, and the loop below needs no lock.
    thread_.join();
  }
  // A last try for what failed before; whatever still fails is named, never passed over.
  for (auto it = failed_.begin(); it != failed_.end();) {
    const auto base = bases_.find(it->first);
    if (base != bases_.end() ? store_->write_from(it->first, *it->second, *base->second)
                             : store_->write(it->first, *it->second)) {
      it = failed_.erase(it);
    } else {
      log_warning("[server] not saved at the stop: %s", it->first.c_str());
      ++it;
    }
  }
  // A path that is still in failed_ keeps its lease here, because give_back_leases() passes over
  // it.
  give_back_leases();
}

LeaseAnswer SaveWriter::take_lease(const std::string& path) {
  // Always the lease lock first, then the writer's.
  std::lock_guard leases(lease_mu_);
  {
    std::lock_guard lock(mu_);
    release_.erase(path);
  }
  LeaseAnswer answer = store_->take_lease(path);
  if (answer.kind == LeaseAnswer::granted && store_->has_leases()) {
    std::lock_guard lock(mu_);
    held_.insert(path);
    // A lease granted again lifts the block that makes write() drop records of a lost path.
    lost_.erase(path);
  }
  return answer;
}

bool SaveWriter::keep_lease(const std::string& path) {
  if (!store_->has_leases()) return true;
  std::lock_guard lock(mu_);
  release_.erase(path);
  return held_.count(path) > 0;
}

void SaveWriter::release_after(const std::string& path) {
  if (!store_->has_leases()) return;
  {
    std::lock_guard lock(mu_);
    release_.insert(path);
    // release_ names the paths, this flag wakes run(): a path that has to wait stays in release_
    // without keeping the thread spinning.
    releases_due_ = true;
  }
  // The statement is the writer's: the caller (the tick) never waits for the database.
  if (thread_.joinable())
    wake_.notify_one();
  else
    give_back_leases();
}

void SaveWriter::give_back_leases() {
  if (!store_->has_leases()) return;
  std::lock_guard leases(lease_mu_);
  std::vector<std::string> now;
  {
    std::lock_guard lock(mu_);
    releases_due_ = false;
    // Something still on its way (or failed) is stored first: the lease goes back after it.
    for (auto it = release_.begin(); it != release_.end();) {
      if (busy_with(*it) || failed_.count(*it)) {
        ++it;
        continue;
      }
      // No longer held before the store is told, so keep_lease() answers false from here on and
      // nobody relies on a lease that is about to go.
      held_.erase(*it);
      now.push_back(*it);
      it = release_.erase(it);
    }
  }
  // mu_ is free again, but lease_mu_ is still held: a take_lease() for the same path waits until
  // this release is through.
  for (const std::string& path : now) store_->release_lease(path);
}

void SaveWriter::renew_now() {
  // Set before the store is asked, so a renewal that fails is also tried again only after a third
  // of the lease time: with 30 seconds, 10 seconds later.
  next_renew_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(store_->lease_seconds() / 3.0));
  // Under the lease lock: a lease taken meanwhile must not look lost.
  std::lock_guard leases(lease_mu_);
  std::vector<std::string> still;
  // Without an answer nothing counts as lost; held_ stays as it is until a later renewal succeeds.
  if (!store_->renew_leases(&still)) return;
  std::unordered_set<std::string> kept(still.begin(), still.end());
  std::lock_guard lock(mu_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (kept.count(*it)) {
      ++it;
      continue;
    }
    // Held here but not among the renewed ones: the lease is lost. Its failed version and base go
    // too, so that no retry stores them over the new holder's record.
    lost_.insert(*it);
    news_.lost.push_back(*it);
    failed_.erase(*it);
    bases_.erase(*it);
    release_.erase(*it);
    it = held_.erase(it);
  }
}

void SaveWriter::renew_leases_if_due() {
  // With a thread, run() renews by itself, so next_renew_ is used by one thread only.
  if (thread_.joinable() || !store_->has_leases()) return;
  if (std::chrono::steady_clock::now() >= next_renew_) renew_now();
}

bool SaveWriter::flush_for(double seconds) {
  std::unique_lock lock(mu_);
  return done_.wait_for(lock, std::chrono::duration<double>(seconds),
                        [&] { return order_.empty() && !writing_; });
}

void SaveWriter::note_base(const std::string& path, const json* base) {
  // A version still to be stored keeps its base: the store still holds what that was made from.
  if (busy_with(path) || failed_.count(path)) return;
  if (base)
    bases_[path] = std::make_shared<const json>(*base);
  else
    bases_.erase(path);
}

// Called under mu_ after each attempt. With base 1, version 2 just stored and version 3 waiting,
// the base becomes 2; had version 2 failed, it would stay 1. With nothing newer waiting, the base
// is dropped unless a failed version still needs it for its retry.
void SaveWriter::settle_base(const std::string& path, const json& record, bool stored) {
  if (waiting_.count(path)) {
    // The newer version was made from this one (reads see it from the moment it was handed).
    if (stored && bases_.count(path)) bases_[path] = std::make_shared<const json>(record);
  } else if (stored || !failed_.count(path)) {
    bases_.erase(path);
  }
}

void SaveWriter::write(const std::string& path, json record, const json* base) {
  {
    std::lock_guard lock(mu_);
    if (lost_.count(path)) return;  // another world's hero now
    // Must come before the path is queued and before failed_ is cleared: note_base() looks at both
    // to see whether an older, unstored version already has a base that has to stay.
    note_base(path, base);
  }
  if (!thread_.joinable()) {
    write_now(path, record);
    return;
  }
  auto shared = std::make_shared<const json>(std::move(record));
  {
    std::lock_guard lock(mu_);
    failed_.erase(path);  // the newer version is the one to retry if it fails too
    // A path already waiting gets the new version but keeps its turn: with A and B queued, a new A
    // is still written before B.
    auto [it, added] = waiting_.try_emplace(path, shared);
    if (added)
      order_.push_back(path);
    else
      it->second = std::move(shared);
  }
  wake_.notify_one();
}

void SaveWriter::write_confirmed(const std::string& path, json record,
                                 std::function<void(bool)> done, const json* base) {
  if (!thread_.joinable()) {
    {
      std::lock_guard lock(mu_);
      note_base(path, base);
    }
    // Neither skipped as unchanged nor kept for a retry, since done reports the result of this
    // very attempt.
    const bool ok = write_now(path, record, false, false);
    if (done) done(ok);
    return;
  }
  {
    std::lock_guard lock(mu_);
    if (lost_.count(path)) {
      // Even a refusal goes through poll(), so with a thread done never runs inside this call.
      confirmed_.emplace_back(std::move(done), false);
      return;
    }
    // Registered before write() queues the record; otherwise the thread could finish the write
    // before its confirmation is there.
    confirm_[path].push_back(std::move(done));
  }
  write(path, std::move(record), base);
}

size_t SaveWriter::poll(size_t max) {
  std::vector<std::pair<std::function<void(bool)>, bool>> ready;
  {
    std::lock_guard lock(mu_);
    if (max >= confirmed_.size()) {
      ready.swap(confirmed_);
    } else {
      // With max 2 and five finished, the two oldest are taken and three stay for the next call.
      ready.assign(std::make_move_iterator(confirmed_.begin()),
                   std::make_move_iterator(confirmed_.begin() + ptrdiff_t(max)));
      confirmed_.erase(confirmed_.begin(), confirmed_.begin() + ptrdiff_t(max));
    }
  }
  // Run without mu_, because a confirmation may call back into this writer and the mutex is not
  // recursive.
  for (auto& [done, ok] : ready)
    if (done) done(ok);
  return ready.size();
}

json SaveWriter::read(const std::string& path, bool* unreachable) {
  if (unreachable) *unreachable = false;
  {
    std::lock_guard lock(mu_);
    auto it = waiting_.find(path);
    // Newest first: with version 3 waiting and version 2 being written, the caller gets 3.
    if (it != waiting_.end()) return *it->second;
    if (writing_ && writing_path_ == path) return *writing_;
    // A version whose write failed is newer than the file: a hero entering again must not go
    // back to what the disk still holds.
    if (auto f = failed_.find(path); f != failed_.end()) return *f->second;
  }
  // Nothing pending for the path, and only the caller hands writes over: the store is current.
  json out;
  const bool asked = store_->read(path, out);
  if (unreachable) *unreachable = !asked;
  return out;
}

bool SaveWriter::exists(const std::string& path) {
  {
    std::lock_guard lock(mu_);
    if (busy_with(path) || failed_.count(path)) return true;
  }
  return store_->exists(path);
}

void SaveWriter::retire(const std::string& path, const std::string& suffix) {
  {
    std::unique_lock lock(mu_);
    done_.wait(lock, [&] { return !busy_with(path); });
    // Forgotten so that a later record with the same text is really written, not skipped as
    // unchanged.
    last_text_.erase(path);
    failed_.erase(path);  // a retired hero is not written back
    bases_.erase(path);
  }
  store_->retire(path, suffix);
}

void SaveWriter::flush() {
  std::unique_lock lock(mu_);
  // A failed write ends the wait as well; its version then sits in failed_, which is not looked at
  // here.
  done_.wait(lock, [&] { return order_.empty() && !writing_; });
}

uint64_t SaveWriter::written() const {
  std::lock_guard lock(mu_);
  return written_;
}

uint64_t SaveWriter::unchanged() const {
  std::lock_guard lock(mu_);
  return unchanged_;
}

bool SaveWriter::busy_with(const std::string& path) const {
  // The caller holds mu_. The version being written has already left waiting_, so both places
  // count.
  return waiting_.count(path) || (writing_ && writing_path_ == path);
}

SaveWriter::News SaveWriter::take_news() {
  std::lock_guard lock(mu_);
  News out;
  std::swap(out, news_);
  return out;
}

uint64_t SaveWriter::failures() const {
  std::lock_guard lock(mu_);
  return failures_;
}

size_t SaveWriter::failing() const {
  std::lock_guard lock(mu_);
  return failed_.size();
}

void SaveWriter::requeue_failed() {
  for (const auto& [path, record] : failed_) {
    if (busy_with(path)) continue;
    // The entry also stays in failed_ until a write succeeds, and both maps share the one record.
    waiting_.emplace(path, record);
    order_.push_back(path);
  }
}

void SaveWriter::retry_failed() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mu_);
      requeue_failed();
    }
    wake_.notify_one();
    return;
  }
  std::vector<std::pair<std::string, std::shared_ptr<const json>>> list;
  {
    std::lock_guard lock(mu_);
    // Copied because write_now() takes mu_ itself and changes failed_, which would upset a loop
    // over it. The copied pointers also keep each record alive meanwhile.
    list.assign(failed_.begin(), failed_.end());
  }
  for (const auto& [path, record] : list) write_now(path, *record);
}

void SaveWriter::run() {
  // Below the tick thread when both want the same core; the disk is the slow part anyway.
  ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
  std::unique_lock lock(mu_);
  const auto ready = [&] { return stop_ || !order_.empty() || releases_due_; };
  const bool leasing = store_->has_leases();
  using SteadyClock = std::chrono::steady_clock;
  for (;;) {
    // Renewed even while writes keep coming: a busy world must not lose its heroes.
    if (leasing && SteadyClock::now() >= next_renew_) {
      // renew_now() takes lease_mu_ and then mu_, so mu_ must be let go first.
      lock.unlock();
      renew_now();
      lock.lock();
    }
    // Sleeps until the next renewal or retry, whichever is earlier: with a renewal due in 10
    // seconds and a failed write, 5 seconds. With neither, it waits without a limit.
    auto until = leasing ? next_renew_ : SteadyClock::time_point::max();
    if (!failed_.empty())
      until =
          std::min(until, SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(RETRY_SECONDS)));
    if (until == SteadyClock::time_point::max()) {
      wake_.wait(lock, ready);
    } else if (!wake_.wait_until(lock, until, ready)) {
      // Waking for a renewal requeues failed versions too, so a retry can come sooner than
      // RETRY_SECONDS.
      if (!failed_.empty()) requeue_failed();
      continue;
    }
    if (releases_due_) {
      lock.unlock();
      give_back_leases();
      lock.lock();
    }
    if (order_.empty()) {
      if (stop_) break;  // everything is written
      continue;
    }
    writing_path_ = std::move(order_.front());
    order_.pop_front();
    auto it = waiting_.find(writing_path_);
    writing_ = std::move(it->second);
    // Out of waiting_ from here on, so a version handed over during the write gets a new turn in
    // order_ instead of replacing the one being stored.
    waiting_.erase(it);
    // The confirmations handed over until now are answered by this write.
    std::vector<std::function<void(bool)>> confirms;
    if (auto c = confirm_.find(writing_path_); c != confirm_.end()) {
      confirms = std::move(c->second);
      confirm_.erase(c);
    }
    const bool confirmed = !confirms.empty();
    lock.unlock();
    bool ok = false;
    try {
      // Read without mu_: only this thread changes writing_ and writing_path_, and it does so
      // under the lock.
      ok = write_now(writing_path_, *writing_, !confirmed, !confirmed);
    } catch (const std::exception& e) {
      log_warning("save failed: %s (%s)", writing_path_.c_str(), e.what());
      lock.lock();
      // An exception skips the bookkeeping at the end of write_now(), so the version is put aside
      // for its retry here.
      if (!confirmed) note_failure(writing_path_, *writing_);
      lock.unlock();
    }
    lock.lock();
    for (auto& done : confirms) confirmed_.emplace_back(std::move(done), ok);
    // Cleared before the notification, since flush() and retire() test writing_ when they wake.
    writing_.reset();
    writing_path_.clear();
    done_.notify_all();
    // A lease waiting for this write goes back now.
    if (!release_.empty()) releases_due_ = true;
  }
}

void SaveWriter::note_failure(const std::string& path, const json& record) {
  // What the store holds after a failed attempt is uncertain, so the next version must not be
  // skipped by its hash.
  last_text_.erase(path);
  ++failures_;
  news_.failed.push_back(path);
  failed_[path] = std::make_shared<const json>(record);
}

bool SaveWriter::write_now(const std::string& path, const json& record, bool may_skip, bool retry) {
  // The same text as Store writes.
  const size_t hash =
      std::hash<std::string_view>{}(record.dump(-1, ' ', false, json::error_handler_t::replace));
  if (may_skip) {
    bool unchanged = false;
    {
      std::lock_guard lock(mu_);
      auto it = last_text_.find(path);
      // Three equal records in a row: the first two are written and bring times to 2, the third is
      // skipped.
      unchanged = it != last_text_.end() && it->second.hash == hash && it->second.times >= 2;
      if (unchanged) ++unchanged_;
    }
    if (unchanged) {
      {
        std::lock_guard lock(mu_);
        settle_base(path, record, true);
      }
      // Without a thread no one else would hand back a lease that was waiting for this path.
      if (!thread_.joinable()) give_back_leases();
      return true;
    }
  }
  std::shared_ptr<const json> base;
  {
    std::lock_guard lock(mu_);
    // The shared pointer keeps the base alive during the store call, even if bases_ changes
    // meanwhile.
    if (auto b = bases_.find(path); b != bases_.end()) base = b->second;
  }
  const bool ok = base ? store_->write_from(path, record, *base) : store_->write(path, record);
  if (ok && !thread_.joinable()) give_back_leases();
  std::lock_guard lock(mu_);
  if (ok) {
    Written& w = last_text_[path];
    w.hash = hash;
    ++w.times;
    ++written_;
    if (failed_.erase(path)) news_.recovered.push_back(path);
  } else if (retry) {
    note_failure(path, record);
  } else {
    last_text_.erase(path);
    ++failures_;
  }
  settle_base(path, record, ok);
  return ok;
}

}  // namespace wz
