/*
 * Wraps a Boost.Asio io_context: timers, posted calls and signals become handlers that run on
 * whichever thread drives the loop. Each way of driving it first restarts a stopped context, which
 * would otherwise return at once. Callbacks run through guarded, so an exception is logged and
 * does not leave the loop.
 */
#include "net/event_loop_impl.h"

#include <csignal>
#include <exception>

#include "core/log.h"

namespace wz {

namespace {

// Handlers must not take the loop down: log and go on.
template <typename F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log_warning("net: %s failed: %s", what, e.what());
  } catch (...) {
    log_warning("net: %s failed", what);
  }
}

}  // namespace

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}

EventLoop::~EventLoop() {
  // Timers first: their handlers may hold objects that refer back to the loop.
  impl_->timers.clear();
  impl_->signals.reset();
}

void EventLoop::run() {
  auto& io = impl_->io;
  if (io.stopped()) io.restart();
  io.run();
}

size_t EventLoop::run_for(double seconds) {
  auto& io = impl_->io;
  if (io.stopped()) io.restart();
  return io.run_for(to_duration(seconds));
}

size_t EventLoop::poll() {
  auto& io = impl_->io;
  if (io.stopped()) io.restart();
  return io.poll();
}

bool EventLoop::run_until(const std::function<bool()>& done, double timeout_seconds) {
  auto& io = impl_->io;
  TimePoint deadline = Clock::now() + to_duration(timeout_seconds);
  // Runs one handler at a time so that done() is tested after each. It is also tested before the
  // deadline, so a condition that already holds succeeds even with a timeout of zero.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    if (io.stopped()) io.restart();
    if (io.run_one_until(deadline) == 0 && io.stopped() && !done()) {
      // Nothing left to wait for: nothing can change any more.
      io.restart();
      if (io.poll() == 0) return done();
    }
  }
  return true;
}

void EventLoop::stop() {
  impl_->io.stop();
}

bool EventLoop::stopped() const {
  return impl_->io.stopped();
}

EventLoop::TimerId EventLoop::schedule_at(TimePoint when, std::function<void()> fn) {
  TimerId id = impl_->next_timer++;
  auto timer = std::make_unique<boost::asio::steady_timer>(impl_->io, when);
  Impl* impl = impl_.get();
  // The handler finds its timer by id, so cancel needs only to remove the entry. Asio never runs
  // the handler inside async_wait, so adding the entry afterwards is in time.
  timer->async_wait([impl, id, fn = std::move(fn)](const boost::system::error_code& ec) {
    // A timer cancelled after it expired still completes without an error: the map decides.
    auto it = impl->timers.find(id);
    if (ec || it == impl->timers.end()) return;
    // Removed before the call, so fn can cancel its own id without effect or schedule a new timer.
    impl->timers.erase(it);
    guarded("timer", fn);
  });
  impl_->timers.emplace(id, std::move(timer));
  return id;
}

void EventLoop::cancel(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return;
  it->second->cancel();
  impl_->timers.erase(it);
}

void EventLoop::post(std::function<void()> fn) {
  boost::asio::post(impl_->io, [fn = std::move(fn)] { guarded("posted call", fn); });
}

namespace {

void arm_signals(EventLoop::Impl* impl) {
  impl->signals->async_wait([impl](const boost::system::error_code& ec, int sig) {
    if (ec) return;
    if (impl->on_signal) guarded("signal handler", [&] { impl->on_signal(sig); });
    // One async_wait delivers one signal, so it is armed again after each.
    arm_signals(impl);
  });
}

}  // namespace

void EventLoop::on_stop_signal(std::function<void(int)> fn) {
  impl_->on_signal = std::move(fn);
  // A later call only replaces the handler; a second wait would make each signal arrive through
  // two chains.
  if (!impl_->signals) {
    impl_->signals = std::make_unique<boost::asio::signal_set>(impl_->io, SIGINT, SIGTERM, SIGHUP);
    arm_signals(impl_.get());
  }
}

}  // namespace wz
