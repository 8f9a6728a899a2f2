// JSON texts of the server's own bodies (errors); the rows come from the calculation's writer.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace server {

// bytes as a JSON string, quotes included; a byte that is not UTF-8 stands as "?", as in the
// messages that show a value, so the text is valid JSON whatever it holds.
std::string json_string(std::string_view bytes);

// An object of string members, in the order given.
std::string json_object(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace server
