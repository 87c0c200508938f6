#include "net/net_server.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <random>
#include <unordered_map>

#include "core/log.h"
#include "core/rng.h"
#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "net/net_world.h"
#include "net/job_threads.h"
#include "net/wire_schema.h"
#include "net/send_queue.h"
#include "net/ws_stream.h"

namespace wz {

namespace {

using Clock = EventLoop::Clock;

enum class SessionState { handshaking, open, closing, ended };

struct Session {
  explicit Session(std::shared_ptr<WsStream> s, const NetLimits& limits)
      : ws(std::move(s)), queue(limits.max_queued_bytes), tokens(limits.call_burst) {}

  std::shared_ptr<WsStream> ws;
  PeerId id = 0;
  SessionState state = SessionState::handshaking;
  SendQueue queue;
  double tokens;
  Clock::time_point refilled = Clock::now();
  Clock::time_point write_started{};
  int bad_calls = 0;
  std::string address;
  bool counted = false;  // in the per-address counts (as handshaking, later as open)
  bool close_sent = false;
  bool dirty = false;  // listed for the next flush
  EventLoop::TimerId close_timer = 0;
};

using SessionPtr = std::shared_ptr<Session>;

// A message with a login token (the welcome, the hero list) is never compressed, and so never
// enters the peer's window: compressed beside text a stranger can send (a chat line), its size
// could give the token away one guess at a time (the attack known on compressed TLS). Any
// message with the encoded key counts; a chat line that holds those bytes only goes
// uncompressed.
bool carries_token(std::string_view bytes) {
  static const std::string key =
      std::string(1, char(0xa0 | EventKey::token.size())) + std::string(EventKey::token);
  return bytes.find(key) != std::string_view::npos;
}

// Why this side ends a connection; picks the counter and the log line.
enum class Drop { none, flood, bad_calls, slow, stalled };

struct AddressCount {
  size_t open = 0, handshaking = 0;
};

}  // namespace

struct NetServerCore : std::enable_shared_from_this<NetServerCore> {
  NetServerCore(EventLoop& l, NetWorld* w, const NetLimits& lim)
      : loop(l),
        world(w),
        limits(lim),
        rng(std::random_device{}()),
        compressor(lim.permessage_deflate ? lim.deflate_threads : 0) {}

  EventLoop& loop;
  NetWorld* world;
  NetLimits limits;
  NetStats stats;
  std::unique_ptr<WsListener> listener;
  std::unordered_map<PeerId, SessionPtr> peers;  // open, closing, or ended awaiting on_leave
  std::unordered_map<Session*, SessionPtr> handshaking;  // no peer id yet
  std::unordered_map<std::string, AddressCount> addresses;
  std::unordered_map<WsStream*, std::shared_ptr<WsStream>> refusing;  // getting their 503
  size_t held_bytes = 0;  // unfinished messages on every connection
  SeededRng rng;
  EventLoop::TimerId housekeeping = 0;
  EventLoop::TimerId accept_retry = 0;
  bool stopped = false;
  // Sessions with messages queued since the last flush, and whether a flush is posted. Messages
  // are queued during a handler or a tick and leave together once it has returned.
  std::vector<SessionPtr> dirty, flushing;
  bool flush_posted = false;
  // The threads that compress the messages of peers that agreed to it. Declared last, so it
  // goes first: no job outlives what it refers to.
  JobThreads compressor;

  std::weak_ptr<NetServerCore> weak() { return weak_from_this(); }

  void accept_next() {
    if (!listener) return;
    listener->async_next([w = weak()](const WsStatus& st, std::shared_ptr<WsStream> ws) {
      auto core = w.lock();
      if (!core || core->stopped || !core->listener) {
        if (ws) ws->close_now();
        return;
      }
      core->on_tcp_accept(st, std::move(ws));
    });
  }

