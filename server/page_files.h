// The page's files, built into the program from server/page/ and the chart library.
#pragma once

#include <string_view>

namespace server {

struct PageFile {
  std::string_view name;
  std::string_view content_type;
  std::string_view bytes;
};

// The file of that name, or null.
const PageFile* find_page_file(std::string_view name);

}  // namespace server
