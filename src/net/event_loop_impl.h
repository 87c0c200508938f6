#pragma once
// Inside the network layer only: the io_context behind an EventLoop.
#include <utility>

#include <map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/event_loop.h"

namespace wz {

struct EventLoop::Impl {
  boost::asio::io_context io{1};
  std::map<TimerId, std::unique_ptr<boost::asio::steady_timer>> timers;
  TimerId next_timer = 1;
  std::unique_ptr<boost::asio::signal_set> signals;
  std::function<void(int)> on_signal;
};

inline boost::asio::io_context& io_of(EventLoop& loop) {
  return loop.impl().io;
}

}  // namespace wz
