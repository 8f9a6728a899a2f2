// The program's own executable, and the programs of the package it hands the process over to.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

std::string own_folder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a result that fills all 4096 bytes counts as
  // unknown.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  // The root keeps its slash: "/opt/x/prog" gives "/opt/x", but "/prog" gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string run_instead(const std::string& path, std::span<char* const> args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  argv.insert(argv.end(), args.begin(), args.end());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  // Reached only when execv failed, since on success it does not return.
  const int error = errno;
  return error == ENOENT ? std::string() : std::strerror(error);
}

}  // namespace platform