  void on_tcp_accept(const WsStatus& st, std::shared_ptr<WsStream> ws) {
    if (!st.ok()) {
      if (st.end == WsEnd::aborted) return;
      // Out of file descriptors and the like: try again shortly instead of spinning.
      log_warning("[server] net: accept failed: %s", st.text.c_str());
      accept_retry = loop.schedule_in(0.1, [w = weak()] {
        if (auto core = w.lock()) core->accept_next();
      });
      return;
    }
    std::string address = ws->remote_address();
    // A trusted front is counted by the players behind it, once their upgrade names them.
    const bool limited =
        (limits.limit_loopback || !is_loopback(address)) && !limits.trusts(address);
    const AddressCount* count = nullptr;
    if (limited) {
      auto it = addresses.find(address);
      if (it != addresses.end()) count = &it->second;
    }
    if (peers.size() + handshaking.size() >= limits.max_connections) {
      ++stats.refused_full;
      refuse(std::move(ws));
      accept_next();
      return;
    }
    if (count && (count->open + count->handshaking >= limits.max_connections_per_address ||
                  count->handshaking >= limits.max_handshakes_per_address)) {
      ++stats.refused_address;
      // Once per burst rather than per connection: an attack would otherwise flood the log.
      if (stats.refused_address % 1000 == 1)
        log_line(
            "[server] net: %s holds %zu connections (%zu in the upgrade); further ones "
            "refused (%llu so far)",
            address.c_str(), count->open + count->handshaking, count->handshaking,
            static_cast<unsigned long long>(stats.refused_address));
      refuse(std::move(ws));
      accept_next();
      return;
    }
    auto s = std::make_shared<Session>(std::move(ws), limits);
    s->address = std::move(address);
    if (limited) {
      s->counted = true;
      ++addresses[s->address].handshaking;
    }
    handshaking.emplace(s.get(), s);
    std::weak_ptr<Session> ws_weak = s;
    s->ws->set_guard(guard(ws_weak));
    s->ws->async_accept([w = weak(), ws_weak](const WsStatus& st) {
      auto core = w.lock();
      auto s = ws_weak.lock();
      if (core && s) core->on_handshake(s, st);
    });
    accept_next();
  }

  // A connection over a limit reads its request and is told to come back later; when too many
  // such answers are pending it is closed without one.
  void refuse(std::shared_ptr<WsStream> ws) {
    if (refusing.size() >= limits.max_refusals) {
      ++stats.refused_bare;
      ws->close_now();
      return;
    }
    WsStream* key = ws.get();
    refusing.emplace(key, ws);
    ws->async_refuse("503 Service Unavailable", limits.refusal_timeout,
                     [w = weak(), key](const WsStatus&) {
                       auto core = w.lock();
                       if (!core) return;
                       auto it = core->refusing.find(key);
                       if (it == core->refusing.end()) return;
                       auto ws = std::move(it->second);
                       core->refusing.erase(it);
                       ws->close_now();
                     });
  }

  // The handshake ended (open says whether it succeeded) or an open connection ended.
  void count_handshake_done(Session& s, bool open) {
    if (!s.counted) return;
    auto it = addresses.find(s.address);
    if (it == addresses.end()) return;
    --it->second.handshaking;
    if (open)
      ++it->second.open;
    else
      s.counted = false;
    if (it->second.open + it->second.handshaking == 0) addresses.erase(it);
  }
  // A player behind a trusted front, named by the upgrade: counted by his own address from now
  // on; false when that address holds its share already.
  bool count_forwarded(Session& s) {
    const std::string client = s.ws->remote_address();
    if (s.counted || client == s.address || (!limits.limit_loopback && is_loopback(client)))
      return true;
    AddressCount& count = addresses[client];
    if (count.open + count.handshaking >= limits.max_connections_per_address) return false;
    ++count.open;
    s.address = client;
    s.counted = true;
    return true;
  }
  void count_ended(Session& s) {
    if (!s.counted) return;
    s.counted = false;
    auto it = addresses.find(s.address);
    if (it == addresses.end()) return;
    --it->second.open;
    if (it->second.open + it->second.handshaking == 0) addresses.erase(it);
  }

  WsGuard guard(std::weak_ptr<Session> ws_weak) {
    WsGuard g;
    g.control = [w = weak(), ws_weak](size_t reply) {
      auto core = w.lock();
      auto s = ws_weak.lock();
      return core && s && core->on_control(s, reply);
    };
    g.hold = [w = weak()](size_t before, size_t after) {
      auto core = w.lock();
      if (!core) return true;
      core->held_bytes = core->held_bytes - before + after;
      return after <= before || core->held_bytes <= core->limits.max_held_bytes;
    };
    return g;
  }

