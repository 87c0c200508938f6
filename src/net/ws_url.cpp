#include "net/ws_url.h"

#include <arpa/inet.h>

#include <cctype>

namespace wz {

namespace {

bool is_ip_literal(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// The cast matters because isalnum is undefined for negative char values.
bool valid_host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

}  // namespace

bool parse_ws_url(std::string_view url, WsUrl& out, std::string& error) {
  out = WsUrl{};
  std::string_view rest;
  if (url.substr(0, 5) == "ws://") {
    rest = url.substr(5);
  } else if (url.substr(0, 6) == "wss://") {
    out.tls = true;
    rest = url.substr(6);
  } else {
    error = "address must start with ws:// or wss://";
    return false;
  }
  size_t slash = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) {
    std::string_view path = rest.substr(slash);
    if (size_t hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    if (!path.empty() && path[0] == '?')
      out.path = "/" + std::string(path);
    else if (!path.empty())
      out.path = std::string(path);
  }
  for (char c : out.path) {
    // Keeps line breaks out of the HTTP request line; the cast lets bytes from 0x80 up pass.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      error = "address has a space or control character in its path";
      return false;
    }
  }
  if (authority.find('@') != std::string_view::npos) {
    error = "address must not contain user information";
    return false;
  }
  std::string_view port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "address has an unclosed [";
      return false;
    }
    // With [::1]:90, close is 4, so the host is ::1 and the port 90.
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        error = "address has junk after ]";
        return false;
      }
      port = after.substr(1);
    }
    if (!is_ip_literal(out.host) || out.host.find(':') == std::string::npos) {
      error = "address has no IPv6 address inside [ ]";
      return false;
    }
  } else {
    // An IPv6 address without brackets keeps a colon in its host part and fails the character
    // check below.
    size_t colon = authority.rfind(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    for (char c : out.host) {
      if (!valid_host_char(c)) {
        error = "address has an invalid host name";
        return false;
      }
    }
  }
  if (out.host.empty()) {
    error = "address has no host";
    return false;
  }
  const char* default_port = out.tls ? "443" : "80";
  if (port.empty()) {
    out.port = default_port;
  } else {
    long value = 0;
    for (char c : port) {
      // At most five digits reach the sum, so value cannot overflow.
      if (!std::isdigit(static_cast<unsigned char>(c)) || port.size() > 5) {
        error = "address has an invalid port";
        return false;
      }
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
      error = "address has an invalid port";
      return false;
    }
    // Rewriting the number drops leading zeros: 0080 becomes 80 and counts as the default port
    // below.
    out.port = std::to_string(value);
  }
  out.host_is_ip = is_ip_literal(out.host);
  bool v6 = out.host.find(':') != std::string::npos;
  out.host_header = v6 ? "[" + out.host + "]" : out.host;
  if (out.port != default_port) out.host_header += ":" + out.port;
  return true;
}

}  // namespace wz
