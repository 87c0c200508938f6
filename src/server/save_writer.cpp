#include "server/save_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string_view>

#include "core/log.h"
#include "core/store.h"

namespace wz {

namespace {

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

SaveWriter::SaveWriter(bool threaded) {
  if (threaded) thread_ = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SaveWriter::write(const std::string& path, json record) {
  if (!thread_.joinable()) {
    write_now(path, record);
    return;
  }
  auto shared = std::make_shared<const json>(std::move(record));
  {
    std::lock_guard lock(mu_);
    auto [it, added] = waiting_.try_emplace(path, shared);
    if (added)
      order_.push_back(path);
    else
      it->second = std::move(shared);
  }
  wake_.notify_one();
}

void SaveWriter::write_confirmed(const std::string& path, json record,
                                 std::function<void(bool)> done) {
  if (!thread_.joinable()) {
    const bool ok = write_now(path, record, false);
    if (done) done(ok);
    return;
  }
  {
    std::lock_guard lock(mu_);
    confirm_[path].push_back(std::move(done));
  }
  write(path, std::move(record));
}

size_t SaveWriter::poll() {
  std::vector<std::pair<std::function<void(bool)>, bool>> ready;
  {
    std::lock_guard lock(mu_);
    ready.swap(confirmed_);
  }
  for (auto& [done, ok] : ready)
    if (done) done(ok);
  return ready.size();
}

json SaveWriter::read(const std::string& path) {
  {
    std::lock_guard lock(mu_);
    auto it = waiting_.find(path);
    if (it != waiting_.end()) return *it->second;
    if (writing_ && writing_path_ == path) return *writing_;
  }
  // Nothing pending for the path, and only the caller hands writes over: the file is current.
  return Store::read(path);
}

bool SaveWriter::exists(const std::string& path) {
  {
    std::lock_guard lock(mu_);
    if (busy_with(path)) return true;
  }
  return file_exists(path) || file_exists(path + ".bak");
}

void SaveWriter::retire(const std::string& path, const std::string& suffix) {
  {
    std::unique_lock lock(mu_);
    done_.wait(lock, [&] { return !busy_with(path); });
    last_text_.erase(path);
  }
  Store::retire(path, suffix);
}

void SaveWriter::flush() {
  std::unique_lock lock(mu_);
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
  return waiting_.count(path) || (writing_ && writing_path_ == path);
}

void SaveWriter::run() {
  // Below the tick thread when both want the same core; the disk is the slow part anyway.
  ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !order_.empty(); });
    if (order_.empty()) break;  // stopping, and everything is written
    writing_path_ = std::move(order_.front());
    order_.pop_front();
    auto it = waiting_.find(writing_path_);
    writing_ = std::move(it->second);
    waiting_.erase(it);
    // The confirmations handed over until now are answered by this write.
    std::vector<std::function<void(bool)>> confirms;
    if (auto c = confirm_.find(writing_path_); c != confirm_.end()) {
      confirms = std::move(c->second);
      confirm_.erase(c);
    }
    lock.unlock();
    bool ok = false;
    try {
      ok = write_now(writing_path_, *writing_, confirms.empty());
    } catch (const std::exception& e) {
      log_warning("save failed: %s (%s)", writing_path_.c_str(), e.what());
    } catch (...) {
      log_warning("save failed: %s", writing_path_.c_str());
    }
    lock.lock();
    for (auto& done : confirms) confirmed_.emplace_back(std::move(done), ok);
    writing_.reset();
    writing_path_.clear();
    done_.notify_all();
  }
}

bool SaveWriter::write_now(const std::string& path, const json& record, bool may_skip) {
  // The same text as Store writes.
  const size_t hash =
      std::hash<std::string_view>{}(record.dump(-1, ' ', false, json::error_handler_t::replace));
  if (may_skip) {
    std::lock_guard lock(mu_);
    auto it = last_text_.find(path);
    if (it != last_text_.end() && it->second.hash == hash && it->second.times >= 2) {
      ++unchanged_;
      return true;
    }
  }
  const bool ok = Store::write(path, record);
  std::lock_guard lock(mu_);
  if (ok) {
    Written& w = last_text_[path];
    w.hash = hash;
    ++w.times;
    ++written_;
  } else {
    last_text_.erase(path);
  }
  return ok;
}

}  // namespace wz