  // A ping or pong costs a call like any other, and its answer counts to the outgoing cap.
  bool on_control(const SessionPtr& s, size_t reply) {
    if (s->state == SessionState::ended) return false;
    ++stats.control_frames;
    if (!take_token(*s)) {
      drop(s, Drop::flood);
      return false;
    }
    if (reply && s->queue.pending_bytes() + s->ws->own_queued() + reply > limits.max_queued_bytes) {
      drop(s, Drop::slow);
      return false;
    }
    return true;
  }

  PeerId new_peer_id() {
    for (;;) {
      PeerId id = rng.range_int(PEER_ID_MIN, PEER_ID_MAX);
      if (!peers.count(id)) return id;
    }
  }

  void on_handshake(const SessionPtr& s, const WsStatus& st) {
    handshaking.erase(s.get());
    if (stopped || s->state != SessionState::handshaking) return;
    count_handshake_done(*s, st.ok());
    if (!st.ok()) {
      ++stats.handshake_failed;
      s->state = SessionState::ended;
      s->ws->close_now();
      return;
    }
    if (!count_forwarded(*s)) {
      ++stats.refused_address;
      s->state = SessionState::ended;
      s->ws->close_now();
      return;
    }
    s->id = new_peer_id();
    s->state = SessionState::open;
    peers.emplace(s->id, s);
    ++stats.accepted;
    std::weak_ptr<Session> ws_weak = s;
    s->ws->start_reading(
        [w = weak(), ws_weak](const WsStatus& st, std::string_view data, bool binary) {
          auto core = w.lock();
          auto s = ws_weak.lock();
          if (core && s) core->on_message(s, st, data, binary);
        });
  }

  void on_message(const SessionPtr& s, const WsStatus& st, std::string_view data, bool binary) {
    if (!st.ok()) {
      end_session(s, st);
      return;
    }
    if (s->state != SessionState::open) return;  // closing: the rest is not passed on
    ++stats.calls_received;
    if (!take_token(*s)) {
      drop(s, Drop::flood);
      return;
    }
    if (!binary) {
      ++stats.text_frames;
      bad_call(s);
      return;
    }
    DecodedCall call;
    DecodeError e = decode_call(data, call);
    if (e != DecodeError::none) {
      ++stats.refused[size_t(e)];
      bad_call(s);
      return;
    }
    if (call.def().direction != Direction::to_server) {
      ++stats.wrong_direction;
      bad_call(s);
      return;
    }
    if (!world) return;
    ++stats.calls_delivered;
    try {
      dispatch_call(*world, s->id, call);
    } catch (const std::exception& ex) {
      ++stats.handler_errors;
      log_warning("[server] %.*s from peer %lld failed: %s", int(call.def().name.size()),
                  call.def().name.data(), static_cast<long long>(s->id), ex.what());
    } catch (...) {
      ++stats.handler_errors;
      log_warning("[server] %.*s from peer %lld failed", int(call.def().name.size()),
                  call.def().name.data(), static_cast<long long>(s->id));
    }
  }

  // Token bucket: call_burst calls at once, max_calls_per_second on average.
  bool take_token(Session& s) {
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - s.refilled).count();
    s.refilled = now;
    s.tokens = std::min(limits.call_burst, s.tokens + dt * limits.max_calls_per_second);
    if (s.tokens < 1.0) return false;
    s.tokens -= 1.0;
    return true;
  }

  void bad_call(const SessionPtr& s) {
    if (++s->bad_calls > limits.max_bad_calls) drop(s, Drop::bad_calls);
  }

