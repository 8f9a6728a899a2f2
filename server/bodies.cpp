// The room for request bodies.
#include "server/bodies.h"

#include "server/handler.h"

namespace server {

bool Bodies::keep(Body& body, std::string_view piece) {
  if (body.refused) return false;
  if (body.bytes.size() + piece.size() > most_) {
    body.refused = body_too_large();
  } else if (held_.fetch_add(piece.size()) + piece.size() > room_) {
    // The piece is counted before the comparison, so two callers cannot pass on the same free
    // room; its own count goes back here.
    held_.fetch_sub(piece.size());
    body.refused = no_room_for_body();
  } else {
    body.bytes.append(piece);
    return true;
  }
  drop(body);
  return false;
}

void Bodies::drop(Body& body) {
  held_.fetch_sub(body.bytes.size());
  // The swap frees the memory, and a second drop then subtracts nothing.
  std::string().swap(body.bytes);
}

}  // namespace server
