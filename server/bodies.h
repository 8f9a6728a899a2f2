// Internal: the bodies of the requests whose route reads one, held while they come in, each
// within the limit of one request and all of them within the server's room for bodies, so that
// many slow senders cannot take its memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/limits.h"
#include "server/server.h"

namespace server {

// One request's body as it comes, and its refusal once it cannot be kept.
struct Body {
  std::string bytes;
  std::optional<Response> refused;
};

class Bodies {
 public:
  explicit Bodies(std::size_t room = kMaxBodiesHeldBytes, std::size_t most = kMaxBodyBytes)
      : room_(room), most_(most) {}

  // Adds a piece to the body: false, with the body dropped and its refusal set, when the body
  // passes its limit (413) or the room is full (503).
  bool keep(Body& body, std::string_view piece);
  // Gives the body's room back.
  void drop(Body& body);

 private:
  const std::size_t room_;
  const std::size_t most_;
  std::atomic<std::size_t> held_{0};
};

}  // namespace server
