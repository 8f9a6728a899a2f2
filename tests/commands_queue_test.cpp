// Calls that wait (--queue) on the command line of the built program: its rows and columns as
// its options are given, the rows with a reason and every refusal of its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_program.h"

namespace {

runner::Result run(std::vector<std::string> args) {
  runner::RunOptions options;
  options.args = std::move(args);
  return runner::run(ERLANG_LINES, "", options);
}

TEST(commands_queue, ThePublishedExample) {
  // 80% of 200 busy-hour calls of 180 s (10 E) answered within 20 s: 14 lines, 13 too few.
  const runner::Result calls =
      run({"lines", "--queue", "--holding", "180", "--within", "20", "80%", "200"});
  EXPECT_EQ(calls.exitcode, 0);
  EXPECT_EQ(calls.output,
            "loss  load      erlangs    lines     blocking      waiting    mean_wait  "
            "mean_wait_waiting  service_level  reason\n"
            " 0.8   200      10.0000       14    0.0568191     0.174132      7.83594            "
            "45.0000       0.888350\n");
  // The same 10 E in Erlangs, the holding time of the waits alone.
  const runner::Result lines =
      run({"lines", "--queue", "--service-time", "3m", "--within", "20s", "80%", "10"});
  EXPECT_EQ(lines.exitcode, 0);
  EXPECT_EQ(lines.output,
            "loss  load    lines     blocking      waiting    mean_wait  mean_wait_waiting  "
            "service_level  reason\n"
            " 0.8    10       14    0.0568191     0.174132      7.83594            45.0000       "
            "0.888350\n");
  const runner::Result loss = run(
      {"loss", "--format", "csv", "--queue", "--service-time=180", "--within=20", "13:14:1", "10"});
  EXPECT_EQ(loss.exitcode, 0);
  EXPECT_EQ(loss.output,
            "loss,load,lines,blocking,waiting,mean_wait,mean_wait_waiting,service_level,reason\r\n"
            ",10,13,0.0843389,0.285270,17.1162,60.0000,0.795595,\r\n"
            ",10,14,0.0568191,0.174132,7.83594,45.0000,0.888350,\r\n");
}

// Without a time the target is the probability of waiting and the waits are in holding times;
// service_level shows only with --within. load answers the load that C meets at 14 lines.
TEST(commands_queue, ColumnsAsTheOptionsAreGiven) {
  const runner::Result lines = run({"lines", "--format", "csv", "--queue", "20%", "10"});
  EXPECT_EQ(lines.output,
            "loss,load,lines,blocking,waiting,mean_wait,mean_wait_waiting,reason\r\n"
            "0.2,10,14,0.0568191,0.174132,0.0435330,0.250000,\r\n");
  const runner::Result load = run({"load", "--format", "csv", "--queue", "14", "0.174132"});
  EXPECT_EQ(load.output,
            "loss,load,lines,blocking,waiting,mean_wait,mean_wait_waiting,reason\r\n"
            "0.174132,10.000,14,0.0568191,0.174132,0.0435330,0.250000,\r\n");
  // In busy-hour calls: the most whole calls of 180 s that 14 lines answer 80% of in 20 s.
  const runner::Result calls = run(
      {"load", "--format", "csv", "--queue", "--holding", "180", "--within", "20", "14", "80%"});
  EXPECT_EQ(calls.output,
            "loss,load,erlangs,lines,blocking,waiting,mean_wait,mean_wait_waiting,service_level,"
            "reason\r\n"
            "0.8,217,10.8500,14,0.0806550,0.280532,16.0304,57.1429,0.802313,\r\n");
}

// A load at or above the lines has no queue of an end: a row with the reason, exit 1.
TEST(commands_queue, ALoadNotBelowTheLinesIsARowWithAReason) {
  const runner::Result r = run({"loss", "--format", "csv", "--queue", "10", "9.5", "10", "12"});
  EXPECT_EQ(r.exitcode, 1);
  const std::string reason = "the load is not below the lines: calls would queue without end";
  EXPECT_EQ(r.output,
            "loss,load,lines,blocking,waiting,mean_wait,mean_wait_waiting,reason\r\n"
            ",9.5,10,0.191379,0.825586,1.65117,2.00000,\r\n"
            ",10,10,,,,," +
                reason + "\r\n,12,10,,,,," + reason + "\r\n");
}

TEST(commands_queue, Refusals) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } refusals[] = {
      {{"lines", "--queue", "0", "10"}, "loss '0' must be above 0"},
      {{"lines", "--queue", "--service-time", "180", "--within", "20", "100%", "10"},
       "loss '100%' must be below 1"},
      {{"load", "--queue", "14", "1.5"},
       "loss '1.5' must be below 1 (a percentage takes its sign, as in 1%)"},
      {{"lines", "--queue", "--within", "20", "80%", "10"},
       "--within '20' needs the mean holding time that the waits are measured against: give "
       "--holding or --service-time"},
      {{"lines", "--within", "20", "--service-time", "180", "80%", "10"},
       "--within goes with --queue only"},
      {{"lines", "--queue", "--recall", "0.5", "0.1", "10"},
       "--recall and --queue are two models: give one of them"},
      {{"lines", "--queue", "--service-time", "0", "0.1", "10"},
       "service_time '0' must be above 0"},
      {{"lines", "--queue", "--service-time", "-3m", "0.1", "10"},
       "service_time '-3m' must be above 0"},
      {{"lines", "--queue", "--service-time", "3 m", "0.1", "10"},
       "service_time '3 m' is not a time (seconds, or a number ending in s, m or h, as in 180s, "
       "3m)"},
      {{"lines", "--queue", "--service-time", "h", "0.1", "10"},
       "service_time 'h' is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)"},
      {{"lines", "--queue", "--service-time", "1E38h", "0.1", "10"},
       "service_time '1E38h' is too long a time for the 48-bit arithmetic"},
      {{"lines", "--queue", "--holding", "180", "--service-time", "3m", "0.8", "200"},
       "--holding and --service-time both give the mean holding time: give one of them"},
      {{"lines", "--queue", "--service-time", "180", "--within", "10:20:5", "0.8", "10"},
       "within '10:20:5' is one value, not a range"},
  };
  for (const auto& refused : refusals) {
    const runner::Result r = run(refused.args);
    EXPECT_EQ(r.exitcode, 2) << refused.error;
    EXPECT_EQ(r.output, "") << refused.error;
    EXPECT_EQ(r.error, std::string("erlang-lines: ") + refused.error + "\n");
  }
}

}  // namespace
