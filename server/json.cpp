/*
 * Joins escaped names and values into one flat object; an empty list gives {}, and every value
 * comes out as a string.
 */
#include "server/json.h"

#include "commands/writers.h"

namespace server {

std::string json_object(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  std::string out = "{";
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ", ";
    out += commands::json_string(name) + ": " + commands::json_string(value);
  }
  return out + "}";
}

}  // namespace server
