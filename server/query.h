// The query of a request target, as a browser's form or URLSearchParams writes it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct QueryPair {
  std::string name;
  std::string value;
};

// The pairs of the query (the text after '?'), in order, a name given twice kept twice; '+'
// stands for a space and %XX for a byte; a '%' not followed by two hex digits stays as it is.
std::vector<QueryPair> parse_query(std::string_view query);

}  // namespace server
