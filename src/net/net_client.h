#pragma once
// One client connection to the server over ws:// or wss://. It raises signals for what the
// server says, on the thread that drives its EventLoop (poll() once per frame, or a shared loop
// that runs many clients at once, as the load swarm does). No Boost in this header.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/record.h"
#include "net/call_encoder.h"
#include "net/event_loop.h"
#include "net/net_limits.h"
#include "net/net_stats.h"
#include "net/net_types.h"
#include "net/signal.h"

namespace wz {

struct NetClientCore;

class NetClient {
 public:
  // With a loop of its own, driven by poll() and wait_until().
  NetClient();
  // On a shared loop, which must outlive the client.
  explicit NetClient(EventLoop& loop, const NetLimits& limits = NetLimits::client());
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // Starts a fresh connection (dropping the current one silently). An address that is not a
  // usable ws:// or wss:// URL is refused here with the reason; every other outcome arrives as
  // exactly one connected_ok or connection_failed. wss:// checks the server's certificate
  // against the system's trusted authorities and its host name.
  NetResult connect_to(const std::string& url);
  bool is_online() const;
  bool is_connecting() const;
  // Drops the connection; this is not reported as disconnected.
  void close();
  // Why the last attempt failed or the last connection ended.
  const std::string& last_error() const;

  // Runs the handlers that are ready (raising signals); never waits.
  size_t poll();
  // Runs the loop until done() holds or the time is up; returns done().
  bool wait_until(const std::function<bool()>& done, double timeout_seconds);
  EventLoop& loop();

  // Sends an encoded call; false when not online (nothing is kept for later).
  bool send(std::string bytes);
  // Encodes through the call table and sends; false when the arguments do not fit or offline.
  bool call(CallId id, std::initializer_list<ArgIn> args);

  bool c_join(std::string_view char_name, std::string_view cls, std::string_view secondary,
              std::string_view secret) {
    return call(CallId::c_join, {char_name, cls, secondary, secret});
  }
  bool c_login(std::string_view account, std::string_view secret) {
    return call(CallId::c_login, {account, secret});
  }
  bool c_play(std::string_view char_name, std::string_view cls, std::string_view secondary,
              const json& look) {
    return call(CallId::c_play, {char_name, cls, secondary, look});
  }
  bool c_delete_hero(std::string_view char_name) {
    return call(CallId::c_delete_hero, {char_name});
  }
  // The yaw goes with float32 precision, as the game client keeps it: the server passes an
  // angle it can hold in float32 on to others in 5 bytes instead of 9.
  bool c_move(GroundPos pos, double yaw, int64_t seq) {
    return call(CallId::c_move, {pos, double(float(yaw)), seq});
  }
  bool c_skill(int64_t slot, int64_t target) { return call(CallId::c_skill, {slot, target}); }
  bool c_interact() { return call(CallId::c_interact, {}); }
  bool c_respawn() { return call(CallId::c_respawn, {}); }
  bool c_equip(int64_t item_id) { return call(CallId::c_equip, {item_id}); }
  bool c_unequip(std::string_view slot) { return call(CallId::c_unequip, {slot}); }
  bool c_sell(int64_t item_id) { return call(CallId::c_sell, {item_id}); }
  bool c_socket(int64_t item_id, int64_t rune_id) {
    return call(CallId::c_socket, {item_id, rune_id});
  }
  bool c_fuse(int64_t rune_id) { return call(CallId::c_fuse, {rune_id}); }
  bool c_unsocket(int64_t item_id) { return call(CallId::c_unsocket, {item_id}); }
  bool c_add_socket(int64_t item_id) { return call(CallId::c_add_socket, {item_id}); }
  bool c_upgrade(int64_t item_id) { return call(CallId::c_upgrade, {item_id}); }
  bool c_buy(int64_t index) { return call(CallId::c_buy, {index}); }
  bool c_party(std::string_view cmd, std::string_view arg) {
    return call(CallId::c_party, {cmd, arg});
  }
  bool c_chat(std::string_view text) { return call(CallId::c_chat, {text}); }
  bool x_craft(int64_t index) { return call(CallId::x_craft, {index}); }
  bool x_potion() { return call(CallId::x_potion, {}); }

  // Asks for snapshots in the delta form from each welcome on (see docs/PROTOCOL.md): the server
  // sends what changed against the last snapshot this client acknowledged, and the client
  // rebuilds each complete one before raising the signals below, so their slots see the same
  // snapshots either way. Off by default; set it before connecting or joining.
  void set_delta_snapshots(bool on);
  bool delta_snapshots() const;
  // Offers per-message compression (permessage-deflate, RFC 7692) in each upgrade from the next
  // connect_to on; a server that takes it sends its messages compressed. The signals see the
  // same messages either way. Off by default.
  void set_compression(bool on);
  bool compression() const;

  // Each raised once per event, however often connect_to is called.
  Signal<> connected_ok;
  Signal<> connection_failed;
  Signal<> disconnected;  // the server closed or lost the connection
  Signal<int64_t, const json&> welcomed;
  Signal<const json&> snapshot_received;
  Signal<const json&> event_received;
  // The whole s_snapshot message as it arrived, valid during the call. While snapshot_received
  // has no slots, the snapshot is only checked, not built as JSON.
  Signal<std::string_view> snapshot_bytes;
  // Every binary message as it arrived (a delta as the delta it is), valid during the call:
  // for tools that record what the server sends.
  Signal<std::string_view> message_bytes;

  const NetStats& stats() const;

 private:
  std::unique_ptr<EventLoop> own_loop_;
  EventLoop& loop_;
  std::shared_ptr<NetClientCore> core_;
};

}  // namespace wz