  // This side ends the connection at once, without flushing.
  void drop(const SessionPtr& s, Drop why) {
    if (s->state == SessionState::ended) return;
    const char* reason = "";
    switch (why) {
      case Drop::flood:
        ++stats.dropped_flood;
        reason = "too many calls per second";
        break;
      case Drop::bad_calls:
        ++stats.dropped_bad_calls;
        reason = "too many malformed calls";
        break;
      case Drop::slow:
        ++stats.dropped_slow;
        reason = "not reading (outgoing queue full)";
        break;
      case Drop::stalled:
        ++stats.dropped_slow;
        reason = "not reading (write stalled)";
        break;
      case Drop::none:
        break;
    }
    log_line("[server] net: peer %lld from %s dropped: %s", static_cast<long long>(s->id),
             s->ws->remote_address().c_str(), reason);
    end_session(s, {WsEnd::aborted, reason});
  }

  void end_session(const SessionPtr& s, const WsStatus& st) {
    if (s->state == SessionState::ended) return;
    bool was_open = s->state == SessionState::open;
    s->state = SessionState::ended;
    if (st.end == WsEnd::too_big) {
      ++stats.dropped_oversized;
      log_line("[server] net: peer %lld from %s dropped: message above %zu bytes",
               static_cast<long long>(s->id), s->ws->remote_address().c_str(), limits.max_message);
    } else if (st.end == WsEnd::timeout && was_open) {
      ++stats.dropped_idle;
    } else if (st.end == WsEnd::held && ++stats.dropped_held % 1000 == 1) {
      // Once per thousand: the attack this stops would otherwise flood the log.
      log_line(
          "[server] net: peer %lld from %s dropped: unfinished messages of all connections "
          "above %zu bytes",
          static_cast<long long>(s->id), s->ws->remote_address().c_str(), limits.max_held_bytes);
    }
    count_ended(*s);
    if (s->close_timer) loop.cancel(s->close_timer);
    s->queue.clear();
    s->ws->close_now();
    // Never from inside a world call: the world may be the one that caused this.
    PeerId id = s->id;
    loop.post([w = weak(), id, s] {
      auto core = w.lock();
      if (!core) return;
      auto it = core->peers.find(id);
      if (it == core->peers.end() || it->second != s) return;  // stop() already told the world
      core->peers.erase(it);
      core->leave(id);
    });
  }

  void leave(PeerId id) {
    ++stats.left;
    if (!world) return;
    try {
      world->on_leave(id);
    } catch (const std::exception& ex) {
      ++stats.handler_errors;
      log_warning("[server] on_leave of peer %lld failed: %s", static_cast<long long>(id),
                  ex.what());
    } catch (...) {
      ++stats.handler_errors;
    }
  }

  Session* open_session(PeerId peer) {
    auto it = peers.find(peer);
    if (it == peers.end() || it->second->state != SessionState::open) return nullptr;
    return it->second.get();
  }

  bool send(PeerId peer, OutMessage message, int key) {
    auto it = peers.find(peer);
    if (it == peers.end() || it->second->state != SessionState::open || !message) return false;
    if (message.bytes && carries_token(*message.bytes))
      message.packing = OutMessage::Packing::plain;
    const SessionPtr& s = it->second;  // peers only lose entries in posted calls
    switch (s->queue.push(std::move(message), key, s->ws->own_queued())) {
      case SendQueue::Push::overflow:
        drop(s, Drop::slow);
        return false;
      case SendQueue::Push::replaced:
        ++stats.replaced;
        break;
      case SendQueue::Push::queued:
        break;
    }
    mark_dirty(s);
    return true;
  }

  void mark_dirty(const SessionPtr& s) {
    if (!s->dirty) {
      s->dirty = true;
      dirty.push_back(s);
    }
    if (flush_posted) return;
    flush_posted = true;
    loop.post([w = weak()] {
      if (auto core = w.lock()) core->flush();
    });
  }

  void flush() {
    LoopTime::Span timed(LoopTime::here().sending);
    flush_posted = false;
    std::swap(dirty, flushing);
    for (const SessionPtr& s : flushing) {
      s->dirty = false;
      pump(s);
    }
    flushing.clear();
  }

