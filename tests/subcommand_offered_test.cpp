// offered end to end through the built program: the load behind a carried traffic in every
// format and in CCS, from values, ranges and a file, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/subcommand_cases.h"

namespace {

using subcommand_cases::check;
using subcommand_cases::run;

// offered: the rows of every format, from values, ranges and a file; the refusals of a carried
// traffic that its lines cannot carry, of the models and of what only the other calculations
// take.
TEST(subcommand_offered, LoadsFromCarriedTraffic) {
  const std::string offered_help = " (try erlang-lines offered --help)\n";
  const std::string above = ": a group cannot carry more than its lines\n";
  check({
      {{"offered", "10", "7.5"},
       "lines  carried        load     blocking  reason\n"
       "   10      7.5      9.0285     0.169299\n",
       "",
       0},
      // Lines-major, each in the order given; nothing carried is the largest load that
      // carries nothing, below the smallest REAL.
      {{"offered", "--format", "csv", "--lines", "10:20:10", "--lines", "1", "0:0.5:0.5"},
       "lines,carried,load,blocking,reason\r\n"
       "10,0,2.9387E-39,0,\r\n10,0.5,0.50000,1.63226E-10,\r\n"
       "20,0,2.9387E-39,0,\r\n20,0.5,0.50000,2.37754E-25,\r\n"
       "1,0,2.9387E-39,0,\r\n1,0.5,1.0000,0.500000,\r\n",
       "",
       0},
      // A carried traffic near the lines: an offered load far above them.
      {{"offered", "--format=json", "-j2", "10", "9.9999999"},
       R"({"lines":10,"carried":"9.9999999","load":"100000000","blocking":"1.00000","reason":null})"
       "\n",
       "",
       0},
      // In CCS, carried and load alike, with the load's Erlangs beside it.
      {{"offered", "--unit", "ccs", "--format", "csv", "--lines", "10", "--lines", "15", "270",
        "288"},
       "lines,carried,load,erlangs,blocking,reason\r\n10,270,325.02,9.02833,0.169291,\r\n"
       "10,288,377.05,10.4736,0.236177,\r\n15,270,271.61,7.54472,0.00593795,\r\n"
       "15,288,290.83,8.07861,0.00974913,\r\n",
       "",
       0},
      {{"offered", "10", "10"},
       "",
       "erlang-lines: carried '10' must be below the lines, 10" + above,
       2},
      {{"offered", "--unit", "ccs", "10:20:10", "360"},
       "",
       "erlang-lines: carried '360' must be below the 360 CCS of 10 lines" + above,
       2},
      {{"offered", "--holding", "180", "10", "5"},
       "",
       "erlang-lines: --holding goes with lines, loss, load and table: offered takes Erlangs, or "
       "CCS with "
       "--unit ccs\n",
       2},
      {{"offered", "--busy-hour-share", "19%", "10", "5"},
       "",
       "erlang-lines: --busy-hour-share goes with lines, loss, load and table: offered takes "
       "Erlangs, or "
       "CCS with --unit ccs\n",
       2},
      {{"offered", "--carried", "10", "5"},
       "",
       "erlang-lines: --carried goes with lines, loss and load: offered's carried traffic is its "
       "value\n",
       2},
      {{"offered", "--lines", "5:20:5", "4", "6"},
       "",
       "erlang-lines: carried '6' must be below the lines, 5" + above,
       2},
      {{"offered", "10", "1:11:5"},
       "",
       "erlang-lines: carried range '1:11:5' ends at carried '11', which must be below the "
       "lines, 10" +
           above,
       2},
      {{"offered", "10", "-1"}, "", "erlang-lines: carried '-1' must not be negative\n", 2},
      {{"offered", "10", "7,5"},
       "",
       "erlang-lines: carried '7,5' is not a number (decimals take a point, as in 0.01)\n",
       2},
      {{"offered", "0", "1"},
       "",
       "erlang-lines: lines '0' must be a whole number from 1 to 1000000\n",
       2},
      {{"offered", "--recall", "0.5", "10", "5"},
       "",
       "erlang-lines: --recall goes with lines, loss, load and table: offered is plain Erlang "
       "B's\n",
       2},
      {{"offered", "--time-congestion", "10", "5"},
       "",
       "erlang-lines: --time-congestion goes with lines, loss, load and table: offered is plain "
       "Erlang "
       "B's\n",
       2},
      {{"offered", "10"}, "", "erlang-lines: no carried given" + offered_help, 2},
      {{"offered", "--loss", "0.01", "10", "5"},
       "",
       "erlang-lines: unknown option '--loss' for offered" + offered_help,
       2},
      {{"offered", "--format", "table", "10", "5"},
       "",
       "erlang-lines: --format table is for 'lines' only\n",
       2},
  });
  // The answer in CCS and the next five-digit load carry 270 CCS and less, and more, as loss's
  // carried column says.
  EXPECT_EQ(run({"loss", "--unit", "ccs", "--carried", "--format", "csv", "10", "325.02", "325.03"})
                .output,
            "loss,load,erlangs,lines,blocking,carried,occupancy,reason\r\n"
            ",325.02,9.02833,10,0.169291,269.997,0.749991,\r\n"
            ",325.03,9.02861,10,0.169304,270.001,0.750003,\r\n");
  const runner::Result file =
      run({"offered", "--format", "csv", "--input", "-"}, "# measured\n15 8\n1\t0.5\n");
  EXPECT_EQ(file.output,
            "lines,carried,load,blocking,reason\r\n15,8,8.0787,0.00974988,\r\n"
            "1,0.5,1.0000,0.500000,\r\n");
  EXPECT_EQ(file.exitcode, 0);
  // A table with a header: the columns in any case, a name carried through before the answer.
  const runner::Result table = run({"offered", "--format", "csv", "--input", "-"},
                                   "Name;Lines;Carried\r\n\"B; west\";15;8\r\n");
  EXPECT_EQ(table.output,
            "Name,lines,carried,load,blocking,reason\r\nB; west,15,8,8.0787,0.00974988,\r\n");
  EXPECT_EQ(table.exitcode, 0);
  for (const auto& [lines, error] :
       {std::pair{"10 5\n5 6\n",
                  "standard input:2:2: carried '6' must be below the lines, 5" + above},
        std::pair{"10 5 1\n", std::string("standard input:1: a line takes two values, LINES and "
                                          "CARRIED\n")},
        // The answer's own column is no column of the file.
        std::pair{"name,lines,load\nA,10,7.5\n",
                  std::string("standard input:1:3: 'load' is a column of the answer\n")}}) {
    const runner::Result refused = run({"offered", "--input", "-"}, lines);
    EXPECT_EQ(refused.error, "erlang-lines: " + error);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.exitcode, 2);
  }
}

}  // namespace
