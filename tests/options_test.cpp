// The one option parser on a table of options of each kind: the spellings of a value, values
// that start with '-', "--", repeats, and the one message for each fault.
#include "options/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using options::Takes;

constexpr options::Option kTable[] = {{"--loss", Takes::values},
                                      {"--format"},
                                      {"--jobs", Takes::value, "-j"},
                                      {"--print", Takes::nothing},
                                      {"--help", Takes::nothing, "-h"}};

// What the parser makes of args: each option given as NAME=VALUE (a switch by its name) and
// then "|" and the operands; or "refused: MESSAGE".
std::string read(std::vector<std::string> args, bool operands = true) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const auto parsed = options::parse(kTable, argv, "lines", operands);
  if (const auto* usage = std::get_if<options::Usage>(&parsed)) return "refused: " + usage->message;
  std::string text;
  for (const options::Given& given : std::get<options::Parsed>(parsed).given) {
    text += std::string(kTable[given.option].name);
    if (kTable[given.option].takes != Takes::nothing) text += "=" + given.value;
    text += " ";
  }
  text += "|";
  for (const std::string& operand : std::get<options::Parsed>(parsed).operands) {
    text += " " + operand;
  }
  return text;
}

TEST(options, AValueInEverySpelling) {
  EXPECT_EQ(read({"--format", "csv"}), "--format=csv |");
  EXPECT_EQ(read({"--format=csv"}), "--format=csv |");
  EXPECT_EQ(read({"--format="}), "--format= |");  // an empty value, not the next argument
  EXPECT_EQ(read({"--format=", "csv"}), "--format= | csv");
  EXPECT_EQ(read({"--format=a=b"}), "--format=a=b |");
  EXPECT_EQ(read({"-j4"}), "--jobs=4 |");
  EXPECT_EQ(read({"-j", "4"}), "--jobs=4 |");
  EXPECT_EQ(read({"--jobs=4"}), "--jobs=4 |");
  EXPECT_EQ(read({"--jobs", "4"}), "--jobs=4 |");
  EXPECT_EQ(read({"-j=4"}), "--jobs==4 |");  // the value rule refuses "=4"
  EXPECT_EQ(read({"-jobs"}), "--jobs=obs |");
  // The argument after an option is its value, whatever it looks like.
  EXPECT_EQ(read({"--format", "--print"}), "--format=--print |");
  EXPECT_EQ(read({"--format", "--"}), "--format=-- |");
  EXPECT_EQ(read({"-j", "-h"}), "--jobs=-h |");
  EXPECT_EQ(read({"--loss", "-0.01", "10"}), "--loss=-0.01 | 10");
}

TEST(options, ValuesThatStartWithAMinusAndTheEndOfTheOptions) {
  EXPECT_EQ(read({"0.01", "-5", "-.5", "-", "10"}), "| 0.01 -5 -.5 - 10");
  EXPECT_EQ(read({"-1e3"}), "| -1e3");
  EXPECT_EQ(read({"--print", "--", "--format", "-h", "--"}), "--print | --format -h --");
  EXPECT_EQ(read({"--"}), "|");
  EXPECT_EQ(read({""}), "| ");
  // Options and values mix; the values keep their order, the options theirs.
  EXPECT_EQ(read({"1", "--loss", "1%", "2", "--loss=2%", "-h", "3"}),
            "--loss=1% --loss=2% --help | 1 2 3");
}

TEST(options, Repeats) {
  EXPECT_EQ(read({"--loss", "1%", "--loss=2%"}), "--loss=1% --loss=2% |");
  EXPECT_EQ(read({"--print", "--print", "-h", "--help"}), "--print --print --help --help |");
  EXPECT_EQ(read({"--format", "csv", "--format", "csv"}), "refused: option '--format' given twice");
  EXPECT_EQ(read({"-j4", "--jobs=4"}), "refused: option '--jobs' given twice");
  EXPECT_EQ(read({"--jobs=4", "-j", "4"}), "refused: option '-j' given twice");
}

TEST(options, FaultsEachWithItsOneMessage) {
  EXPECT_EQ(read({"--bogus"}), "refused: unknown option '--bogus' for lines");
  EXPECT_EQ(read({"--bogus=1"}), "refused: unknown option '--bogus=1' for lines");
  EXPECT_EQ(read({"-x"}), "refused: unknown option '-x' for lines");
  EXPECT_EQ(read({"--form"}), "refused: unknown option '--form' for lines");  // no abbreviations
  EXPECT_EQ(read({"--formats"}), "refused: unknown option '--formats' for lines");
  EXPECT_EQ(read({"--print=yes"}), "refused: unknown option '--print=yes' for lines");
  EXPECT_EQ(read({"-hj4"}), "refused: unknown option '-hj4' for lines");  // no bundled switches
  EXPECT_EQ(read({"-.x"}), "| -.x");  // a value for the value rules to refuse
  EXPECT_EQ(read({"--format"}), "refused: option '--format' needs a value");
  EXPECT_EQ(read({"1", "-j"}), "refused: option '-j' needs a value");
  EXPECT_EQ(read({"--loss"}), "refused: option '--loss' needs a value");
  EXPECT_EQ(read({"x"}, false), "refused: unknown argument 'x' for lines");
  EXPECT_EQ(read({"--", "-h"}, false), "refused: unknown argument '-h' for lines");
  EXPECT_EQ(read({"-h"}, false), "--help |");
  // The first fault in the order of the arguments is the one said.
  EXPECT_EQ(read({"--format", "a", "--bogus", "--format", "b"}),
            "refused: unknown option '--bogus' for lines");
  EXPECT_EQ(read({"--format", "a", "--format", "b", "--bogus"}),
            "refused: option '--format' given twice");
  // A long argument is quoted in part.
  EXPECT_EQ(read({"--" + std::string(300, 'x')}),
            "refused: unknown option '--" + std::string(198, 'x') + "' for lines");
}

TEST(options, TheProgramItselfIsNamedByNone) {
  std::vector<std::string> args = {"--bogus"};
  std::vector<char*> argv = {args[0].data()};
  const auto parsed = options::parse(kTable, argv, "", false);
  EXPECT_EQ(std::get<options::Usage>(parsed).message, "unknown option '--bogus'");
  EXPECT_EQ(options::with_help("unknown option '-x'", ""),
            "unknown option '-x' (try erlang-lines --help)");
  EXPECT_EQ(options::with_help("option '-j' needs a value", "serve"),
            "option '-j' needs a value (try erlang-lines serve --help)");
}

TEST(options, JobsAWholeNumberUpToTheMost) {
  for (const auto& [text, n] : std::vector<std::pair<std::string, unsigned>>{
           {"1", 1}, {"1024", 1024}, {"0001", 1}, {"64", 64}}) {
    EXPECT_EQ(std::get<unsigned>(options::jobs(text, 1024)), n) << text;
  }
  for (const std::string text :
       {"", "0", "1025", "99999999999999999999", "-1", "+1", "1.0", "4 ", " 4", "=4", "x"}) {
    const auto refused = options::jobs(text, 1024);
    ASSERT_TRUE(std::holds_alternative<options::Usage>(refused)) << text;
    EXPECT_EQ(std::get<options::Usage>(refused).message,
              "-j '" + text + "' must be a whole number from 1 to 1024");
  }
  EXPECT_TRUE(std::holds_alternative<options::Usage>(options::jobs("9", 8)));
}

}  // namespace
