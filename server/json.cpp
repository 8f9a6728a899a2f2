#include "server/json.h"

#include "charset/utf8.h"

namespace server {

std::string json_string(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes.front());
    const charset::Utf8Step step = charset::utf8_step(bytes);
    if (step.kind != charset::Utf8Kind::character) {
      out += charset::kReplacement;
      bytes.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.append(bytes.substr(0, step.length));
    }
    bytes.remove_prefix(step.length);
  }
  return out + "\"";
}

std::string json_object(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  std::string out = "{";
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ", ";
    out += json_string(name) + ": " + json_string(value);
  }
  return out + "}";
}

}  // namespace server
