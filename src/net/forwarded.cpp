#include <boost/asio/ip/address.hpp>

#include "net/net_limits.h"

namespace wz {

std::string canonical_address(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  boost::system::error_code ec;
  const auto a = boost::asio::ip::make_address(std::string(text), ec);
  return ec ? std::string() : a.to_string();
}

std::string forwarded_client(std::string_view header, const NetLimits& limits) {
  // From the right: each front appends the address it was reached from, so entries left of the
  // first untrusted one were written by the client and prove nothing.
  while (!header.empty()) {
    const size_t comma = header.rfind(',');
    std::string_view entry = comma == std::string_view::npos ? header : header.substr(comma + 1);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(0, comma);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
      entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    const std::string address = canonical_address(entry);
    if (address.empty()) return "";
    if (!limits.trusts(address)) return address;
  }
  return "";
}

}  // namespace wz
