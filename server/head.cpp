/*
 * Checks that the pieces cut from a request head cover all its bytes, and picks out the headers
 * the server reads. head_is_whole() walks the buffer once, while Headers::take() gathers state one
 * header at a time. The request reader joins both results into one malformed flag.
 */
#include "server/head.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace server {
namespace {

bool only_separators(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c == '\0' || c == ' ' || c == '\t'; });
}

bool same_name(std::string_view name, std::string_view wanted) {
  return std::equal(name.begin(), name.end(), wanted.begin(), wanted.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

bool head_is_whole(std::string_view head, std::span<const std::string_view> pieces) {
  // Addresses are compared as integers because a piece may lie in another buffer, where ordering
  // pointers is unspecified.
  const auto address = [](const char* at) { return reinterpret_cast<std::uintptr_t>(at); };
  const std::uintptr_t end = address(head.data()) + head.size();
  std::size_t at = 0;  // offset in head of the first byte after the last piece
  for (const std::string_view piece : pieces) {
    const std::uintptr_t begins = address(piece.data());
    // A piece elsewhere, or out of order, was moved by the library: a folded header line.
    if (begins < address(head.data()) + at || begins + piece.size() > end) return false;
    const std::size_t offset = begins - address(head.data());
    // With "GET" at 0 and "/a" at 4, the gap is byte 3 alone. Had "/a" been cut short by a NUL,
    // its remainder would show up in the next gap.
    if (!only_separators(head.substr(at, offset - at))) return false;
    at = offset + piece.size();
  }
  return only_separators(head.substr(at));
}

void Headers::take(std::string_view name, std::string_view value) {
  if (name.find_first_of(" \t") != std::string_view::npos) blank_in_name = true;
  if (same_name(name, "Host")) {
    // A second Host sets the flag even when its value is the same.
    host_repeated = host_repeated || host.has_value();
    if (!host) host = value;
  } else if (same_name(name, "Sec-Fetch-Site")) {
    if (!fetch_site) fetch_site = value;
  } else if (same_name(name, "Origin")) {
    if (!origin) origin = value;
  }
}

}  // namespace server
