// The program's own arguments and the commands it hands the others to. `serve` alone needs the
// page server and its HTTP library, which are a program of their own, erlang-lines-serve: every
// other run starts without loading them.
#include "program/dispatch.h"

#include <string>
#include <string_view>

#include "commands/command_line.h"
#include "options/options.h"
#include "platform/platform.h"

namespace program {
namespace {

constexpr std::string_view kUsage =
    "Usage: erlang-lines [--help | --version]\n"
    "       erlang-lines lines | loss | load | offered [OPTIONS] VALUES...\n"
    "       erlang-lines table [OPTIONS] --lines LINES... | --load LOAD...\n"
    "       erlang-lines serve [--bind ADDR] [--port N] [-j N]\n"
    "\n"
    "Finds the smallest number of lines (servers, devices) for which Erlang's loss\n"
    "formula gives a loss below the permitted loss P at the offered load A, in Erlangs.\n"
    "Without arguments the program runs its dialogue, in Russian: the surname, then\n"
    "loss and load, calculation after calculation; the results you choose to remember\n"
    "are printed as a table at the end.\n"
    "\n"
    "The subcommands compute for scripts and tables, in the same arithmetic:\n"
    "  lines LOSS LOAD...   the number of lines for each load at the loss\n"
    "  loss LINES LOAD...   the loss of the lines at each load\n"
    "  load LINES LOSS...   the largest load the lines take at each loss\n"
    "  offered LINES CARRIED...\n"
    "                       the load offered to the lines at each carried traffic\n"
    "  table --lines LINES  a capacity table: loads by lines and loss (--load: lines)\n"
    "Values may be ranges FROM:TO:STEP, a loss also a percentage (1%). For example\n"
    "  erlang-lines load 15 1%\n"
    "  erlang-lines lines --format csv --loss 0.1% --loss 1% --loss 5% 1:100:1\n"
    "'erlang-lines SUBCOMMAND --help' tells more.\n"
    "\n"
    "Ctrl-C ends the program at once (exit status 255); remembered results are then\n"
    "not printed.\n"
    "\n"
    "Printing: the table goes to the print spooler through lp, which takes its\n"
    "destination from PRINTER or LPDEST. When ERLANG_LINES_PRINTER names a device or\n"
    "a file, the table goes there instead, in CP866. When the printer is not ready the\n"
    "table is shown on the screen.\n"
    "\n"
    "The page: 'erlang-lines serve' serves the same calculations, their tables and\n"
    "charts at http://127.0.0.1:8080/ for a browser on this machine (serve --help).\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

constexpr std::string_view kVersionLine = "erlang-lines " ERLANG_LINES_VERSION "\n";

// The program's own options; the help is the first.
constexpr options::Option kProgramOptions[] = {{"--help", options::Takes::nothing, "-h"},
                                               {"--version", options::Takes::nothing}};
constexpr std::size_t kHelp = 0;

// Refuses the arguments with a usage error on the standard error.
int refuse(std::string_view message) {
  const std::string line = "erlang-lines: " + options::with_help(message, "") + "\n";
  platform::direct_error(reinterpret_cast<const std::uint8_t*>(line.data()),
                         static_cast<std::uint16_t>(line.size()));
  return commands::kUsageError;
}

// The page server's program, and the exit code when it cannot be run, as a shell gives it for a
// command it cannot find.
constexpr const char* kServeProgram = "erlang-lines-serve";
constexpr int kNoServeProgram = 127;

int cannot_serve(const std::string& why) {
  const std::string line = "erlang-lines: " + why + "\n";
  platform::direct_error(reinterpret_cast<const std::uint8_t*>(line.data()),
                         static_cast<std::uint16_t>(line.size()));
  return kNoServeProgram;
}

// --help or --version, alone.
int own_options(std::span<char* const> args) {
  const std::variant<options::Parsed, options::Usage> parsed =
      options::parse(kProgramOptions, args, "", false);
  if (auto* usage = std::get_if<options::Usage>(&parsed)) return refuse(usage->message);
  const std::vector<options::Given>& given = std::get<options::Parsed>(parsed).given;
  if (given.empty()) return refuse("unknown argument '--'");  // the only argument, "--"
  if (given.size() > 1) return refuse("--help and --version each go alone");
  return commands::write_answer(given[0].option == kHelp ? kUsage : kVersionLine);
}

// Hands the process over to the page server's program with serve's arguments: the one beside
// this program (the build folder), else the one where the package installs it.
int serve(std::span<char* const> args) {
  const std::string folder = platform::own_folder();
  if (folder.empty()) return cannot_serve("serve cannot find the folder of this program");
  const std::string beside = folder + "/" + kServeProgram;
  const std::string installed = folder + "/" ERLANG_LINES_SERVE_FOLDER "/" + kServeProgram;
  for (const std::string& path : {beside, installed}) {
    const std::string reason = platform::run_instead(path, args);
    if (!reason.empty()) return cannot_serve("cannot run " + path + ": " + reason);
  }
  return cannot_serve(std::string("serve needs the program ") + kServeProgram +
                      ", which is neither beside this program in " + folder + " nor in " + folder +
                      "/" ERLANG_LINES_SERVE_FOLDER);
}

}  // namespace

int dispatch(std::span<char* const> args) {
  const std::string_view first = args[0];
  if (commands::is_subcommand(first)) return commands::run_subcommand(args);
  if (first == "serve") return serve(args.subspan(1));
  return own_options(args);
}

}  // namespace program
