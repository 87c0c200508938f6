/*
 * Runs a server world inside a test without a network: calls pass through the encoder, decoder and
 * dispatcher, and what the world sends is decoded again and kept in order for queries. The fixture
 * owns the folder, clock and settings that the world gets through its options. Log lines go
 * through one global pointer, so only one capture, and with it one fixture, may live at a time.
 */
#include "server/world_support.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/log.h"
#include "net/call_decoder.h"
#include "net/net_world.h"

namespace wz::test {

// Throws when the bytes don't decode or carry another call than the one named, so a malformed
// message fails where it is sent.
void RecordingTransport::send(PeerId peer, CallId call, const SharedBytes& bytes) {
  DecodedCall decoded;
  DecodeError err = decode_call(*bytes, decoded);
  if (err != DecodeError::none) throw std::runtime_error("undecodable message from the world");
  Sent s{peer, call, json(), 0, *bytes};
  if (decoded.id != call) throw std::runtime_error("message names another call");
  // The dictionary's place depends on the call: argument 1 in a welcome, 2 in a delta, otherwise
  // 0.
  if (call == CallId::s_welcome) {
    s.my_id = decoded.integer(0);
    s.data = decoded.dictionary(1);
  } else if (call == CallId::s_delta) {
    s.data = decoded.dictionary(2);
  } else {
    s.data = decoded.dictionary(0);
  }
  sent.push_back(std::move(s));
}

bool deliver(NetWorld& world, PeerId peer, CallId call, std::initializer_list<ArgIn> args) {
  DecodedCall decoded;
  if (decode_call(encode_call(call, args), decoded) != DecodeError::none)
    throw std::runtime_error("the test's call does not fit the call table");
  return dispatch_call(world, peer, decoded);
}

std::vector<json> RecordingTransport::events(PeerId peer, const std::string& type) const {
  std::vector<json> out;
  for (const auto& s : sent)
    if (s.peer == peer && s.call == CallId::s_event && (type.empty() || s.data["t"] == type))
      out.push_back(s.data);
  return out;
}

json RecordingTransport::last_snapshot(PeerId peer) const {
  for (auto it = sent.rbegin(); it != sent.rend(); ++it)
    if (it->peer == peer && it->call == CallId::s_snapshot) return it->data;
  return json();
}

int RecordingTransport::count(PeerId peer, CallId call) const {
  return int(std::count_if(sent.begin(), sent.end(),
                           [&](const Sent& s) { return s.peer == peer && s.call == call; }));
}

namespace {
std::vector<std::string>* g_lines = nullptr;
void sink(const char* line) {
  if (g_lines) g_lines->push_back(line);
}
}  // namespace

LogCapture::LogCapture() {
  static std::vector<std::string> lines;
  lines.clear();
  g_lines = &lines;
  set_log_sink(sink);
}
LogCapture::~LogCapture() {
  set_log_sink(nullptr);
  g_lines = nullptr;
}
const std::vector<std::string>& LogCapture::lines() const {
  return *g_lines;
}
bool LogCapture::has(const std::string& line) const {
  return std::find(g_lines->begin(), g_lines->end(), line) != g_lines->end();
}
bool LogCapture::contains(const std::string& part) const {
  for (const auto& l : *g_lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}
void LogCapture::clear() {
  g_lines->clear();
}

WorldFixture::WorldFixture(bool spawn_camps, std::map<std::string, std::string> env_)
    : env(std::move(env_)), spawn_camps_(spawn_camps) {
  // mkdtemp writes the final name into this array, so it must be writable. The world follows
  // because options() needs dir.
  char tmpl[] = "/tmp/wz_server_test_XXXXXX";
  dir = mkdtemp(tmpl);
  world = std::make_unique<TestWorld>(transport, options());
}

WorldFixture::~WorldFixture() {
  // The world ends first, while its folder, transport and log still exist. The error code keeps a
  // failed removal from throwing.
  world.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

WorldOptions WorldFixture::options() {
  WorldOptions o;
  o.data_dir = dir;
  // The lambdas read the fixture at each call, so a changed clock or env counts at once; the plain
  // values below stay fixed until restart().
  o.clock = [this] { return clock; };
  o.unix_clock = [this] { return unix_time; };
  o.env = [this](const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  o.spawn_camps = spawn_camps_;
  o.auth_threads = auth_threads;
  o.store_threads = store_threads;
  o.save_thread = save_thread;
  o.store = store;
  o.stop = [this] { ++stops; };
  return o;
}

void WorldFixture::restart() {
  // The old world ends before the new one opens the same folder; Hero references from enter() end
  // with it.
  world.reset();
  world = std::make_unique<TestWorld>(transport, options());
}

void WorldFixture::ticks(int n) {
  for (int i = 0; i < n; ++i) {
    // The clock moves before the tick and by the same step, so both agree on the time: 20 rounds
    // make one second.
    clock += 0.05;
    world->tick(0.05);
  }
}

Hero& WorldFixture::enter(PeerId peer, const std::string& name, const std::string& cls,
                          const std::string& secret) {
  // No tick runs in here, so login and entry must both finish within their calls, or the check
  // below throws.
  world->on_login(peer, name, secret);
  world->on_play(peer, name, cls, "", json::object());
  Hero* h = world->hero(peer);
  if (!h) throw std::runtime_error("hero did not enter: " + name);
  return *h;
}

json WorldFixture::read_file(const std::string& relative) const {
  std::ifstream in(dir + "/" + relative);
  if (!in) return json();
  // Broken JSON gives a discarded value instead of an exception.
  return json::parse(in, nullptr, false);
}

void WorldFixture::write_file(const std::string& relative, const json& data) const {
  std::filesystem::create_directories(std::filesystem::path(dir + "/" + relative).parent_path());
  std::ofstream(dir + "/" + relative) << data.dump();
}

bool WorldFixture::exists(const std::string& relative) const {
  return std::filesystem::exists(dir + "/" + relative);
}

}  // namespace wz::test
