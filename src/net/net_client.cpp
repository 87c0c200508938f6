/*
 * Keeps one WebSocket connection to the server and turns its messages into the client's signals.
 * connect() opens a stream, connected() starts the reading, on_message() checks and dispatches
 * what arrives, and send() with pump() writes the queue out one message at a time. abandon(),
 * fail() and lost() end a connection: the first silently, the others with a signal. The connect,
 * timer, read and write callbacks hold a weak pointer and the generation they were made in, so
 * those of an ended attempt do nothing. The state has no lock, so calls belong on the loop's
 * thread.
 */
#include "net/net_client.h"

#include <cerrno>
#include <exception>

#include "core/log.h"
#include "net/call_decoder.h"
#include "net/snapshot_merger.h"
#include "net/send_queue.h"
#include "net/ws_stream.h"

namespace wz {

namespace {

enum class ClientState { offline, connecting, online };

// Keeps an exception from a signal handler inside this call, so that it cannot cut short the code
// that emitted the signal or escape into the event loop.
template <typename F>
void guarded_emit(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log_warning("net: %s handler failed: %s", what, e.what());
  } catch (...) {
    log_warning("net: %s handler failed", what);
  }
}

}  // namespace

struct NetClientCore : std::enable_shared_from_this<NetClientCore> {
  NetClientCore(EventLoop& l, const NetLimits& lim, NetClient* o)
      : loop(l), limits(lim), owner(o), queue(lim.max_queued_bytes) {}

  EventLoop& loop;
  NetLimits limits;
  NetClient* owner;  // cleared when the client goes away
  NetStats stats;
  SendQueue queue;
  std::shared_ptr<WsStream> ws;
  ClientState state = ClientState::offline;
  uint64_t generation = 0;  // one per attempt: handlers of an older one are ignored
  EventLoop::TimerId deadline = 0;
  std::string last_error;
  bool want_delta = false;
  bool want_deflate = false;
  SnapshotMerger merger;
  std::string merged;  // the last snapshot rebuilt from the delta form

  std::weak_ptr<NetClientCore> weak() { return weak_from_this(); }

  void ack(int64_t number) {
    std::string bytes = encode_call(CallId::c_snap_ack, {number});
    if (!bytes.empty()) send(share_bytes(std::move(bytes)), int(CallId::c_snap_ack));
  }

  // A delta message becomes the complete snapshot it stands for; one that cannot be read
  // against what this client holds asks the server to start again from nothing.
  void on_delta(std::string_view data) {
    int64_t number = 0;
    switch (merger.merge(data, merged, number)) {
      case SnapshotMerger::Outcome::merged:
        ack(number);
        break;
      case SnapshotMerger::Outcome::no_base:
      case SnapshotMerger::Outcome::malformed:
        ++stats.deltas_unusable;
        // Dropped first, so that what the client holds agrees with the 0 it sends.
        merger.reset();
        ack(0);
        return;
    }
    NetClient* o = owner;
    guarded_emit("snapshot_bytes", [&] { o->snapshot_bytes.emit(merged); });
    // A snapshot_bytes handler may have destroyed the client, which clears owner. The snapshot is
    // decoded only when someone listens for the dictionary.
    if (owner && !owner->snapshot_received.empty()) {
      DecodedCall call;
      if (decode_call(merged, call) != DecodeError::none) return;
      guarded_emit("snapshot_received", [&] { o->snapshot_received.emit(call.dictionary(0)); });
    }
  }

  // Drops the current stream without any signal. A connection that is up gets a proper close.
  void abandon(bool graceful = true) {
    // Raised first, so that whatever the old stream still reports is ignored.
    ++generation;
    if (deadline) loop.cancel(deadline);
    deadline = 0;
    queue.clear();
    if (ws) {
      if (graceful && state == ClientState::online) {
        // The callback holds the stream, since ws is reset below while the close is still under
        // way.
        auto old = ws;
        old->async_close([old](const WsStatus&) { old->close_now(); });
      } else {
        ws->close_now();
      }
    }
    ws.reset();
    state = ClientState::offline;
  }

