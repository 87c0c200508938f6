// The wire encoding: what the writer produces, the decoder gets back, and what it refuses.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

#include <gtest/gtest.h>

#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "net/wire_writer.h"

namespace wz {
namespace {

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

std::string event_bytes(const json& data) {
  return encode_event(data);
}

TEST(Codec, EveryValueTypeSurvivesTheTripInsideADictionary) {
  json data = {
      {"t", "probe"},
      {"big", int64_t(INT64_MAX)},
      {"small", int64_t(INT64_MIN)},
      {"huge", uint64_t(UINT64_MAX)},
      {"zero", 0},
      {"neg", -1},
      {"real", 0.1},
      {"tiny", 4.9e-324},
      {"max", DBL_MAX},
      {"negzero", -0.0},
      {"yes", true},
      {"no", false},
      {"none", nullptr},
      {"text", "Größe: Äpfel, Öl, Übermut, Straße – 🐉"},
      {"empty", ""},
      {"list", json::array({1, "zwei", 3.5, json::array({json::array(), json::object()})})},
      {"map", {{"inner", {{"deeper", {{"k", json::array({true, nullptr})}}}}}}},
  };
  DecodedCall call;
  ASSERT_EQ(decode_call(event_bytes(data), call), DecodeError::none);
  EXPECT_EQ(call.id, CallId::s_event);
  const json& back = call.dictionary(0);
  EXPECT_EQ(back, data);
  // Numbers keep their kind: integers stay integers, reals stay reals.
  EXPECT_TRUE(back["big"].is_number_integer());
  EXPECT_TRUE(back["huge"].is_number_unsigned());
  EXPECT_TRUE(back["real"].is_number_float());
  EXPECT_TRUE(std::signbit(back["negzero"].get<double>()));
  EXPECT_EQ(back["text"].get<std::string>(), data["text"].get<std::string>());
}

TEST(Codec, PositionsAndColoursKeepTheirFloat32Bits) {
  const float samples[] = {0.1f,        -0.0f,    1e-40f /* subnormal */,
                           FLT_MAX,     -FLT_MAX, -123.456f,
                           16777217.0f, FLT_MIN,  70.0f};
  for (float x : samples) {
    for (float z : {x, -x, 0.3f}) {
      DecodedCall call;
      ASSERT_EQ(decode_call(encode_call(CallId::c_move, {GroundPos{x, z}, 1.25, int64_t(7)}), call),
                DecodeError::none);
      EXPECT_EQ(bits(call.position(0).x), bits(x));
      EXPECT_EQ(bits(call.position(0).z), bits(z));
    }
  }
  // Inside a dictionary a position arrives as an array of two numbers, exact as doubles.
  WireWriter w;
  w.begin_call(CallId::s_event);
  w.begin_map(2);
  w.text("pos");
  w.position({0.1f, -7.77f});
  w.text("color");
  w.colour({0.9f, 0.74f, 0.42f, 1.0f});
  DecodedCall call;
  ASSERT_EQ(decode_call(w.bytes(), call), DecodeError::none);
  const json& d = call.dictionary(0);
  ASSERT_EQ(d["pos"].size(), 2u);
  EXPECT_EQ(bits(float(d["pos"][0].get<double>())), bits(0.1f));
  EXPECT_EQ(bits(float(d["pos"][1].get<double>())), bits(-7.77f));
  EXPECT_EQ(bits(float(d["color"][2].get<double>())), bits(0.42f));
}

TEST(Codec, TypedArgumentsOfEveryCallInTheTableComeBackAsSent) {
  json dict = {{"cape", 3}, {"helm", false}, {"name", "Kara"}};
  for (const CallDef& def : call_table()) {
    std::vector<ArgIn> args;
    std::deque<std::string> texts;  // an ArgIn only points at its text
    for (size_t i = 0; i < def.args.size(); ++i) {
      switch (def.args[i].type) {
        case ArgType::integer:
          args.emplace_back(int64_t(1) << (40 + i));
          break;
        case ArgType::real:
          args.emplace_back(-2.5 * double(i + 1));
          break;
        case ArgType::boolean:
          args.emplace_back(true);
          break;
        case ArgType::text:
          texts.push_back("Wolf ä" + std::string(i, 'x'));
          args.emplace_back(texts.back());
          break;
        case ArgType::position:
          args.emplace_back(GroundPos{12.5f, -3.25f});
          break;
        case ArgType::colour:
          args.emplace_back(Colour{0.1f, 0.2f, 0.3f, 0.4f});
          break;
        case ArgType::dictionary:
          args.emplace_back(dict);
          break;
      }
    }
    std::string bytes;
    switch (args.size()) {
      case 0:
        bytes = encode_call(def.id, {});
        break;
      case 1:
        bytes = encode_call(def.id, {args[0]});
        break;
      case 2:
        bytes = encode_call(def.id, {args[0], args[1]});
        break;
      case 3:
        bytes = encode_call(def.id, {args[0], args[1], args[2]});
        break;
      case 4:
        bytes = encode_call(def.id, {args[0], args[1], args[2], args[3]});
        break;
    }
    ASSERT_FALSE(bytes.empty()) << def.name;
    EXPECT_EQ(peek_call_name(bytes), def.name);
    DecodedCall call;
    ASSERT_EQ(decode_call(bytes, call), DecodeError::none) << def.name;
    ASSERT_EQ(call.id, def.id);
    ASSERT_EQ(size_t(call.count), def.args.size());
    for (size_t i = 0; i < def.args.size(); ++i) {
      switch (def.args[i].type) {
        case ArgType::integer:
          EXPECT_EQ(call.integer(int(i)), args[i].integer());
          break;
        case ArgType::real:
          EXPECT_EQ(call.real(int(i)), args[i].real());
          break;
        case ArgType::boolean:
          EXPECT_TRUE(call.boolean(int(i)));
          break;
        case ArgType::text:
          EXPECT_EQ(call.text(int(i)), args[i].text());
          break;
        case ArgType::position:
          EXPECT_EQ(call.position(int(i)), args[i].position());
          break;
        case ArgType::colour:
          EXPECT_EQ(call.colour(int(i)), args[i].colour());
          break;
        case ArgType::dictionary:
          EXPECT_EQ(call.dictionary(int(i)), dict);
          break;
      }
    }
  }
}

TEST(Codec, TheEncoderRefusesArgumentsThatDoNotFitTheTable) {
  EXPECT_TRUE(encode_call(CallId::c_skill, {int64_t(1)}).empty());         // too few
  EXPECT_TRUE(encode_call(CallId::c_skill, {1, 2, 3}).empty());            // too many
  EXPECT_TRUE(encode_call(CallId::c_skill, {"1", 2}).empty());             // text for integer
  EXPECT_TRUE(encode_call(CallId::c_skill, {1.5, 2}).empty());             // real for integer
  EXPECT_TRUE(encode_call(CallId::s_event, {json::array({1})}).empty());   // not a dictionary
  EXPECT_FALSE(encode_call(CallId::c_move, {GroundPos{}, 2, 3}).empty());  // whole real is fine
}

// Builds [name, args...] by hand, so that the decoder can be fed what no encoder would write.
struct Raw {
  WireWriter w;
  Raw& call(std::string_view name, uint32_t args) {
    w.begin_array(1 + args);
    w.text(name);
    return *this;
  }
  std::string done() { return w.take(); }
};

std::string deep_dict(int depth) {
  std::string b = "\x92\xa7s_event";  // [ "s_event", ...
  b += '\x81';                        // { "k":
  b += "\xa1k";
  for (int i = 0; i < depth; ++i) b += '\x91';  // [[[[...
  b += '\x01';
  return b;
}

TEST(Codec, TheDecoderRefusesWhatTheTableDoesNotAllow) {
  struct Case {
    const char* what;
    std::string bytes;
    DecodeError want;
  };
  auto skill = [](auto slot, auto target) {
    Raw r;
    r.call("c_skill", 2);
    r.w.value(json(slot));
    r.w.value(json(target));
    return r.done();
  };
  std::vector<Case> cases = {
      {"nothing", "", DecodeError::bad_encoding},
      {"a map", std::string("\x81\xa1t\x01", 4), DecodeError::not_a_call},
      {"an empty array", "\x90", DecodeError::not_a_call},
      {"a number for the name", "\x92\x05\x01", DecodeError::not_a_call},
      {"an unknown name", Raw().call("c_teleport", 0).done(), DecodeError::unknown_call},
      {"a name in other case", Raw().call("C_INTERACT", 0).done(), DecodeError::unknown_call},
      {"too few arguments", Raw().call("c_skill", 0).done(), DecodeError::wrong_count},
      {"too many arguments", "\x92\xaa\x63_interact\x01", DecodeError::wrong_count},
      {"a text for an integer", skill("1", 2), DecodeError::wrong_type},
      {"a fraction for an integer", skill(1.5, 2), DecodeError::wrong_type},
      {"a boolean for an integer", skill(true, 2), DecodeError::wrong_type},
      {"an integer above int64", skill(UINT64_MAX, 2), DecodeError::wrong_type},
      {"a whole real for an integer", skill(3.0, -2.0), DecodeError::none},
      {"truncated", skill(1, 2).substr(0, 5), DecodeError::bad_encoding},
      {"trailing bytes", skill(1, 2) + "\x01", DecodeError::bad_encoding},
      {"a dictionary that is an array",
       [] {
         Raw x;
         x.call("s_event", 1);
         x.w.value(json::array({1}));
         return x.done();
       }(),
       DecodeError::wrong_type},
      {"a text that is not UTF-8", "\x92\xa6\x63_chat\xa2\xc3\x28", DecodeError::bad_text},
      {"an overlong UTF-8 form", "\x92\xa6\x63_chat\xa2\xc0\xaf", DecodeError::bad_text},
      {"a UTF-16 surrogate", "\x92\xa6\x63_chat\xa3\xed\xa0\x80", DecodeError::bad_text},
      {"a map key that is a number", std::string("\x92\xa7s_event\x81\x01\x02", 12),
       DecodeError::wrong_type},
      {"a map key that is not UTF-8", "\x92\xa7s_event\x81\xa1\xff\x01", DecodeError::bad_text},
      {"nesting too deep", deep_dict(MAX_NESTING), DecodeError::too_deep},
      {"nesting just deep enough", deep_dict(MAX_NESTING - 3), DecodeError::none},
      {"an array announcing four billion elements", "\x92\xa7s_event\xdd\xff\xff\xff\xff\x01",
       DecodeError::bad_encoding},
      {"a map announcing four billion pairs", "\x92\xa7s_event\xdf\xff\xff\xff\xff",
       DecodeError::bad_encoding},
      {"an extension value", std::string("\x92\xa7s_event\xd4\x01\x01", 12),
       DecodeError::wrong_type},
  };
  // c_move: position checks.
  auto move = [](json pos, json yaw) {
    Raw x;
    x.call("c_move", 3);
    x.w.value(pos);
    x.w.value(yaw);
    x.w.integer(1);
    return x.done();
  };
  cases.push_back({"a position of three numbers", move({1, 2, 3}, 0.0), DecodeError::wrong_type});
  cases.push_back({"a position of texts", move({"1", "2"}, 0.0), DecodeError::wrong_type});
  cases.push_back({"a position of integers", move({1, 2}, 0), DecodeError::none});
  cases.push_back(
      {"a position beyond float range", move({1e300, 2}, 0.0), DecodeError::bad_number});
  {
    WireWriter x;
    x.begin_array(4);
    x.text("c_move");
    x.position({1, 2});
    x.real(std::nan(""));
    x.integer(1);
    cases.push_back({"a NaN yaw", x.take(), DecodeError::bad_number});
    x.begin_array(4);
    x.text("c_move");
    x.position({std::numeric_limits<float>::infinity(), 2});
    x.real(0);
    x.integer(1);
    cases.push_back({"an infinite position", x.take(), DecodeError::bad_number});
  }
  for (const Case& c : cases) {
    DecodedCall call;
    EXPECT_EQ(decode_call(c.bytes, call), c.want)
        << c.what << ": got " << decode_error_name(decode_call(c.bytes, call));
  }
}

TEST(Codec, NonFiniteRealsInsideRecordsBecomeNull) {
  WireWriter w;
  w.begin_call(CallId::s_event);
  w.begin_map(2);
  w.text("t");
  w.text("x");
  w.text("v");
  w.real(std::numeric_limits<double>::infinity());
  DecodedCall call;
  ASSERT_EQ(decode_call(w.bytes(), call), DecodeError::none);
  EXPECT_TRUE(call.dictionary(0)["v"].is_null());
  // ...so that dumping the record can never throw.
  EXPECT_NO_THROW((void)call.dictionary(0).dump());
}

TEST(Codec, DictionariesCanBeCheckedWithoutBuildingThem) {
  json snap = {{"p", json::array({json::array({1, "Kara", "warrior", 1.5, 2.5})})}, {"gs", {3}}};
  std::string bytes = encode_snapshot(snap);
  DecodedCall call;
  ASSERT_EQ(decode_call(bytes, call, false), DecodeError::none);
  EXPECT_EQ(call.id, CallId::s_snapshot);
  EXPECT_TRUE(call.dictionary(0).is_object());
  EXPECT_TRUE(call.dictionary(0).empty());
  ASSERT_EQ(decode_call(bytes, call, true), DecodeError::none);
  EXPECT_EQ(call.dictionary(0), snap);
  // A bad text deep inside is still found.
  std::string bad = "\x92\xaas_snapshot\x81\xa1p\x91\xa1\xff";
  EXPECT_EQ(decode_call(bad, call, false), DecodeError::bad_text);
}

TEST(Codec, PeekFindsTheNameWithoutDecoding) {
  EXPECT_EQ(peek_call_name(encode_snapshot({{"p", json::array()}})), "s_snapshot");
  EXPECT_EQ(peek_call_name(encode_call(CallId::c_interact, {})), "c_interact");
  EXPECT_EQ(peek_call_name(""), "");
  EXPECT_EQ(peek_call_name("\x92\xaas_snap"), "");  // cut short
  EXPECT_EQ(peek_call_name("\x81\xa1t"), "");
}

TEST(Codec, AWholeValueDecodesOnItsOwn) {
  WireWriter w;
  w.value(json{{"a", json::array({1, 2.5, "drei"})}});
  json out;
  ASSERT_EQ(decode_value(w.bytes(), out), DecodeError::none);
  EXPECT_EQ(out, (json{{"a", json::array({1, 2.5, "drei"})}}));
  EXPECT_EQ(decode_value("\xc1", out), DecodeError::bad_encoding);  // never-used byte
}

}  // namespace
}  // namespace wz
