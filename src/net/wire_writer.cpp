/*
 * Encodes numbers, text, JSON values and small structs as MessagePack at the end of the writer's
 * byte string. Value methods append one finished value each, while begin_call, begin_array and
 * begin_map append only a head that announces a count. The caller must then write exactly the
 * announced number of values, or a reader will take later bytes for missing elements.
 * Floating-point values go through put_float32 and put_float64, the rest through a short-lived
 * Pack over the same string.
 */
#include "net/wire_writer.h"

#include <cstring>

#include <msgpack.hpp>

namespace wz {

namespace {

// msgpack's packer writes through any object with write(const char*, size_t).
struct StringSink {
  std::string* out;
  void write(const char* data, size_t n) { out->append(data, n); }
};

using Packer = msgpack::packer<StringSink>;

// msgpack's packer writes a whole-valued real as an integer (and -0.0 as 0); reals and positions
// must keep their kind and bits, so those two are written here.
void put_float32(std::string& out, float v) {
  // The bits are copied, not converted, then sent high byte first whatever the machine's byte
  // order: 1.0f is 0x3F800000 and becomes CA 3F 80 00 00.
  uint32_t u;
  std::memcpy(&u, &v, 4);
  char b[5] = {char(0xCA), char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
  out.append(b, 5);
}

void put_float64(std::string& out, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  char b[9];
  b[0] = char(0xCB);
  // Shifts run 56, 48, down to 0, so the highest byte comes first: 1.0 becomes CB 3F F0 and six
  // zero bytes.
  for (int i = 0; i < 8; ++i) b[1 + i] = char(u >> (56 - 8 * i));
  out.append(b, 9);
}

// The packer only keeps a reference to its sink, so the two live together.
struct Pack {
  // Must stay declared before pk: members are built in declaration order, and pk is given a
  // reference to sink.
  StringSink sink;
  Packer pk;
  explicit Pack(std::string& out) : sink{&out}, pk(sink) {}
};

// `out` must be the string that pk's sink appends to. Floats go to it directly, and since the
// packer holds nothing back, both kinds of write land in call order.
void pack_json(Packer& pk, std::string* out, const json& v) {
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      pk.pack_nil();
      break;
    case json::value_t::boolean:
      if (v.get<bool>())
        pk.pack_true();
      else
        pk.pack_false();
      break;
    // The packer picks the shortest form that holds the value: 5 takes one byte, 300 takes three.
    case json::value_t::number_integer:
      pk.pack_int64(v.get<int64_t>());
      break;
    case json::value_t::number_unsigned:
      pk.pack_uint64(v.get<uint64_t>());
      break;
    case json::value_t::number_float:
      put_float64(*out, v.get<double>());
      break;
    case json::value_t::string: {
      const std::string& s = v.get_ref<const std::string&>();
      pk.pack_str(uint32_t(s.size()));
      pk.pack_str_body(s.data(), uint32_t(s.size()));
      break;
    }
    case json::value_t::binary: {
      const auto& b = v.get_binary();
      pk.pack_bin(uint32_t(b.size()));
      pk.pack_bin_body(reinterpret_cast<const char*>(b.data()), uint32_t(b.size()));
      break;
    }
    case json::value_t::array:
      pk.pack_array(uint32_t(v.size()));
      for (const json& e : v) pack_json(pk, out, e);
      break;
    case json::value_t::object:
      // The count is of key and value pairs, so a map of 2 is followed by four values.
      pk.pack_map(uint32_t(v.size()));
      for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        pk.pack_str(uint32_t(k.size()));
        pk.pack_str_body(k.data(), uint32_t(k.size()));
        pack_json(pk, out, it.value());
      }
      break;
  }
}

}  // namespace

void WireWriter::begin_call(CallId id) {
  const CallDef& def = call_def(id);
  Pack pack(buf_);
  Packer& pk = pack.pk;
  // The name is an element too: a call with 3 arguments opens an array of 4.
  pk.pack_array(uint32_t(1 + def.args.size()));
  pk.pack_str(uint32_t(def.name.size()));
  pk.pack_str_body(def.name.data(), uint32_t(def.name.size()));
}

void WireWriter::begin_array(uint32_t count) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_array(count);
}

void WireWriter::begin_map(uint32_t count) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_map(count);
}

void WireWriter::integer(int64_t v) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_int64(v);
}

void WireWriter::real(double v) {
  put_float64(buf_, v);
}

void WireWriter::float32(float v) {
  put_float32(buf_, v);
}

void WireWriter::boolean(bool v) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  if (v)
    pk.pack_true();
  else
    pk.pack_false();
}

void WireWriter::text(std::string_view v) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_str(uint32_t(v.size()));
  pk.pack_str_body(v.data(), uint32_t(v.size()));
}

void WireWriter::nil() {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_nil();
}

void WireWriter::value(const json& v) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pack_json(pk, &buf_, v);
}

void WireWriter::position(GroundPos p) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  // The head takes one byte and each float five, so a position is 11 bytes for any coordinates.
  pk.pack_array(2);
  put_float32(buf_, p.x);
  put_float32(buf_, p.z);
}

void WireWriter::colour(Colour c) {
  Pack pack(buf_);
  Packer& pk = pack.pk;
  pk.pack_array(4);
  put_float32(buf_, c.r);
  put_float32(buf_, c.g);
  put_float32(buf_, c.b);
  put_float32(buf_, c.a);
}

}  // namespace wz
