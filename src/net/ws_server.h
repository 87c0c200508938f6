#pragma once
// Inside the network layer only: a connection the server accepted, as a WsStream. The upgrade
// request is read with Beast's HTTP parser; after it, the connection frames, reads and writes
// WebSocket itself, and an idle connection holds little more than its socket.
#include <utility>

#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "net/ws_stream.h"

namespace wz {

std::shared_ptr<WsStream> make_server_stream(const NetLimits& limits,
                                             boost::asio::ip::tcp::socket&& socket);

}  // namespace wz