  // A bad URL returns before abandon() and leaves a running connection as it is. Success means
  // only that the attempt has begun; connected_ok or connection_failed tells how it ended.
  NetResult connect(const std::string& url) {
    WsUrl parsed;
    std::string error;
    if (!parse_ws_url(url, parsed, error)) {
      last_error = error;
      return NetResult::failure(EINVAL, error);
    }
    abandon();
    // Taken after abandon(), which raises the number; with the earlier one the callbacks below
    // would be ignored.
    uint64_t gen = generation;
    state = ClientState::connecting;
    ws = parsed.tls ? make_tls_client_stream(loop, limits) : make_plain_client_stream(loop, limits);
    if (want_deflate) ws->offer_deflate();
    deadline = loop.schedule_in(limits.connect_timeout, [w = weak(), gen] {
      auto core = w.lock();
      if (core && core->generation == gen && core->state == ClientState::connecting) {
        core->deadline = 0;
        core->fail("connection timed out");
      }
    });
    ws->async_connect(parsed, [w = weak(), gen](const WsStatus& st) {
      auto core = w.lock();
      if (!core || core->generation != gen || core->state != ClientState::connecting) return;
      if (!st.ok()) {
        core->fail(st.text);
        return;
      }
      core->connected(gen);
    });
    return {};
  }

  // Everything is torn down before the signal, so its handler can call connect_to() again without
  // the new attempt being undone afterwards.
  void fail(const std::string& why) {
    last_error = why.empty() ? "connection failed" : why;
    ++generation;
    if (deadline) loop.cancel(deadline);
    deadline = 0;
    if (ws) ws->close_now();
    ws.reset();
    state = ClientState::offline;
    if (owner) guarded_emit("connection_failed", [&] { owner->connection_failed.emit(); });
  }

  void connected(uint64_t gen) {
    if (deadline) loop.cancel(deadline);
    deadline = 0;
    // Set before the signal, because send() refuses everything unless online.
    state = ClientState::online;
    last_error.clear();
    ws->start_reading([w = weak(), gen](const WsStatus& st, std::string_view data, bool binary) {
      auto core = w.lock();
      if (!core || core->generation != gen) return;
      core->on_message(st, data, binary);
    });
    if (owner) guarded_emit("connected_ok", [&] { owner->connected_ok.emit(); });
  }

  // The server closed or lost the connection (or it could not keep up with us).
  void lost(const std::string& why) {
    // Together with the generation, this keeps disconnected to one emission per connection.
    if (state != ClientState::online) return;
    last_error = why;
    ++generation;
    queue.clear();
    if (ws) ws->close_now();
    ws.reset();
    state = ClientState::offline;
    if (owner) guarded_emit("disconnected", [&] { owner->disconnected.emit(); });
  }

  void on_message(const WsStatus& st, std::string_view data, bool binary) {
    if (!st.ok()) {
      lost(st.end == WsEnd::closed ? "the server closed the connection" : st.text);
      return;
    }
    if (state != ClientState::online || !owner) return;
    ++stats.calls_received;
    if (!binary) {
      ++stats.text_frames;
      return;
    }
    // Raw listeners get each binary message before it is checked, even one refused below. They may
    // destroy the client, hence the second look at owner.
    if (!owner->message_bytes.empty()) {
      NetClient* o = owner;
      guarded_emit("message_bytes", [&] { o->message_bytes.emit(data); });
      if (!owner) return;
    }
    const std::string_view name = peek_call_name(data);
    bool snapshot = name == call_name(CallId::s_snapshot);
    // A delta is read by the merger; the decoder only checks it.
    bool build =
        name != call_name(CallId::s_delta) && (!snapshot || !owner->snapshot_received.empty());
    DecodedCall call;
    // With build false the call is checked but its values are not there to read, so the s_snapshot
    // case tests build before it calls dictionary().
    DecodeError e = decode_call(data, call, build);
    if (e != DecodeError::none) {
      ++stats.refused[size_t(e)];
      return;
    }
    if (call.def().direction != Direction::to_client) {
      ++stats.wrong_direction;
      return;
    }
    ++stats.calls_delivered;
    NetClient* o = owner;
    switch (call.id) {
      case CallId::s_welcome:
        // A new hero in the world: the delta form starts from nothing again.
        merger.reset();
        // want_delta is acted on here alone, so set_delta_snapshots() takes effect at the next
        // welcome.
        if (want_delta) ack(0);
        guarded_emit("welcomed", [&] { o->welcomed.emit(call.integer(0), call.dictionary(1)); });
        break;
      case CallId::s_delta:
        on_delta(data);
        break;
      case CallId::s_snapshot:
        guarded_emit("snapshot_bytes", [&] { o->snapshot_bytes.emit(data); });
        if (build) {
          guarded_emit("snapshot_received", [&] { o->snapshot_received.emit(call.dictionary(0)); });
        }
        break;
      case CallId::s_event:
        guarded_emit("event_received", [&] { o->event_received.emit(call.dictionary(0)); });
        break;
      default:
        break;
    }
  }

