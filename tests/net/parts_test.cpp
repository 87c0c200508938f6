// The small pieces under the transport: outgoing queue, addresses, signals, the event loop.
#include <gtest/gtest.h>

#include "net/event_loop.h"
#include "net/send_queue.h"
#include "net/signal.h"
#include "net/ws_url.h"

namespace wz {
namespace {

SharedBytes msg(std::string s) {
  return share_bytes(std::move(s));
}

// A push under a key that already has a message waiting takes that message out and queues the new
// one at the back. That keeps a snapshot from arriving before events that were pushed ahead of it.
TEST(SendQueue, ANewerSnapshotReplacesTheWaitingOneAndGoesBehindLaterEvents) {
  SendQueue q(1000);
  const int SNAP = 7;
  EXPECT_EQ(q.push(msg("snap1"), SNAP), SendQueue::Push::queued);
  ASSERT_EQ(*q.start_next(), "snap1");  // in flight: never replaced
  EXPECT_EQ(q.push(msg("snap2"), SNAP), SendQueue::Push::queued);
  EXPECT_EQ(q.push(msg("ev1")), SendQueue::Push::queued);
  EXPECT_EQ(q.push(msg("snap3!"), SNAP), SendQueue::Push::replaced);
  EXPECT_EQ(q.push(msg("ev2")), SendQueue::Push::queued);
  // The 5 bytes of snap1 still count while it is in flight, then come ev1 (3), snap3! (6) and ev2
  // (3), 17 in all. The bytes of the replaced snap2 are gone from the sum.
  EXPECT_EQ(q.pending_bytes(), 5u + 3u + 6u + 3u);
  q.finish_current();
  std::vector<std::string> order;
  while (auto b = q.start_next()) {
    order.push_back(*b);
    q.finish_current();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ev1", "snap3!", "ev2"}));
  EXPECT_EQ(q.pending_bytes(), 0u);
}

TEST(SendQueue, OverflowLeavesTheQueueAsItWas) {
  SendQueue q(10);
  // The limit of 10 holds only against what is already pending, so one message larger than the
  // limit can still be sent.
  EXPECT_EQ(q.push(msg(std::string(30, 'a'))), SendQueue::Push::queued);  // alone: taken
  EXPECT_EQ(q.push(msg("b")), SendQueue::Push::overflow);
  EXPECT_EQ(q.waiting_count(), 1u);
  EXPECT_EQ(q.pending_bytes(), 30u);
  q.start_next();
  q.finish_current();
  EXPECT_EQ(q.push(msg("12345678")), SendQueue::Push::queued);
  // 8 pending bytes plus 3 make 11, one over the limit, and key 1 has nothing waiting that could
  // be replaced.
  EXPECT_EQ(q.push(msg("123"), 1), SendQueue::Push::overflow);
  // Replacing frees the old one's bytes first.
  EXPECT_EQ(q.push(msg("1"), 2), SendQueue::Push::queued);
  // With "12345678" and "1" there are 9 bytes pending. Swapping "1" for "223" would give 9 - 1 + 3
  // = 11, so the push is refused and "1" stays. "22" gives exactly 10, which still fits.
  EXPECT_EQ(q.push(msg("223"), 2), SendQueue::Push::overflow);
  EXPECT_EQ(q.push(msg("22"), 2), SendQueue::Push::replaced);
  EXPECT_EQ(q.pending_bytes(), 10u);
}

TEST(WsUrl, AddressesAreTakenApartOrRefused) {
  struct Case {
    const char* url;
    bool ok;
    bool tls = false;
    const char* host = "";
    const char* port = "";
    const char* path = "";
    const char* host_header = "";
  };
  // The accepted rows fix these rules: a missing port becomes 443 for wss, a missing path becomes
  // "/", the query stays and the fragment goes. host_header leaves out the scheme's default port
  // and keeps the IPv6 brackets that host loses.
  const Case cases[] = {
      {"wss://lindquell.example.org/ws", true, true, "lindquell.example.org", "443", "/ws",
       "lindquell.example.org"},
      {"ws://127.0.0.1:8680", true, false, "127.0.0.1", "8680", "/", "127.0.0.1:8680"},
      {"ws://localhost:80/a?b=c#frag", true, false, "localhost", "80", "/a?b=c", "localhost"},
      {"ws://[::1]:9000/x", true, false, "::1", "9000", "/x", "[::1]:9000"},
      {"wss://host:443", true, true, "host", "443", "/", "host"},
      {"http://host/ws", false},
      {"ws://", false},
      {"ws://:80/", false},
      {"ws://host:0/", false},
      {"ws://host:65536/", false},
      {"ws://host:8x/", false},
      {"ws://user@host/", false},
      {"ws://ho st/", false},
      {"ws://[::1/", false},
      {"ws://host/a b", false},
  };
  for (const Case& c : cases) {
    WsUrl u;
    std::string err;
    ASSERT_EQ(parse_ws_url(c.url, u, err), c.ok) << c.url << " " << err;
    if (!c.ok) {
      EXPECT_FALSE(err.empty());
      continue;
    }
    EXPECT_EQ(u.tls, c.tls) << c.url;
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.path, c.path) << c.url;
    EXPECT_EQ(u.host_header, c.host_header) << c.url;
  }
}

TEST(Signal, SlotsMayDisconnectThemselvesAndConnectOthersWhileEmitting) {
  Signal<int> s;
  std::vector<std::string> log;
  size_t self = 0;
  // The slot captures self by reference because its id is known only after connect() returns. It
  // also goes on using its captures after disconnecting itself, so the signal has to keep a
  // running slot alive.
  self = s.connect([&](int v) {
    log.push_back("a" + std::to_string(v));
    s.disconnect(self);
    s.connect([&](int w) { log.push_back("late" + std::to_string(w)); });
  });
  s.connect([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.emit(1);
  s.emit(2);
  // There is no "late1": a slot connected during an emit first runs in the next one, behind the
  // slots already there.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "late2"}));
}

TEST(EventLoop, TimersFireInDeadlineOrderAndCancelledOnesNever) {
  EventLoop loop;
  std::vector<int> fired;
  auto now = EventLoop::Clock::now();
  // The timers are added out of order, so the result can't come from the order of insertion. The
  // cancelled one lies between 10 and 30 ms, so if it fired it would take the place of 3.
  loop.schedule_at(now + std::chrono::milliseconds(30), [&] { fired.push_back(3); });
  loop.schedule_at(now + std::chrono::milliseconds(10), [&] { fired.push_back(1); });
  auto gone = loop.schedule_at(now + std::chrono::milliseconds(20), [&] { fired.push_back(2); });
  loop.schedule_at(now - std::chrono::seconds(1), [&] { fired.push_back(0); });  // past: at once
  loop.schedule_at(now, [&] { throw std::runtime_error("a failing tick"); });    // logged only
  loop.cancel(gone);
  EXPECT_TRUE(loop.run_until([&] { return fired.size() == 3; }, 2.0));
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 3}));
  bool posted = false;
  loop.post([&] { posted = true; });
  // post() only queues the function. It runs when the loop is next polled, not inside the call.
  EXPECT_FALSE(posted);
  loop.poll();
  EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace wz
