/*
 * Hands a decoded client call to the matching operation of the world. The call table gives the
 * state the call needs, the world says whether the peer is in it, and only then does the switch
 * pick the operation and take the arguments by position. The result tells whether an operation was
 * called, not whether the world granted the request, since the operations return nothing.
 */
#include "net/net_world.h"

#include "net/call_decoder.h"

namespace wz {

bool dispatch_call(NetWorld& w, PeerId peer, DecodedCall& c) {
  const Needs needs = call_def(c.id).needs;
  // The order matters: in_state must not be asked about Needs::nothing, so that test comes first.
  if (needs == Needs::nothing || !w.in_state(peer, needs)) return false;
  switch (c.id) {
    case CallId::c_join:
      w.on_join(peer, c.text(0), c.text(1), c.text(2), c.text(3));
      return true;
    case CallId::c_login:
      w.on_login(peer, c.text(0), c.text(1));
      return true;
    case CallId::c_play:
      w.on_play(peer, c.text(0), c.text(1), c.text(2), c.dictionary(3));
      return true;
    case CallId::c_delete_hero:
      w.on_delete_hero(peer, c.text(0));
      return true;
    case CallId::c_move:
      // Index and accessor must both match the call's arguments: here 0 is a position, 1 a real
      // and 2 an integer.
      w.on_move(peer, c.position(0), c.real(1), c.integer(2));
      return true;
    case CallId::c_skill:
      w.on_skill(peer, c.integer(0), c.integer(1));
      return true;
    case CallId::c_interact:
      w.on_interact(peer);
      return true;
    case CallId::c_respawn:
      w.on_respawn(peer);
      return true;
    case CallId::c_equip:
      w.on_equip(peer, c.integer(0));
      return true;
    case CallId::c_unequip:
      w.on_unequip(peer, c.text(0));
      return true;
    case CallId::c_sell:
      w.on_sell(peer, c.integer(0));
      return true;
    case CallId::c_socket:
      w.on_socket(peer, c.integer(0), c.integer(1));
      return true;
    case CallId::c_fuse:
      w.on_fuse(peer, c.integer(0));
      return true;
    case CallId::c_unsocket:
      w.on_unsocket(peer, c.integer(0));
      return true;
    case CallId::c_add_socket:
      w.on_add_socket(peer, c.integer(0));
      return true;
    case CallId::c_upgrade:
      w.on_upgrade(peer, c.integer(0));
      return true;
    case CallId::c_buy:
      w.on_buy(peer, c.integer(0));
      return true;
    case CallId::c_party:
      w.on_party(peer, c.text(0), c.text(1));
      return true;
    case CallId::c_chat:
      w.on_chat(peer, c.text(0));
      return true;
    case CallId::x_craft:
      w.on_craft(peer, c.integer(0));
      return true;
    case CallId::x_potion:
      w.on_potion(peer);
      return true;
    case CallId::c_snap_ack:
      w.on_snap_ack(peer, c.integer(0));
      return true;
    // Listed by name, without a default, so that a compiler can warn about a new CallId the switch
    // does not handle.
    case CallId::s_welcome:
    case CallId::s_snapshot:
    case CallId::s_event:
    case CallId::s_delta:
      return false;
  }
  return false;
}

}  // namespace wz
