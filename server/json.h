// JSON texts of the server's own bodies (errors, the models' table), through the rows' own
// escaper (commands::json_string); the rows come from the calculation's writers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace server {

// An object of string members, in the order given.
std::string json_object(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace server
