// The page's files, built into the program from server/page/ and the chart library.
#pragma once

#include <string_view>

namespace server {

struct PageFile {
  std::string_view path;  // where it is served, "/" for the page itself
  std::string_view content_type;
  std::string_view bytes;
};

// The file served at that path, or null.
const PageFile* find_page_file(std::string_view path);

}  // namespace server
