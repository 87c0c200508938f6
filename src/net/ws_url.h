#pragma once
// A WebSocket address taken apart: ws://host[:port][/path] or wss://...
#include <string>
#include <string_view>

namespace wz {

struct WsUrl {
  bool tls = false;
  std::string host;         // without brackets for IPv6 literals
  std::string port;         // "80" / "443" when not given
  std::string path = "/";   // with the query, if any
  std::string host_header;  // host, plus ":port" when not the scheme's default
  bool host_is_ip = false;
};

// False with a reason for anything that is not a usable ws:// or wss:// address.
bool parse_ws_url(std::string_view url, WsUrl& out, std::string& error);

}  // namespace wz
