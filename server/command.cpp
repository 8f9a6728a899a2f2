// The `serve` subcommand: its options, the address line, and the stop on SIGINT or SIGTERM.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "options/options.h"
#include "platform/platform.h"
#include "server/limits.h"
#include "server/listening.h"
#include "server/server.h"

namespace server {
namespace {

constexpr std::string_view kUsage =
    "Usage: erlang-lines serve [--bind ADDR] [--port N] [-j N]\n"
    "\n"
    "Serves the calculator's page and its API at http://ADDR:N/ until Ctrl-C or SIGTERM;\n"
    "the address is written as one line on standard output once the server listens, the\n"
    "loopback one of its family when ADDR is 0.0.0.0 or :: (every interface).\n"
    "\n"
    "  --bind ADDR   the IPv4 or IPv6 address to listen on (default 127.0.0.1); any\n"
    "                address outside 127.0.0.0/8 and ::1 makes the page reachable\n"
    "                from the network\n"
    "  --port N      the port (default 8080; 0 picks a free one)\n"
    "  -j, --jobs N  calculations at once, 1 to 1024 (default: the CPUs it may use)\n"
    "  -h, --help    show this text and exit\n"
    "\n"
    "The API answers as the subcommands do: GET /api/lines, /api/loss, /api/load,\n"
    "/api/offered and /api/table with their values, the models' and the conversions'\n"
    "parameters; GET /api/models; POST /api/groups with a table of groups as its\n"
    "body. 'man erlang-lines' tells their parameters.\n"
    "\n"
    "Exit status: 0 after a stop, 1 when it cannot listen, 2 for a usage error, 127\n"
    "when the page server's program, erlang-lines-serve, cannot be run.\n";

void say(std::string_view text, bool to_error) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto count = static_cast<std::uint16_t>(text.size());
  to_error ? platform::direct_error(bytes, count) : platform::direct_output(bytes, count);
}

// A usage error as every command of the program says it: a fault of the options with where to
// look, a value with the rule it breaks.
int refuse(std::string_view message, bool with_help) {
  say("erlang-lines: " + (with_help ? options::with_help(message, "serve") : std::string(message)) +
          "\n",
      true);
  return 2;
}

std::optional<unsigned> whole_number(std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

constexpr options::Option kServeOptions[] = {{"--bind"},
                                             {"--port"},
                                             {"--jobs", options::Takes::value, "-j"},
                                             {"--help", options::Takes::nothing, "-h"}};
// Their places in the table.
constexpr std::size_t kBind = 0, kPort = 1, kJobs = 2, kHelp = 3;

// The server's options from the options given, by their value rules.
std::variant<ServerOptions, options::Usage> options_of(const options::Parsed& parsed) {
  ServerOptions options;
  options.workers = std::min(platform::usable_cpus(), kMaxWorkers);
  for (const options::Given& given : parsed.given) {
    const std::string_view value = given.value;
    if (given.option == kBind) {
      options.site.address = value == "localhost" ? "127.0.0.1" : ipv4_if_mapped(value);
    } else if (given.option == kPort) {
      const auto port = whole_number(value, 0, 65535);
      if (!port) return options::Usage{"--port takes a port number from 0 to 65535"};
      options.site.port = static_cast<std::uint16_t>(*port);
    } else if (given.option == kJobs) {
      std::variant<unsigned, options::Usage> workers = options::jobs(value, kMaxWorkers);
      if (auto* usage = std::get_if<options::Usage>(&workers)) return std::move(*usage);
      options.workers = std::get<unsigned>(workers);
    }
  }
  options.site.check_host = is_loopback(options.site.address);
  return options;
}

// Waits for SIGINT or SIGTERM, which every thread keeps blocked, then drains the server while
// a second one may still end the process at once.
void run_until_stopped(Server& server) {
  platform::wait_for_stop();
  std::atomic<int> drained{-1};
  std::thread drainer([&] { drained = server.drain() ? 1 : 0; });
  while (drained.load() < 0) platform::end_at_second_stop(20);
  drainer.join();
  if (drained == 0) {
    say("erlang-lines serve: requests still under way after " +
            std::to_string(kDrainBound.count()) + " seconds were dropped\n",
        true);
    std::_Exit(0);
  }
}

// The address line, and the warning for an address outside loopback. No browser opens the
// address of every interface (0.0.0.0, ::), so the line then gives the loopback address of its
// family, which listens too.
void announce(const Server& running, const Site& asked) {
  const std::string& bound = running.address();
  const bool every_v4 = bound == "0.0.0.0", every_v6 = bound == "::";
  std::string why;
  if (every_v4 || every_v6) {
    why = every_v4 ? "listens on every IPv4 interface" : "listens on every IPv6 interface";
  } else if (!asked.check_host) {
    why = "is not a loopback address";
  }
  if (!why.empty()) {
    say("erlang-lines serve: warning: " + asked.address + " " + why +
            ": the page is reachable from the network\n",
        true);
  }
  const std::string open_at = every_v4 ? "127.0.0.1" : every_v6 ? "::1" : bound;
  say(page_address(open_at, running.port()) + "\n", false);
}

}  // namespace

int serve_command(std::span<char* const> args) {
  const std::variant<options::Parsed, options::Usage> parsed =
      options::parse(kServeOptions, args, "serve", false);
  if (auto* usage = std::get_if<options::Usage>(&parsed)) return refuse(usage->message, true);
  const auto& given = std::get<options::Parsed>(parsed).given;
  // Help answers whatever values the line holds, as the subcommands' help does.
  if (std::ranges::any_of(given, [](const options::Given& g) { return g.option == kHelp; })) {
    say(kUsage, false);
    return 0;
  }
  std::variant<ServerOptions, options::Usage> read = options_of(std::get<options::Parsed>(parsed));
  if (auto* usage = std::get_if<options::Usage>(&read)) return refuse(usage->message, false);
  const ServerOptions& options = std::get<ServerOptions>(read);

  // Blocked before any thread starts, so that every thread of the server inherits the mask and
  // the signals reach only the wait below.
  platform::block_stop_signals();

  auto started = Server::start(options);
  if (auto* reason = std::get_if<std::string>(&started)) {
    say("erlang-lines serve: " + *reason + "\n", true);
    return 1;
  }
  auto& running = std::get<std::unique_ptr<Server>>(started);
  announce(*running, options.site);
  run_until_stopped(*running);
  running.reset();
  return 0;
}

}  // namespace server
