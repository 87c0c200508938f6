#pragma once
// What the network layer calls on the server: one operation per client call, named after it,
// with the sender's peer id first and the call's arguments in the table's order. The server
// world implements it. The network layer guarantees well-formed, typed arguments and, through
// dispatch_call, the state the call table names (logged in, hero in the world); what the hero
// may do there (alive, in reach) is the world's own check.
#include <cstdint>
#include <string>

#include "core/record.h"
#include "net/calls.h"
#include "net/net_types.h"

namespace wz {

struct DecodedCall;

class NetWorld {
 public:
  virtual ~NetWorld() = default;

  // Whether the peer is in the state a call needs (never asked for Needs::nothing).
  virtual bool in_state(PeerId peer, Needs needs) const = 0;

  virtual void on_join(PeerId peer, const std::string& char_name, const std::string& cls,
                       const std::string& secondary, const std::string& secret) = 0;
  virtual void on_login(PeerId peer, const std::string& account, const std::string& secret) = 0;
  virtual void on_play(PeerId peer, const std::string& char_name, const std::string& cls,
                       const std::string& secondary, const json& look) = 0;
  virtual void on_delete_hero(PeerId peer, const std::string& char_name) = 0;
  virtual void on_move(PeerId peer, GroundPos pos, double yaw, int64_t seq) = 0;
  virtual void on_skill(PeerId peer, int64_t slot, int64_t target) = 0;
  virtual void on_interact(PeerId peer) = 0;
  virtual void on_respawn(PeerId peer) = 0;
  virtual void on_equip(PeerId peer, int64_t item_id) = 0;
  virtual void on_unequip(PeerId peer, const std::string& slot) = 0;
  virtual void on_sell(PeerId peer, int64_t item_id) = 0;
  virtual void on_socket(PeerId peer, int64_t item_id, int64_t rune_id) = 0;
  virtual void on_fuse(PeerId peer, int64_t rune_id) = 0;
  virtual void on_unsocket(PeerId peer, int64_t item_id) = 0;
  virtual void on_add_socket(PeerId peer, int64_t item_id) = 0;
  virtual void on_upgrade(PeerId peer, int64_t item_id) = 0;
  virtual void on_buy(PeerId peer, int64_t index) = 0;
  virtual void on_party(PeerId peer, const std::string& cmd, const std::string& arg) = 0;
  virtual void on_chat(PeerId peer, const std::string& text) = 0;
  virtual void on_craft(PeerId peer, int64_t index) = 0;
  virtual void on_potion(PeerId peer) = 0;
  // The client holds snapshot `number` of the delta form (0: it asks for that form, holding
  // nothing yet). A world that only sends complete snapshots ignores it.
  virtual void on_snap_ack(PeerId peer, int64_t number) {
    (void)peer;
    (void)number;
  }

  // The connection is gone (lost, closed by either side, or the server stopping). Called once
  // per connection, never from inside another call of this interface.
  virtual void on_leave(PeerId peer) = 0;
};

// Calls the world operation of a decoded client call when the peer is in the state the call
// needs. Returns false when it is not passed on: a server call, which has no world operation,
// or a call in the wrong state.
bool dispatch_call(NetWorld& world, PeerId peer, DecodedCall& call);

}  // namespace wz
