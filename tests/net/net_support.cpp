#include "net_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace wz::test {

size_t RecordingWorld::calls_from(PeerId peer) const {
  std::string prefix = " " + std::to_string(peer);
  size_t n = 0;
  for (const std::string& c : calls) {
    size_t sp = c.find(' ');
    if (sp != std::string::npos && c.compare(sp, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

void RecordingWorld::add(PeerId p, const std::string& line) {
  size_t sp = line.find(' ');
  std::string name = sp == std::string::npos ? line : line.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : line.substr(sp);
  calls.push_back(name + " " + std::to_string(p) + rest);
}

namespace {
std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += " " + p;
  return out;
}
std::string num(int64_t v) {
  return std::to_string(v);
}
}  // namespace

void RecordingWorld::on_join(PeerId p, const std::string& a, const std::string& b,
                             const std::string& c, const std::string& d) {
  add(p, "on_join" + join({a, b, c, d}));
}
void RecordingWorld::on_login(PeerId p, const std::string& a, const std::string& b) {
  add(p, "on_login" + join({a, b}));
}
void RecordingWorld::on_play(PeerId p, const std::string& a, const std::string& b,
                             const std::string& c, const json& look) {
  add(p, "on_play" + join({a, b, c, look.dump()}));
}
void RecordingWorld::on_delete_hero(PeerId p, const std::string& a) {
  add(p, "on_delete_hero" + join({a}));
}
void RecordingWorld::on_move(PeerId p, GroundPos pos, double yaw, int64_t seq) {
  std::ostringstream s;
  s.precision(9);
  s << "on_move " << pos.x << " " << pos.z << " " << yaw << " " << seq;
  add(p, s.str());
}
void RecordingWorld::on_skill(PeerId p, int64_t slot, int64_t target) {
  add(p, "on_skill" + join({num(slot), num(target)}));
}
void RecordingWorld::on_interact(PeerId p) {
  add(p, "on_interact");
}
void RecordingWorld::on_respawn(PeerId p) {
  add(p, "on_respawn");
}
void RecordingWorld::on_equip(PeerId p, int64_t v) {
  add(p, "on_equip" + join({num(v)}));
}
void RecordingWorld::on_unequip(PeerId p, const std::string& s) {
  add(p, "on_unequip" + join({s}));
}
void RecordingWorld::on_sell(PeerId p, int64_t v) {
  add(p, "on_sell" + join({num(v)}));
}
void RecordingWorld::on_socket(PeerId p, int64_t a, int64_t b) {
  add(p, "on_socket" + join({num(a), num(b)}));
}
void RecordingWorld::on_fuse(PeerId p, int64_t v) {
  add(p, "on_fuse" + join({num(v)}));
}
void RecordingWorld::on_unsocket(PeerId p, int64_t v) {
  add(p, "on_unsocket" + join({num(v)}));
}
void RecordingWorld::on_add_socket(PeerId p, int64_t v) {
  add(p, "on_add_socket" + join({num(v)}));
}
void RecordingWorld::on_upgrade(PeerId p, int64_t v) {
  add(p, "on_upgrade" + join({num(v)}));
}
void RecordingWorld::on_buy(PeerId p, int64_t v) {
  add(p, "on_buy" + join({num(v)}));
}
void RecordingWorld::on_party(PeerId p, const std::string& a, const std::string& b) {
  add(p, "on_party" + join({a, b}));
}
void RecordingWorld::on_chat(PeerId p, const std::string& t) {
  add(p, "on_chat" + join({t}));
  if (on_chat_hook) on_chat_hook(p, t);
}
void RecordingWorld::on_craft(PeerId p, int64_t v) {
  add(p, "on_craft" + join({num(v)}));
}
void RecordingWorld::on_potion(PeerId p) {
  add(p, "on_potion");
}
void RecordingWorld::on_leave(PeerId p) {
  ++leaves[p];
  leave_order.push_back(p);
}

RawSocket::RawSocket(int port, int receive_buffer, const char* from) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  if (receive_buffer > 0) {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  timeval tv{2, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawSocket::~RawSocket() {
  if (fd_ >= 0) ::close(fd_);
}

void RawSocket::send_upgrade() {
  std::string req =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  (void)::send(fd_, req.data(), req.size(), MSG_NOSIGNAL);
}

void RawSocket::send_raw(const std::string& bytes) {
  (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

const std::string& RawSocket::received() {
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    in_.append(buf, size_t(n));
  }
  return in_;
}

void RawSocket::send_frame_header(int opcode, uint64_t length, bool fin) {
  std::string h;
  h += char((fin ? 0x80 : 0x00) | opcode);
  if (length < 126) {
    h += char(0x80 | length);
  } else if (length < 65536) {
    h += char(0x80 | 126);
    h += char(length >> 8);
    h += char(length & 0xFF);
  } else {
    h += char(0x80 | 127);
    for (int i = 7; i >= 0; --i) h += char((length >> (8 * i)) & 0xFF);
  }
  h += std::string(4, '\0');  // mask key 0: the payload goes as it is
  (void)::send(fd_, h.data(), h.size(), MSG_NOSIGNAL);
}

void RawSocket::send_frame(int opcode, const std::string& payload, bool fin) {
  send_frame_header(opcode, payload.size(), fin);
  (void)::send(fd_, payload.data(), payload.size(), MSG_NOSIGNAL);
}

bool RawSocket::peer_closed() {
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0 && in_.size() < 65536) in_.append(buf, size_t(n));
    if (n == 0) return true;
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
}

int RawSocket::close_code() {
  received();
  size_t i = in_.find("\r\n\r\n");
  if (i == std::string::npos) return -1;
  i += 4;
  // Server frames are unmasked: opcode byte, length byte (short frames only here), payload.
  while (i + 2 <= in_.size()) {
    unsigned op = static_cast<unsigned char>(in_[i]) & 0x0F;
    size_t len = static_cast<unsigned char>(in_[i + 1]) & 0x7F;
    if (len >= 126) return -1;
    if (i + 2 + len > in_.size()) return -1;
    if (op == 8 && len >= 2) {
      return (static_cast<unsigned char>(in_[i + 2]) << 8) | static_cast<unsigned char>(in_[i + 3]);
    }
    i += 2 + len;
  }
  return -1;
}

void RawSocket::shutdown_write() {
  ::shutdown(fd_, SHUT_WR);
}

}  // namespace wz::test
