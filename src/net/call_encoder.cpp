/*
 * Encodes a call in two passes over its arguments: the first compares count and types with the
 * table entry, the second writes the values through a WireWriter. A mismatch is logged and returns
 * an empty string before the writer exists, so no partial call comes out.
 */
#include "net/call_encoder.h"

#include "core/log.h"
#include "net/wire_writer.h"

namespace wz {

namespace {

bool fits(ArgType want, const ArgIn& a) {
  if (want == ArgType::real) return a.type() == ArgType::real || a.type() == ArgType::integer;
  // The type test must come first, since the dictionary pointer is null for other arguments.
  if (want == ArgType::dictionary) return a.type() == want && a.dictionary().is_object();
  return a.type() == want;
}

}  // namespace

std::string encode_call(CallId id, std::initializer_list<ArgIn> args) {
  const CallDef& def = call_def(id);
  if (args.size() != def.args.size()) {
    log_warning("net: %.*s takes %zu arguments, got %zu", int(def.name.size()), def.name.data(),
                def.args.size(), args.size());
    return {};
  }
  size_t i = 0;
  for (const ArgIn& a : args) {
    const ArgDef& want = def.args[i++];
    if (!fits(want.type, a)) {
      log_warning("net: %.*s argument %.*s must be %.*s", int(def.name.size()), def.name.data(),
                  int(want.name.size()), want.name.data(), int(arg_type_name(want.type).size()),
                  arg_type_name(want.type).data());
      return {};
    }
  }
  WireWriter w;
  w.begin_call(id);
  i = 0;
  for (const ArgIn& a : args) {
    // The table's type picks the writer, not the argument's own: an integer 5 given for a real
    // goes out through real() as 5.0.
    switch (def.args[i++].type) {
      case ArgType::integer:
        w.integer(a.integer());
        break;
      case ArgType::real:
        w.real(a.real());
        break;
      case ArgType::boolean:
        w.boolean(a.boolean());
        break;
      case ArgType::text:
        w.text(a.text());
        break;
      case ArgType::position:
        w.position(a.position());
        break;
      case ArgType::colour:
        w.colour(a.colour());
        break;
      case ArgType::dictionary:
        w.value(a.dictionary());
        break;
    }
  }
  return w.take();
}

}  // namespace wz
