// Fuzz target for the remote-call decoder: any bytes must be refused or decoded without a crash,
// both decoding modes must agree, and a decoded call must encode back to the same call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "net/net_world.h"

namespace {

using namespace wz;

// Takes every call and does nothing, so that dispatch runs on what the decoder accepted.
class NullWorld : public NetWorld {
 public:
  bool in_state(PeerId, Needs) const override { return true; }
  void on_join(PeerId, const std::string&, const std::string&, const std::string&,
               const std::string&) override {}
  void on_login(PeerId, const std::string&, const std::string&) override {}
  void on_play(PeerId, const std::string&, const std::string&, const std::string&,
               const json& look) override {
    (void)look.dump();  // must never throw: texts and keys are valid UTF-8
  }
  void on_delete_hero(PeerId, const std::string&) override {}
  void on_move(PeerId, GroundPos, double, int64_t) override {}
  void on_skill(PeerId, int64_t, int64_t) override {}
  void on_interact(PeerId) override {}
  void on_respawn(PeerId) override {}
  void on_equip(PeerId, int64_t) override {}
  void on_unequip(PeerId, const std::string&) override {}
  void on_sell(PeerId, int64_t) override {}
  void on_socket(PeerId, int64_t, int64_t) override {}
  void on_fuse(PeerId, int64_t) override {}
  void on_unsocket(PeerId, int64_t) override {}
  void on_add_socket(PeerId, int64_t) override {}
  void on_upgrade(PeerId, int64_t) override {}
  void on_buy(PeerId, int64_t) override {}
  void on_party(PeerId, const std::string&, const std::string&) override {}
  void on_chat(PeerId, const std::string&) override {}
  void on_craft(PeerId, int64_t) override {}
  void on_potion(PeerId) override {}
  void on_leave(PeerId) override {}
};

// Aborting is what makes a broken property count: libFuzzer and the replay program both see a dead
// process, while a plain return would let the input pass.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "call decoder property broken: %s\n", what);
  std::abort();
}

// The generic lambda is built for each type the variant can hold, so a type added to CallArg must
// also be convertible to ArgIn or this stops compiling.
ArgIn arg_of(const CallArg& a) {
  return std::visit([](const auto& v) { return ArgIn(v); }, a);
}

// A braced list has its length fixed in the source while count is known only at run time, hence
// one case per length. The default case passes exactly four arguments, so a longer call would need
// a case of its own.
std::string reencode(const DecodedCall& c) {
  switch (c.count) {
    case 0:
      return encode_call(c.id, {});
    case 1:
      return encode_call(c.id, {arg_of(c.args[0])});
    case 2:
      return encode_call(c.id, {arg_of(c.args[0]), arg_of(c.args[1])});
    case 3:
      return encode_call(c.id, {arg_of(c.args[0]), arg_of(c.args[1]), arg_of(c.args[2])});
    default:
      return encode_call(
          c.id, {arg_of(c.args[0]), arg_of(c.args[1]), arg_of(c.args[2]), arg_of(c.args[3])});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodedCall full, lean;
  DecodeError e_full = decode_call(bytes, full, true);
  DecodeError e_lean = decode_call(bytes, lean, false);
  // Compared before the early return below, so that refused inputs are held to the same verdict in
  // both modes too.
  if (e_full != e_lean) fail("building dictionaries changes the verdict");
  (void)peek_call_name(bytes);
  // Runs on refused inputs as well. The result is ignored, since only a crash matters here.
  json value;
  (void)decode_value(bytes, value);
  if (e_full != DecodeError::none) return 0;
  if (full.id != lean.id || full.count != lean.count) fail("modes disagree on the call");

  // The new bytes are decoded again rather than compared with the input, so an input that spells
  // the same call differently still passes.
  std::string again = reencode(full);
  if (again.empty()) fail("a decoded call does not fit the table");
  DecodedCall back;
  if (decode_call(again, back) != DecodeError::none) fail("a re-encoded call is refused");
  if (back.id != full.id || back.count != full.count) fail("the call changed on the way back");
  for (int i = 0; i < full.count; ++i) {
    // Variants are equal only if they hold the same type, so an integer 5 that came back as a
    // double 5.0 would fail here.
    if (!(back.args[size_t(i)] == full.args[size_t(i)]))
      fail("an argument changed on the way back");
  }
  if (full.def().direction == Direction::to_server) {
    NullWorld world;
    // The handlers ignore the peer, so any id will do. The full decoding is passed because on_play
    // dumps the dictionary it is given.
    dispatch_call(world, PeerId(1) << 30, full);
  }
  return 0;
}