  // True means that the queue accepted the bytes, not that they were sent. Overflow ends the whole
  // connection through lost(), so disconnected is emitted inside this call.
  bool send(SharedBytes bytes, int key) {
    if (state != ClientState::online || !ws) return false;
    switch (queue.push(std::move(bytes), key)) {
      case SendQueue::Push::overflow:
        ++stats.dropped_slow;
        lost("the server is not reading");
        return false;
      case SendQueue::Push::replaced:
        ++stats.replaced;
        break;
      case SendQueue::Push::queued:
        break;
    }
    pump();
    return true;
  }

  // One write is in flight at a time: writing() turns further calls away, and the completion
  // callback calls pump() again until the queue has nothing left.
  void pump() {
    if (state != ClientState::online || queue.writing()) return;
    SharedBytes next = queue.start_next();
    if (!next) return;
    size_t n = next->size();
    uint64_t gen = generation;
    ws->async_write(std::move(next), [w = weak(), gen, n](const WsStatus& st) {
      auto core = w.lock();
      if (!core || core->generation != gen) return;
      // Comes before pump(), which would otherwise still find the queue writing.
      core->queue.finish_current();
      if (!st.ok()) {
        core->lost(st.text);
        return;
      }
      ++core->stats.messages_sent;
      core->stats.bytes_sent += n;
      core->pump();
    });
  }
};

// A client with its own loop depends on its caller to run it, through poll() or wait_until().
NetClient::NetClient()
    : own_loop_(std::make_unique<EventLoop>()),
      loop_(*own_loop_),
      core_(std::make_shared<NetClientCore>(loop_, NetLimits::client(), this)) {}

NetClient::NetClient(EventLoop& loop, const NetLimits& limits)
    : loop_(loop), core_(std::make_shared<NetClientCore>(loop_, limits, this)) {}

NetClient::~NetClient() {
  // Cleared first, so that the core emits no more signals to a client being destroyed.
  // abandon(false) then closes the stream at once instead of waiting for a proper close.
  core_->owner = nullptr;
  core_->abandon(false);
  core_.reset();
  // With a loop of our own, let the closing handlers finish before the loop goes.
  if (own_loop_) own_loop_->poll();
}

NetResult NetClient::connect_to(const std::string& url) {
  return core_->connect(url);
}

bool NetClient::is_online() const {
  return core_->state == ClientState::online;
}

bool NetClient::is_connecting() const {
  return core_->state == ClientState::connecting;
}

// Neither disconnected nor connection_failed is emitted for a close the caller asked for, and
// last_error() keeps its old text.
void NetClient::close() {
  core_->abandon();
}

const std::string& NetClient::last_error() const {
  return core_->last_error;
}

size_t NetClient::poll() {
  return loop_.poll();
}

bool NetClient::wait_until(const std::function<bool()>& done, double timeout_seconds) {
  return loop_.run_until(done, timeout_seconds);
}

EventLoop& NetClient::loop() {
  return loop_;
}

bool NetClient::send(std::string bytes) {
  if (bytes.empty()) return false;
  std::string_view name = peek_call_name(bytes);
  const CallDef* def = find_call(name);
  // Calls of the unreliable_ordered kind use their id as key; the others, and unknown names, are
  // queued without one.
  int key = def && def->delivery == Delivery::unreliable_ordered ? int(def->id) : SendQueue::NO_KEY;
  return core_->send(share_bytes(std::move(bytes)), key);
}

bool NetClient::call(CallId id, std::initializer_list<ArgIn> args) {
  if (!is_online()) return false;
  std::string bytes = encode_call(id, args);
  if (bytes.empty()) return false;
  int key = call_def(id).delivery == Delivery::unreliable_ordered ? int(id) : SendQueue::NO_KEY;
  return core_->send(share_bytes(std::move(bytes)), key);
}

void NetClient::set_delta_snapshots(bool on) {
  core_->want_delta = on;
}

bool NetClient::delta_snapshots() const {
  return core_->want_delta;
}

// Read by connect(), so a change applies from the next connect_to().
void NetClient::set_compression(bool on) {
  core_->want_deflate = on;
}

bool NetClient::compression() const {
  return core_->want_deflate;
}

const NetStats& NetClient::stats() const {
  return core_->stats;
}

}  // namespace wz