  // Everything queued for the peer leaves in one write; what is queued meanwhile follows as
  // soon as that write is done.
  void pump(const SessionPtr& s) {
    std::vector<OutMessage> batch;
    if (!take(s, batch)) return;
    if (!s->ws->compresses()) return write(s, std::move(batch));
    // Compressed beside the main thread; the batch counts as written until it is, so the
    // peer's next batch waits for this one and leaves after it.
    s->write_started = Clock::now();
    const double max_wait = limits.deflate_max_wait;
    compressor.submit([w = weak(), s, batch = std::move(batch), &loop = loop, max_wait,
                       queued = s->write_started]() mutable {
      // A batch that waited too long for a thread goes as it is: the peer's snapshots should
      // not fall behind because the threads cannot keep up (a crowd's complete snapshots).
      const double waited = std::chrono::duration<double>(Clock::now() - queued).count();
      if (waited <= max_wait) {
        s->ws->compress(batch);
      } else {
        for (OutMessage& m : batch) m.packing = OutMessage::Packing::plain;
      }
      loop.post([w, s = std::move(s), batch = std::move(batch)]() mutable {
        auto core = w.lock();
        if (!core) return;
        LoopTime::Span timed(LoopTime::here().sending);
        core->write(s, std::move(batch));
      });
    });
  }

  // What the peer has waiting, when it can be written now; a closing peer with nothing left
  // gets its close.
  bool take(const SessionPtr& s, std::vector<OutMessage>& batch) {
    if (s->state == SessionState::ended || s->queue.writing()) return false;
    s->queue.start_all(batch);
    if (batch.empty()) {
      if (s->state == SessionState::closing) send_close(s);
      return false;
    }
    return true;
  }

  void write(const SessionPtr& s, std::vector<OutMessage> batch) {
    if (s->state == SessionState::ended) return;
    s->write_started = Clock::now();
    size_t n = 0;
    for (const OutMessage& m : batch) n += m.size();
    const size_t count = batch.size();
    std::weak_ptr<Session> ws_weak = s;
    s->ws->async_write_all(std::move(batch), [w = weak(), ws_weak, n, count](const WsStatus& st) {
      auto core = w.lock();
      auto s = ws_weak.lock();
      if (!core || !s || s->state == SessionState::ended) return;
      LoopTime::Span timed(LoopTime::here().sending);
      s->queue.finish_current();
      if (!st.ok()) {
        core->end_session(s, st);
        return;
      }
      core->stats.messages_sent += count;
      // What left the socket: compressed sizes and frame heads where the stream knows them.
      core->stats.bytes_sent += st.wire_bytes ? st.wire_bytes : n;
      core->pump(s);
    });
  }

  void disconnect(PeerId peer) {
    auto it = peers.find(peer);
    if (it == peers.end() || it->second->state != SessionState::open) return;
    SessionPtr s = it->second;
    s->state = SessionState::closing;
    std::weak_ptr<Session> ws_weak = s;
    s->close_timer = loop.schedule_in(limits.close_timeout, [w = weak(), ws_weak] {
      auto core = w.lock();
      auto s = ws_weak.lock();
      if (!core || !s) return;
      s->close_timer = 0;
      core->end_session(s, {WsEnd::timeout, "close timed out"});
    });
    mark_dirty(s);
  }

  void send_close(const SessionPtr& s) {
    if (s->close_sent) return;
    s->close_sent = true;
    std::weak_ptr<Session> ws_weak = s;
    s->ws->async_close([w = weak(), ws_weak](const WsStatus&) {
      auto core = w.lock();
      auto s = ws_weak.lock();
      if (core && s) core->end_session(s, {WsEnd::closed, "closed"});
    });
  }

  // Once a second: a write that has not finished in time means the peer stopped reading.
  void schedule_housekeeping() {
    housekeeping = loop.schedule_in(1.0, [w = weak()] {
      auto core = w.lock();
      if (!core || core->stopped) return;
      auto limit = EventLoop::to_duration(core->limits.write_timeout);
      auto now = Clock::now();
      std::vector<SessionPtr> stalled;
      for (auto& [id, s] : core->peers) {
        if (s->state == SessionState::ended) continue;
        if ((s->queue.writing() && now - s->write_started > limit) ||
            s->ws->write_waiting() > core->limits.write_timeout) {
          stalled.push_back(s);
        }
      }
      for (auto& s : stalled) core->drop(s, Drop::stalled);
      core->schedule_housekeeping();
    });
  }

  void close_all(bool tell_world) {
    stopped = true;
    if (listener) listener->close();
    listener.reset();
    loop.cancel(housekeeping);
    loop.cancel(accept_retry);
    for (auto& [p, s] : handshaking) {
      s->state = SessionState::ended;
      s->ws->close_now();
    }
    handshaking.clear();
    for (auto& [p, ws] : refusing) ws->close_now();
    refusing.clear();
    addresses.clear();
    auto all = std::move(peers);
    peers.clear();
    for (auto& [id, s] : all) {
      if (s->close_timer) loop.cancel(s->close_timer);
      s->state = SessionState::ended;
      s->queue.clear();
      s->ws->close_now();
    }
    if (tell_world) {
      for (auto& [id, s] : all) leave(id);
    }
  }
};

NetServer::NetServer(EventLoop& loop, NetWorld* world, const NetLimits& limits)
    : core_(std::make_shared<NetServerCore>(loop, world, limits)) {}

NetServer::~NetServer() {
  core_->world = nullptr;
  core_->close_all(false);
}

void NetServer::set_world(NetWorld* world) {
  core_->world = world;
}

NetResult NetServer::start_server(int port, const std::string& bind_address) {
  if (core_->listener) return NetResult::failure(EALREADY, "already listening");
  NetResult result;
  auto listener = open_ws_listener(core_->loop, bind_address, port, core_->limits, result);
  if (!listener) return result;
  core_->listener = std::move(listener);
  core_->stopped = false;
  core_->accept_next();
  core_->schedule_housekeeping();
  return result;
}

int NetServer::port() const {
  return core_->listener ? core_->listener->port() : 0;
}

bool NetServer::listening() const {
  return core_->listener != nullptr;
}

bool NetServer::send(PeerId peer, SharedBytes bytes) {
  return core_->send(peer, std::move(bytes), SendQueue::NO_KEY);
}

bool NetServer::send(PeerId peer, std::string bytes) {
  if (!core_->open_session(peer)) return false;
  return core_->send(peer, share_bytes(std::move(bytes)), SendQueue::NO_KEY);
}

bool NetServer::send_welcome(PeerId peer, int64_t my_id, const json& data) {
  if (!core_->open_session(peer)) return false;
  return send(peer, encode_welcome(my_id, data));
}

bool NetServer::send_event(PeerId peer, const json& event) {
  if (!core_->open_session(peer)) return false;
  return send(peer, encode_event(event));
}

bool NetServer::send_snapshot(PeerId peer, std::string bytes) {
  if (!core_->open_session(peer)) return false;
  return core_->send(peer, share_bytes(std::move(bytes)), int(CallId::s_snapshot));
}

bool NetServer::send_snapshot(PeerId peer, PieceMessage snapshot) {
  if (!snapshot.store) return false;
  return core_->send(peer, OutMessage(std::move(snapshot)), int(CallId::s_snapshot));
}

bool NetServer::send_snapshot(PeerId peer, const json& data) {
  if (!core_->open_session(peer)) return false;
  return send_snapshot(peer, encode_snapshot(data));
}

bool NetServer::snapshot_waiting(PeerId peer) const {
  const Session* s = core_->open_session(peer);
  return s && s->queue.waiting_with(int(CallId::s_snapshot));
}

void NetServer::disconnect(PeerId peer) {
  core_->disconnect(peer);
}

std::string NetServer::address(PeerId peer) const {
  auto it = core_->peers.find(peer);
  return it == core_->peers.end() ? std::string() : it->second->ws->remote_address();
}

bool NetServer::has_peer(PeerId peer) const {
  return core_->open_session(peer) != nullptr;
}

size_t NetServer::connection_count() const {
  size_t n = 0;
  for (auto& [id, s] : core_->peers) {
    if (s->state != SessionState::ended) ++n;
  }
  return n;
}

std::vector<PeerId> NetServer::peers() const {
  std::vector<PeerId> out;
  for (auto& [id, s] : core_->peers) {
    if (s->state != SessionState::ended) out.push_back(id);
  }
  return out;
}

void NetServer::stop() {
  core_->close_all(true);
}

const NetStats& NetServer::stats() const {
  return core_->stats;
}

const NetLimits& NetServer::limits() const {
  return core_->limits;
}

}  // namespace wz
