// The page server's API and its refusals, over loopback against a server of the test's own on a
// free port: each request with its exact status, type and body.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "erlang/search.h"
#include "numbers/numtext.h"
#include "server/server.h"
#include "tests/http_client.h"

namespace {

// Starts one page server for the whole suite, sends it raw HTTP requests over loopback and
// compares status, headers and body with literal texts. Most tests are tables of Case rows:
// expect_cases passes each target to the fixture's get, which builds the request and hands it to
// request for the exchange. The expected refusals come from refused, and requests with a body from
// post. The server is made before the first test and deleted after the last, so the tests share it
// and must not count on their order.
constexpr std::string_view kJson = "application/json";

// The helpers are static, so they work without a fixture object. That lets get be passed by name
// to expect_cases, which stands outside the class and could not reach a protected member itself.
class server_api : public testing::Test {
 protected:
  // Runs once, before the first test of the suite. Port 0 lets the system choose a free port, so
  // the suite can run beside another server; the number is known only after the start, and
  // requests must take it from port().
  static void SetUpTestSuite() {
    server::ServerOptions options;
    options.site.port = 0;
    options.workers = 2;
    auto started = server::Server::start(options);
    // start gives either the server or a text that tells why there is none. The text is fetched
    // only when the assertion fails; with a server in the variant, std::get for the string would
    // throw.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<server::Server>>(started))
        << std::get<std::string>(started);
    // The plain pointer takes over ownership from the unique_ptr, and TearDownTestSuite ends it.
    // This way the server stops when the suite ends and not during the destruction of static
    // objects at exit.
    running_ = std::move(std::get<std::unique_ptr<server::Server>>(started)).release();
  }
  // When the start failed the pointer is still null, and deleting null does nothing.
  static void TearDownTestSuite() { delete running_; }

  static std::uint16_t port() { return running_->port(); }
  // A missing reply is recorded as a failure and replaced by an empty one, so the caller's
  // comparisons go on and fail in their turn instead of reading an empty optional. The message
  // shows at most 200 bytes of the request, since some tests send bodies of more than a megabyte.
  static http::Reply request(const std::string& bytes) {
    auto reply = http::exchange(port(), bytes);
    EXPECT_TRUE(reply.has_value()) << bytes.substr(0, 200);
    return reply.value_or(http::Reply{});
  }
  // The target must already be percent-encoded as it goes over the wire: a loss of 2% is written
  // 2%25 in the cases, and a blank as %20 or a plus.
  static http::Reply get(const std::string& target) { return request(http::get(target, port())); }
  // Writes the head by hand so that the Host line can hold any text, an empty one too, where
  // http::get is given nothing but the port.
  static std::string host_request(const std::string& host) {
    return "GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  }

  static server::Server* running_;
};

server::Server* server_api::running_ = nullptr;

// The type is a view and must point at text that outlives the row, such as kJson or a literal. The
// body is a string of its own because many rows build it from temporaries.
struct Case {
  std::string target;
  int status;
  std::string_view type;
  std::string body;
};

// Takes the request function as an argument because the fixture's members are protected. The
// checks are EXPECTs, so one wrong row does not hide the ones after it, and the target in the
// message tells which row it was.
void expect_cases(const std::vector<Case>& cases,
                  const std::function<http::Reply(const std::string&)>& get) {
  for (const Case& c : cases) {
    const http::Reply reply = get(c.target);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.header("content-type"), c.type) << c.target;
    EXPECT_EQ(reply.body, c.body) << c.target;
  }
}

// The body of a 400: the command line's message (naming the API's parameters where it names
// options), the parameter and the value.
std::string refused(std::string_view message, std::string_view parameter, std::string_view value) {
  return "{\"error\": \"" + std::string(message) + "\", \"parameter\": \"" +
         std::string(parameter) + "\", \"value\": \"" + std::string(value) + "\"}\n";
}

// Each row is the object that the command line's --format json writes for it.
TEST_F(server_api, TheThreeCalculations) {
  // Puts the separator before an object unless the body still ends in the opening bracket, so the
  // first object gets none and an empty list would give "[]". The objects themselves hold no
  // blanks after commas, while the list around them does; the comparison is byte for byte.
  const auto rows = [](std::initializer_list<std::string_view> objects) {
    std::string body = "{\"rows\": [";
    for (const std::string_view object : objects) {
      if (body.back() != '[') body += ", ";
      body += object;
    }
    return body + "]}\n";
  };
  // A range is first:last:step with both ends included: 1:3:1 is 1, 2, 3 and 1:2:0.5 is 1, 1.5, 2.
  // The losses 1% and 0.05 with three loads thus give six rows. A percentage comes back as a
  // fraction (2% as 0.02), other values as typed, even 1e-6 or 62 leading zeros. The blocking is
  // the one that the answer reaches, not the one asked for: 18 lines at 10 Erlangs give
  // 0.00714244, below the 0.01 wanted.
  expect_cases(
      {
          {"/api/lines?loss=0.01&load=10", 200, kJson,
           rows(
               {R"({"loss":"0.01","load":"10","lines":18,"blocking":"0.00714244","reason":null})"})},
          {"/api/lines?loss=2%25&load=10", 200, kJson,
           rows(
               {R"({"loss":"0.02","load":"10","lines":17,"blocking":"0.0129489","reason":null})"})},
          // Every loss with every load, loss-major, each in the order given.
          {"/api/lines?loss=1%25&load=1:3:1&loss=0.05", 200, kJson,
           rows({R"({"loss":"0.01","load":"1","lines":5,"blocking":"0.00306748","reason":null})",
                 R"({"loss":"0.01","load":"2","lines":7,"blocking":"0.00344086","reason":null})",
                 R"({"loss":"0.01","load":"3","lines":8,"blocking":"0.00813244","reason":null})",
                 R"({"loss":"0.05","load":"1","lines":4,"blocking":"0.0153846","reason":null})",
                 R"({"loss":"0.05","load":"2","lines":5,"blocking":"0.0366972","reason":null})",
                 R"({"loss":"0.05","load":"3","lines":7,"blocking":"0.0218643","reason":null})"})},
          {"/api/loss?lines=15&load=1:2:0.5", 200, kJson,
           rows({R"({"loss":null,"load":"1","lines":15,"blocking":"2.81323E-13","reason":null})",
                 R"({"loss":null,"load":"1.5","lines":15,"blocking":"7.47184E-11","reason":null})",
                 R"({"loss":null,"load":"2","lines":15,"blocking":"3.39126E-09","reason":null})"})},
          {"/api/load?lines=1&lines=15&loss=1%25", 200, kJson,
           rows(
               {R"({"loss":"0.01","load":"0.010101","lines":1,"blocking":"0.00999999","reason":null})",
                R"({"loss":"0.01","load":"8.1080","lines":15,"blocking":"0.00999963","reason":null})"})},
          // A token of 64 characters, as long as a prompt reads whole, is a number.
          {"/api/loss?lines=10&load=" + std::string(62, '0') + "10", 200, kJson,
           rows({R"({"loss":null,"load":")" + std::string(62, '0') +
                 R"(10","lines":10,"blocking":"0.214582","reason":null})"})},
          // A row without an answer is there, with its reason.
          {"/api/lines?loss=1e-6&load=1000000", 200, kJson,
           rows(
               {R"({"loss":"1e-6","load":"1000000","lines":null,"blocking":null,"reason":"more than 1,000,000 lines"})"})},
          {"/api/lines?loss=0.01&load=10&load=20&format=csv", 200, "text/csv; charset=utf-8",
           "loss,load,lines,blocking,reason\r\n0.01,10,18,0.00714244,\r\n0.01,20,30,0.00845750,"
           "\r\n"},
          {"/api/lines?format=json&loss=0.01&load=10", 200, kJson,
           rows(
               {R"({"loss":"0.01","load":"10","lines":18,"blocking":"0.00714244","reason":null})"})},
      },
      get);
  // The CSV answer is offered as a download, and its file name carries the name of the
  // calculation.
  EXPECT_EQ(get("/api/loss?lines=15&load=1&format=csv").header("content-disposition"),
            "attachment; filename=\"erlang-lines-loss.csv\"");
}

// The rows of the command line's offered, with its refusals: a carried traffic that its lines
// cannot carry, a model, a parameter of another calculation; a million lines per row is costly.
TEST_F(server_api, TheOfferedLoadBehindACarriedTraffic) {
  // The load is the one whose unblocked part is the carried traffic: 9.0285 * (1 - 0.169299) is
  // 7.5 to the digits shown. Several cases below share this row, alone and as the first of two.
  const std::string row10 =
      R"({"lines":10,"carried":"7.5","load":"9.0285","blocking":"0.169299","reason":null})";
  // One Erlang is 36 CCS, so 270 CCS are 7.5 Erlangs and the load of 325.02 is 9.02833. Ten lines
  // carry less than 360 CCS, and a carried traffic equal to the limit is refused as well. With
  // lines=5:20:5 the smallest group decides: 5 Erlangs would suit 10 lines but not 5, so the whole
  // request is refused. The last case is refused for its cost with a 413, whose body names no
  // parameter.
  expect_cases(
      {
          {"/api/offered?lines=10&carried=7.5", 200, kJson, "{\"rows\": [" + row10 + "]}\n"},
          {"/api/offered?lines=10%2020&carried=7.5", 200, kJson,
           "{\"rows\": [" + row10 + ", " +
               R"({"lines":20,"carried":"7.5","load":"7.5005","blocking":"7.21557E-05","reason":null})" +
               "]}\n"},
          {"/api/offered?lines=10&carried=7.5&format=csv", 200, "text/csv; charset=utf-8",
           "lines,carried,load,blocking,reason\r\n10,7.5,9.0285,0.169299,\r\n"},
          {"/api/offered?lines=5:20:5&carried=5", 400, kJson,
           refused(
               "carried '5' must be below the lines, 5: a group cannot carry more than its lines",
               "carried", "5")},
          {"/api/offered?lines=10&carried=270&unit=ccs", 200, kJson,
           R"({"rows": [{"lines":10,"carried":"270","load":"325.02","erlangs":"9.02833",)"
           R"("blocking":"0.169291","reason":null}]})"
           "\n"},
          {"/api/offered?lines=10&carried=360&unit=ccs", 400, kJson,
           refused("carried '360' must be below the 360 CCS of 10 lines: a group cannot carry "
                   "more than its lines",
                   "carried", "360")},
          {"/api/offered?lines=10&carried=5&holding=180", 400, kJson,
           refused(
               "holding goes with lines, loss, load and table: offered takes Erlangs, or CCS with "
               "unit=ccs",
               "holding", "180")},
          {"/api/offered?lines=10&carried=-1", 400, kJson,
           refused("carried '-1' must not be negative", "carried", "-1")},
          {"/api/offered?lines=10&carried=5&recall=0.5", 400, kJson,
           refused("recall goes with lines, loss, load and table: offered is plain Erlang B's",
                   "recall", "0.5")},
          {"/api/offered?lines=10", 400, kJson, refused("missing carried", "carried", "")},
          {"/api/offered?lines=10&loss=0.01", 400, kJson,
           refused("unknown parameter 'loss'", "loss", "0.01")},
          {"/api/offered?lines=1000000&carried=1:1000:1", 413, kJson,
           "{\"error\": \"the request asks for 24001537000 passes, more than the 50000000 one "
           "request may take\"}\n"},
      },
      get);
  EXPECT_EQ(get("/api/offered?lines=15&carried=8&format=csv").header("content-disposition"),
            "attachment; filename=\"erlang-lines-offered.csv\"");
}

// The command line's own messages, for the parameter whose value it refused.
TEST_F(server_api, ValuesTheCommandLineRefuses) {
  // The value in the answer is the decoded one: 100%25 comes back as 100%. A loss of 1 gets the
  // hint about the percent sign, since 1% may have been meant; 100% already has the sign and gets
  // none. One bad value refuses the whole request, as in the last case, where the load 10 is fine
  // but an empty load follows it.
  expect_cases(
      {
          {"/api/lines?loss=0.01&load=x", 400, kJson,
           refused("load 'x' is not a number (decimals take a point, as in 0.01)", "load", "x")},
          {"/api/lines?loss=0,01&load=10", 400, kJson,
           refused("loss '0,01' is not a number (decimals take a point, as in 0.01)", "loss",
                   "0,01")},
          {"/api/lines?loss=1&load=10", 400, kJson,
           refused("loss '1' must be below 1 (a percentage takes its sign, as in 1%)", "loss",
                   "1")},
          {"/api/lines?loss=100%25&load=10", 400, kJson,
           refused("loss '100%' must be below 1", "loss", "100%")},
          {"/api/load?lines=0&loss=0.01", 400, kJson,
           refused("lines '0' must be a whole number from 1 to 1000000", "lines", "0")},
          {"/api/loss?lines=15&load=-1", 400, kJson,
           refused("load '-1' must not be negative", "load", "-1")},
          {"/api/lines?loss=0.01&load=10&load=", 400, kJson,
           refused("load '' is not a number (decimals take a point, as in 0.01)", "load", "")},
      },
      get);
}

// The conversions of the loads and the carried traffic take the command line's options as
// parameters, with its refusals in the API's names.
TEST_F(server_api, TheConversionsAndTheCarriedTraffic) {
  // Wraps a single object; the cases here ask for one row each.
  const auto row = [](std::string_view object) {
    return "{\"rows\": [" + std::string(object) + "]}\n";
  };
  // With busy_hour_share, 50000 minutes * 0.19 / 60 are 158.333 Erlangs. With holding, 162 calls *
  // 180 s / 3600 are 8.1 Erlangs; of these 8.1 * (1 - 0.009931) = 8.01956 are carried, which over
  // 15 lines is the occupancy 0.534637. With unit=ccs, 291.88 / 36 are 8.10778 Erlangs, and the
  // offered and carried columns stay in CCS. carried=0 gives the same columns as leaving it out.
  // When an option is given twice, the second value is the one reported.
  expect_cases(
      {
          {"/api/lines?loss=3%25&load=50000&busy_hour_share=19%25", 200, kJson,
           row(R"({"loss":"0.03","load":"50000","erlangs":"158.333","lines":168,"blocking":"0.0290941","reason":null})")},
          {"/api/load?lines=15&loss=1%25&holding=180&carried=1", 200, kJson,
           row(R"({"loss":"0.01","load":"162","erlangs":"8.10000","lines":15,"blocking":"0.00993100","carried":"8.01956","occupancy":"0.534637","reason":null})")},
          {"/api/loss?lines=15&load=291.88&unit=ccs&carried=1&recall=0.5", 200, kJson,
           row(R"({"loss":null,"load":"291.88","erlangs":"8.10778","lines":15,"blocking":"0.0103656","recall":"0.5","offered":"293.401","carried":"290.359","occupancy":"0.537703","reason":null})")},
          {"/api/lines?loss=1%25&load=60&carried=0", 200, kJson,
           row(R"({"loss":"0.01","load":"60","lines":75,"blocking":"0.00832699","reason":null})")},
          {"/api/lines?loss=1%25&load=5&holding=0", 400, kJson,
           refused("holding '0' must be above 0", "holding", "0")},
          {"/api/lines?loss=1%25&load=5&busy_hour_share=0", 400, kJson,
           refused("busy_hour_share '0' must be above 0 and at most 1 (or a percentage, as in 19%)",
                   "busy_hour_share", "0")},
          {"/api/lines?loss=1%25&load=5&holding=3m&unit=ccs", 400, kJson,
           refused("holding and unit ccs are two conversions: give one of them", "holding", "3m")},
          {"/api/lines?loss=1%25&load=5&unit=minutes", 400, kJson,
           refused("unit 'minutes' is not erlangs or ccs", "unit", "minutes")},
          {"/api/lines?loss=1%25&load=5&holding=3&holding=4", 400, kJson,
           refused("holding given twice", "holding", "4")},
          {"/api/lines?loss=1%25&load=5&carried=yes", 400, kJson,
           refused("carried must be 1 or 0 (true or false)", "carried", "yes")},
      },
      get);
}

// The models take the command line's options as parameters, for each of the three
// calculations, and their rows carry the model's columns.
TEST_F(server_api, TheLossModels) {
  // With recall, offered is load / (1 - recall * blocking): 5.5 / (1 - 0.5 * 0.0150398) = 5.54167.
  // With the queue and within, the loss is the share to be served in time: 14 lines reach 0.888350
  // for 0.8. There 180 s / (14 - 10) = 45 s is the mean wait of those who wait, and times 0.174132
  // it is 7.83594 s over all calls. Two models together are reported at recall whichever comes
  // first in the query, and a switch without its model is reported with an empty value.
  expect_cases(
      {
          {"/api/lines?loss=3%25&load=5.5&recall=50%25", 200, kJson,
           R"({"rows": [{"loss":"0.03","load":"5.5","lines":11,"blocking":"0.0150398",)"
           R"("recall":"0.5","offered":"5.54167","reason":null}]})"
           "\n"},
          {"/api/loss?lines=1000&load=1500&recall=0.2&format=csv", 200, "text/csv; charset=utf-8",
           "loss,load,lines,blocking,recall,offered,reason\r\n,1500,1000,0.385741,0.2,1625.40,"
           "\r\n"},
          {"/api/lines?loss=0.01&load=75&sources=250", 200, kJson,
           R"({"rows": [{"loss":"0.01","load":"75","lines":88,"blocking":"0.00995089",)"
           R"("sources":"250","reason":null}]})"
           "\n"},
          {"/api/loss?lines=5&load=2&sources=10&time_congestion=1", 200, kJson,
           R"({"rows": [{"loss":null,"load":"2","lines":5,"blocking":"0.0262669",)"
           R"("sources":"10","reason":null}]})"
           "\n"},
          {"/api/load?lines=88&loss=0.01&sources=250&per_idle_source=on&time_congestion=0", 200,
           kJson,
           R"({"rows": [{"loss":"0.01","load":"0.42690","lines":88,"blocking":"0.00999947",)"
           R"("sources":"250","reason":null}]})"
           "\n"},
          {"/api/lines?loss=0.01&load=5&recall=1", 400, kJson,
           refused("recall '1' must be from 0 up to below 1 (a percentage takes its sign, as in "
                   "50%)",
                   "recall", "1")},
          {"/api/lines?loss=0.01&load=5&sources=2.5", 400, kJson,
           refused("sources '2.5' must be a whole number from 1 to 1000000", "sources", "2.5")},
          {"/api/lines?loss=0.01&load=10&sources=10", 400, kJson,
           refused("load '10' must be below the 10 sources, the traffic they offer in all "
                   "(per_idle_source takes the traffic of one idle source)",
                   "load", "10")},
          {"/api/lines?loss=0.01&load=5&recall=0.5&sources=10", 400, kJson,
           refused("recall and sources are two models: give one of them", "recall", "0.5")},
          {"/api/loss?lines=5&load=2&sources=10&recall=0.5", 400, kJson,
           refused("recall and sources are two models: give one of them", "recall", "0.5")},
          {"/api/lines?loss=0.01&load=5&time_congestion=1", 400, kJson,
           refused("time_congestion goes with sources only", "time_congestion", "")},
          {"/api/lines?loss=0.01&load=5&recall=0.5&per_idle_source=1", 400, kJson,
           refused("per_idle_source goes with sources only", "per_idle_source", "")},
          {"/api/lines?loss=0.01&load=5&recall=0.5&recall=0.2", 400, kJson,
           refused("recall given twice", "recall", "0.2")},
          {"/api/lines?loss=0.01&load=5&sources=10&per_idle_source=yes", 400, kJson,
           refused("per_idle_source must be 1 or 0 (true or false)", "per_idle_source", "yes")},
          // Calls that wait: the queue's switch, its times in their forms.
          {"/api/loss?lines=14&load=10&queue=1&service_time=180&within=20", 200, kJson,
           R"({"rows": [{"loss":null,"load":"10","lines":14,"blocking":"0.0568191",)"
           R"("waiting":"0.174132","mean_wait":"7.83594","mean_wait_waiting":"45.0000",)"
           R"("service_level":"0.888350","reason":null}]})"
           "\n"},
          {"/api/lines?loss=80%25&load=10&queue=true&service_time=3m&within=20s&format=csv", 200,
           "text/csv; charset=utf-8",
           "loss,load,lines,blocking,waiting,mean_wait,mean_wait_waiting,service_level,reason\r\n"
           "0.8,10,14,0.0568191,0.174132,7.83594,45.0000,0.888350,\r\n"},
          {"/api/lines?loss=0.8&load=10&queue=1&within=20", 400, kJson,
           refused("within '20' needs the mean holding time that the waits are measured against: "
                   "give holding or service_time",
                   "within", "20")},
          {"/api/lines?loss=0.8&load=200&queue=1&holding=180&service_time=180", 400, kJson,
           refused("holding and service_time both give the mean holding time: give one of them",
                   "service_time", "180")},
          {"/api/lines?loss=0.8&load=200&queue=1&holding=180&within=20&format=csv", 200,
           "text/csv; charset=utf-8",
           "loss,load,erlangs,lines,blocking,waiting,mean_wait,mean_wait_waiting,service_level,"
           "reason\r\n0.8,200,10.0000,14,0.0568191,0.174132,7.83594,45.0000,0.888350,\r\n"},
          {"/api/lines?loss=0.8&load=10&within=20", 400, kJson,
           refused("within goes with queue only", "within", "20")},
          // The table of the models that the page offers, in its order.
          {"/api/models", 200, kJson,
           R"({"models": [{"name": "plain", "fields": [], "switches": [], "on": [], )"
           R"("curves": [], "columns": [], "rules": []}, {"name": "retries", )"
           R"("fields": ["recall"], "switches": [], "on": [], "curves": ["recall"], )"
           R"("columns": ["recall", "offered"], "rules": []}, {"name": "sources", )"
           R"("fields": ["sources"], "switches": ["per_idle_source", "time_congestion"], )"
           R"("on": [], "curves": [], "columns": ["sources"], "rules": [{"parameter": "load", )"
           R"("unless": "per_idle_source"}]}, {"name": "queue", )"
           R"("fields": ["within", "service_time"], "switches": [], "on": ["queue"], )"
           R"("curves": [], "columns": ["waiting", "mean_wait", "mean_wait_waiting", )"
           R"("service_level"], "rules": []}]})"
           "\n"},
          {"/api/models?model=plain", 400, kJson,
           refused("unknown parameter 'model'", "model", "plain")},
      },
      get);
  // A model's rows cost more passes than plain Erlang B's: the limit holds them too.
  EXPECT_EQ(get("/api/lines?loss=0.01&load=1:1000:1&recall=0.5").status, 200);
  // 5000 rows are within the 10000 allowed, so this refusal comes from the passes and not from the
  // rows.
  EXPECT_EQ(get("/api/lines?loss=0.01&load=1:5000:1&recall=0.5").status, 413);
}

// A parameter of the calculation holds several values separated by spaces, as the page's fields
// take them: the same rows as the same values each in a parameter of its own. Spaces at either
// end or several together only separate.
TEST_F(server_api, SeveralValuesInOneParameter) {
  // Both targets must give the same rows in the same order. In the first pair the value decodes to
  // "0.1% 0.01 5%", three losses for one load. The separator may be %20 or a plus, and a range
  // such as 1:3:1 may stand among the single values.
  const struct {
    std::string several, each;
  } cases[] = {
      {"/api/lines?loss=0.1%25%200.01%205%25&load=10",
       "/api/lines?loss=0.1%25&loss=0.01&loss=5%25&load=10"},
      {"/api/lines?loss=%20%200.01%20%20%205%25%20&load=10%20%20%2020",
       "/api/lines?loss=0.01&loss=5%25&load=10&load=20"},
      // A plus is the blank of a form's query.
      {"/api/lines?loss=0.01+0.02&load=1:3:1%2010",
       "/api/lines?loss=0.01&loss=0.02&load=1:3:1&load=10"},
      {"/api/loss?lines=5%2010&load=2%203&load=4",
       "/api/loss?lines=5&lines=10&load=2&load=3&load=4"},
      {"/api/load?lines=1:3:1%205&loss=1%25%202%25&format=csv",
       "/api/load?lines=1:3:1&lines=5&loss=1%25&loss=2%25&format=csv"},
      // A model's value is one value, blanks around it or not.
      {"/api/lines?loss=0.01%200.02&load=5&recall=%2050%25%20",
       "/api/lines?loss=0.01&loss=0.02&load=5&recall=50%25"},
      {"/api/lines?loss=0.01&load=5&sources=10%20&per_idle_source=%201",
       "/api/lines?loss=0.01&load=5&sources=10&per_idle_source=1"},
  };
  // The two bodies are compared with each other and not with a written text, so both statuses must
  // be 200 as well: two equal refusals would otherwise pass.
  for (const auto& c : cases) {
    const http::Reply several = get(c.several);
    const http::Reply each = get(c.each);
    EXPECT_EQ(each.status, 200) << c.each;
    EXPECT_EQ(several.status, 200) << c.several;
    EXPECT_EQ(several.body, each.body) << c.several;
  }
  // For the calculation's own parameters the value reported is the single piece that failed, here
  // x out of three. A value of nothing but blanks has no piece to name and comes back whole. A
  // model's option is not split, so its refusal shows all of "10 20", and a repeated one shows its
  // second value with the blank still in front.
  expect_cases(
      {
          // The value refused is the one of the several, as the page's field shows it.
          {"/api/lines?loss=0.01%20x%200.02&load=10", 400, kJson,
           refused("loss 'x' is not a number (decimals take a point, as in 0.01)", "loss", "x")},
          {"/api/lines?loss=0.01&load=%20", 400, kJson,
           refused("load ' ' is not a number (decimals take a point, as in 0.01)", "load", " ")},
          // A model's option takes one value, a value or a switch.
          {"/api/lines?loss=0.01&load=5&sources=10%2020", 400, kJson,
           refused("sources takes one value, not several", "sources", "10 20")},
          {"/api/lines?loss=0.01&load=5&recall=0.1+0.2", 400, kJson,
           refused("recall takes one value, not several", "recall", "0.1 0.2")},
          {"/api/lines?loss=0.01&load=5&sources=10&time_congestion=1%200", 400, kJson,
           refused("time_congestion takes one value, not several", "time_congestion", "1 0")},
          {"/api/lines?loss=0.01&load=5&sources=10&sources=%2010", 400, kJson,
           refused("sources given twice", "sources", " 10")},
      },
      get);
}

TEST_F(server_api, RequestsTooLargeAreRefusedBeforeAnyWork) {
  // Two limits are tested apart. The first two cases break the limit of rows: 10001 loads, and 2
  // losses * (5000 + 1) loads = 10002. The others stay within it and break the limit of passes: 99
  // losses at a million Erlangs cost 1000065 passes each, 99006435 together, and the last case is
  // a single row. The body holds the exact count, so a change in how the cost is estimated changes
  // these numbers too.
  expect_cases(
      {
          {"/api/lines?loss=0.01&load=1:10001:1", 413, kJson,
           "{\"error\": \"the request asks for 10001 rows, more than the 10000 one request may "
           "take\"}\n"},
          {"/api/lines?loss=0.01&loss=0.02&load=1:5000:1&load=1", 413, kJson,
           "{\"error\": \"the request asks for 10002 rows, more than the 10000 one request may "
           "take\"}\n"},
          {"/api/lines?loss=0.01&load=1:9900:1", 413, kJson,
           "{\"error\": \"the request asks for 51727500 passes, more than the 50000000 one "
           "request may take\"}\n"},
          {"/api/lines?loss=0.0001:0.0099:0.0001&load=1000000", 413, kJson,
           "{\"error\": \"the request asks for 99006435 passes, more than the 50000000 one "
           "request may take\"}\n"},
          // Finite sources: one idle source's traffic of 1000 E from a million sources needs some
          // 999,000 lines, and the time congestion near the sources' total many recurrences of
          // nearly a million passes each.
          {"/api/lines?loss=0.01&load=1000:1999.9:0.1&sources=1000000&per_idle_source=1", 413,
           kJson,
           "{\"error\": \"the request asks for 20000650000 passes, more than the 50000000 one "
           "request may take\"}\n"},
          {"/api/lines?loss=0.01&load=999999&sources=1000000&time_congestion=1", 413, kJson,
           "{\"error\": \"the request asks for 80002561 passes, more than the 50000000 one "
           "request may take\"}\n"},
      },
      get);
  // Just within both limits.
  EXPECT_EQ(get("/api/lines?loss=1%25&load=1:10000:1000").status, 200);
  // Exactly the rows one request may take, and one more.
  EXPECT_EQ(get("/api/loss?lines=1&load=1:10000:1").status, 200);
  // With one line a row costs little, so here the number of rows alone decides between 200 and
  // 413.
  EXPECT_EQ(get("/api/loss?lines=1&load=1:10001:1").status, 413);
}

TEST_F(server_api, RequestsOutsideTheCalculations) {
  // Paths are compared byte for byte: another case, a slash at the end or an encoded letter gives
  // a 404, although names in the query are decoded. An unknown parameter is refused even when the
  // rest is complete. The last case also lacks its lines, but the unknown loss is reported first.
  // A missing parameter is reported with an empty value.
  expect_cases(
      {
          {"/nothing", 404, kJson, "{\"error\": \"not found\"}\n"},
          {"/api", 404, kJson, "{\"error\": \"not found\"}\n"},
          {"/api/lines/", 404, kJson, "{\"error\": \"not found\"}\n"},
          {"/API/lines?loss=0.01&load=10", 404, kJson, "{\"error\": \"not found\"}\n"},
          {"/%61pi/lines?loss=0.01&load=10", 404, kJson, "{\"error\": \"not found\"}\n"},
          {"/api/lines?loss=0.01&load=10&foo=1", 400, kJson,
           "{\"error\": \"unknown parameter 'foo'\", \"parameter\": \"foo\", \"value\": \"1\"}\n"},
          {"/api/lines?load=10", 400, kJson,
           "{\"error\": \"missing loss\", \"parameter\": \"loss\", \"value\": \"\"}\n"},
          {"/api/loss?lines=5", 400, kJson,
           "{\"error\": \"missing load\", \"parameter\": \"load\", \"value\": \"\"}\n"},
          {"/api/load?loss=0.01", 400, kJson,
           "{\"error\": \"missing lines\", \"parameter\": \"lines\", \"value\": \"\"}\n"},
          {"/api/lines?loss=0.01&load=10&format=xml", 400, kJson,
           "{\"error\": \"format must be json or csv\", \"parameter\": \"format\", \"value\": "
           "\"xml\"}\n"},
          // A parameter of another calculation is unknown here.
          {"/api/loss?loss=0.01&load=10", 400, kJson,
           "{\"error\": \"unknown parameter 'loss'\", \"parameter\": \"loss\", \"value\": "
           "\"0.01\"}\n"},
      },
      get);
}

// The pairs come decoded from the HTTP library: names are decoded as values are, a name without
// '=' has an empty value, a %00 is a byte of the value, and an empty piece between '&'s is no
// parameter at all.
TEST_F(server_api, TheQueryAsTheHttpLibraryDecodesIt) {
  // %6C is l, %61 is a and %30 is 0, so the first case decodes to loss=0.01&load=10 and must give
  // this row, as must the query with empty pieces.
  const std::string one_row =
      R"({"rows": [{"loss":"0.01","load":"10","lines":18,"blocking":"0.00714244","reason":null}]})"
      "\n";
  const std::string not_a_number = " is not a number (decimals take a point, as in 0.01)";
  expect_cases(
      {
          {"/api/lines?%6Coss=0.01&lo%61d=1%30", 200, kJson, one_row},
          {"/api/lines?&loss=0.01&&load=10&", 200, kJson, one_row},
          {"/api/lines?loss=0.01&load", 400, kJson, refused("load ''" + not_a_number, "load", "")},
          {"/api/lines?loss=0.01&load=1%002", 400, kJson,
           refused("load '1?2'" + not_a_number, "load", "1\\u00002")},
          {"/api/lines?loss=0.01&load=10&lo+ad=1", 400, kJson,
           "{\"error\": \"unknown parameter 'lo ad'\", \"parameter\": \"lo ad\", \"value\": "
           "\"1\"}\n"},
      },
      get);
}

TEST_F(server_api, ARefusedValueComesBackAsTypedInValidJson) {
  // Quotes, backslashes, markup, control bytes and bytes that are not UTF-8: the value is a JSON
  // string that holds them as text, each byte that is not UTF-8 as "?", as the error's text
  // shows it too; there a control byte is a "?" as well.
  const struct {
    // One row holds the bytes as sent, the value as it stands inside the JSON string and the same
    // value inside the error's text. In %FF%C3%28a, FF is no UTF-8 and C3 lacks its second byte,
    // so each becomes "?", while the "(" after them is kept. The backslash in "?\?(" keeps the
    // compiler from taking the three characters for a trigraph; the string itself holds two
    // question marks.
    std::string sent;
    std::string value;
    std::string in_error;
  } cases[] = {
      {"%22%5C", "\\\"\\\\", "\\\"\\\\"},
      {"%3Cimg%2Fsrc%3Dx%3E", "<img/src=x>", "<img/src=x>"},  // a space would separate two values
      {"%FF%C3%28a", "?\?(a", "?\?(a"},
      {"%01%0A%7F", "\\u0001\\u000a\\u007f", "???"},
      {"%E2%82%AC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"%ED%A0%80", "???", "???"},            // a surrogate is not UTF-8
      {"%E0%80%AF%F4%90", "?????", "?????"},  // nor an overlong form, nor a sequence cut short
      {"1%%", "1%%", "1%%"},                  // a "%" without two hex digits stays as it is
  };
  for (const auto& c : cases) {
    const http::Reply reply = get("/api/lines?loss=0.01&load=" + c.sent);
    EXPECT_EQ(reply.status, 400) << c.sent;
    EXPECT_EQ(reply.header("content-type"), kJson);
    // The end and the beginning of the body are checked separately, because the value appears in
    // two forms: in JSON escapes at the end and with question marks in the message.
    const std::string tail = "\"parameter\": \"load\", \"value\": \"" + c.value + "\"}\n";
    // Guards the subtraction in the next check: sizes are unsigned, and a body shorter than the
    // tail would make it wrap around.
    ASSERT_GE(reply.body.size(), tail.size()) << c.sent;
    EXPECT_EQ(reply.body.substr(reply.body.size() - tail.size()), tail) << reply.body;
    // rfind from position 0 can match at the very start and nowhere else, so this asks whether the
    // body begins with the text. The hint about decimals that follows is left out of the
    // comparison.
    EXPECT_EQ(reply.body.rfind("{\"error\": \"load '" + c.in_error + "' is not a number", 0), 0u)
        << reply.body;
  }
}

TEST_F(server_api, MethodsOtherThanGetAndHeadAreRefused) {
  // The target is one that GET answers with 200, so the refusal can come from nothing but the
  // method. The Allow header tells the client which methods the route takes.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    const http::Reply reply = request(http::get("/api/lines?loss=0.01&load=10", port(), method));
    EXPECT_EQ(reply.status, 405) << method;
    EXPECT_EQ(reply.header("allow"), "GET, HEAD") << method;
    EXPECT_EQ(reply.header("content-type"), kJson);
    EXPECT_EQ(reply.body, "{\"error\": \"only GET and HEAD are answered\"}\n");
  }
  // A body is not read: the answer comes at the end of the head.
  const http::Reply posted =
      request("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
              "\r\nContent-Length: 100000000\r\n\r\nabc");
  // The head announces 100000000 bytes and three are sent. A server that waited for the rest
  // before answering would get no further, so the 405 must be decided from the head.
  EXPECT_EQ(posted.status, 405);
}

TEST_F(server_api, HeadAnswersTheHeadersOfGetWithoutTheBody) {
  // The page is fetched with both methods because the HEAD answer must announce the length of the
  // body that GET sends, while sending none itself.
  const http::Reply got = get("/");
  const http::Reply head = request(http::get("/", port(), "HEAD"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(head.header("content-length"), std::to_string(got.body.size()));
  EXPECT_EQ(head.body, "");
}

TEST_F(server_api, TheHostMustNameThisMachineAtItsPort) {
  const std::string p = std::to_string(port());
  // The name and the port must both match, and upper or lower case makes no difference in the
  // name. The IPv6 address stands in brackets, which separate its colons from the one before the
  // port.
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + p, "localhost:" + p,
                                                          "LocalHost:" + p, "[::1]:" + p}) {
    EXPECT_EQ(request(host_request(host)).status, 200) << host;
  }
  // The neighbouring port will do as a wrong one, except after 65535, the highest there is; then 1
  // is taken.
  const std::string other_port = std::to_string(port() == 65535 ? 1 : port() + 1);
  for (const std::string& host :
       std::vector<std::string>{"evil.example", "evil.example:" + p, "localhost", "127.0.0.1",
                                "127.0.0.1:" + other_port, "localhost.:" + p, "127.0.0.2:" + p,
                                "[::2]:" + p, "localhost:" + p + "@evil.example", ""}) {
    const http::Reply reply = request(host_request(host));
    EXPECT_EQ(reply.status, 403) << host;
    EXPECT_EQ(reply.body,
              "{\"error\": \"this server answers only requests for its own address\"}\n");
  }
  // HTTP/1.0 without Host: served, as the old clients expect.
  EXPECT_EQ(request("GET / HTTP/1.0\r\n\r\n").status, 200);
}

TEST_F(server_api, RequestTargetsUpTo8192Bytes) {
  // The slash and the question mark count too: 2 + 8190 are the 8192 bytes allowed, and one more
  // letter makes 8193. The page accepts a query it does not know, where the API would refuse it
  // with a 400, so the status here depends on the length alone.
  const std::string at_limit = "/?" + std::string(8190, 'a');
  EXPECT_EQ(get(at_limit).status, 200);
  const http::Reply over = get(at_limit + "a");
  EXPECT_EQ(over.status, 414);
  EXPECT_EQ(over.header("content-type"), kJson);
  EXPECT_EQ(over.body, "{\"error\": \"the request target is longer than 8192 bytes\"}\n");
  // Beyond what one connection may hold, the library answers on its own.
  EXPECT_EQ(get("/?" + std::string(40000, 'a')).status, 414);
}

TEST_F(server_api, EveryResponseCarriesTheSecurityHeaders) {
  // The targets cover the page, a script, a calculation, a 400 and a 404, so that a route or an
  // error path that builds its answer without the common headers is noticed.
  for (const char* target :
       {"/", "/app.js", "/api/lines?loss=0.01&load=10", "/api/lines?loss=x&load=1", "/nothing"}) {
    const http::Reply reply = get(target);
    EXPECT_EQ(reply.header("content-security-policy"),
              "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
              "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'")
        << target;
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << target;
  }
  // no-store keeps a calculation out of caches altogether, while no-cache lets the page be stored
  // but asked for again before it is used, so that a browser does not go on showing the page of an
  // older server.
  EXPECT_EQ(get("/api/lines?loss=0.01&load=10").header("cache-control"), "no-store");
  EXPECT_EQ(get("/").header("cache-control"), "no-cache");
}

TEST_F(server_api, ThePageAndItsFilesAreBuiltIn) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/", "text/html; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/texts.js", "text/javascript; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/chart.min.js", "text/javascript; charset=utf-8"},
      {"/chart.js-licence.txt", "text/plain; charset=utf-8"},
  };
  // The content type matters beyond its form: with nosniff set, a browser refuses a script or a
  // style sheet that is sent under another type.
  for (const auto& [target, type] : files) {
    const http::Reply reply = get(target);
    EXPECT_EQ(reply.status, 200) << target;
    EXPECT_EQ(reply.header("content-type"), type) << target;
    EXPECT_FALSE(reply.body.empty()) << target;
  }
  EXPECT_NE(get("/").body.find("<script type=\"module\" src=\"/app.js\"></script>"),
            std::string::npos);
  EXPECT_NE(get("/chart.min.js").body.find("Released under the MIT License"), std::string::npos);
  EXPECT_NE(get("/chart.js-licence.txt").body.find("Permission is hereby granted"),
            std::string::npos);
  // The texts' limits are filled in from the constant in the code when the page is built.
  const std::string texts = get("/texts.js").body;
  // First the placeholder must be gone, then the number must be there. The expected text is made
  // from the same constant with a comma between groups of three digits, so the test follows a
  // change of the limit, and it fails if the texts hold a number of their own.
  EXPECT_EQ(texts.find("@MOST_LINES"), std::string::npos);
  const std::string grouped(numbers::grouped_digits(erlang::kMostLines, ',').view());
  EXPECT_NE(texts.find("from 1 to " + grouped + "."), std::string::npos);
  // The page names no address elsewhere.
  for (const char* target : {"/", "/app.js", "/texts.js", "/style.css"}) {
    // The search is for the bare letters "http", so a comment or a namespace address in one of
    // these files fails it as well. The chart library and its licence are not in the list.
    EXPECT_EQ(get(target).body.find("http"), std::string::npos) << target;
  }
}

// POST target with the body, its Content-Length and the given header lines.
std::string post(const std::string& target, std::string_view body, std::uint16_t port,
                 const std::string& lines = "") {
  // Further header lines go in before Content-Length as they are, so each must bring its own line
  // end; without one it would run into the next header. The length is taken from the body, so a
  // test that needs a wrong or absent length writes its head by hand.
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         lines + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The groups of a body: the rows of the other questions' API with the table's own columns
// first; the question from a parameter or else from the header's columns.
TEST_F(server_api, TheGroupsOfABodyAreItsRows) {
  // The quoted name holds a comma and must stay one field. No question is given: the columns loss
  // and load ask for the lines. Name is no parameter of the calculation, so it is carried over,
  // spelled as in the header.
  const std::string table = "Name,loss,load\r\nA,1%,10\r\n\"B, big\",0.02,2.5\r\n";
  const http::Reply rows = request(post("/api/groups", table, port()));
  EXPECT_EQ(rows.status, 200);
  EXPECT_EQ(rows.header("content-type"), kJson);
  EXPECT_EQ(
      rows.body,
      "{\"rows\": [{\"Name\":\"A\",\"loss\":\"0.01\",\"load\":\"10\",\"lines\":18,"
      "\"blocking\":\"0.00714244\",\"reason\":null}, {\"Name\":\"B, big\",\"loss\":"
      "\"0.02\",\"load\":\"2.5\",\"lines\":7,\"blocking\":\"0.00998301\",\"reason\":null}]}\n");
  const http::Reply csv =
      request(post("/api/groups?format=csv&recall=0.5&carried=1", table, port()));
  EXPECT_EQ(csv.header("content-type"), "text/csv; charset=utf-8");
  EXPECT_EQ(csv.header("content-disposition"), "attachment; filename=\"erlang-lines-groups.csv\"");
  // Just the header line is compared: the table's own column first, then the usual ones, with the
  // columns of recall and of the carried traffic before the reason.
  EXPECT_EQ(csv.body.substr(0, csv.body.find("\r\n")),
            "Name,loss,load,lines,blocking,recall,offered,carried,occupancy,reason");
  // This table is separated by semicolons, and its lines and load ask for the loss. The site
  // stands last in the table but first in the answer, since the table's own columns go ahead of
  // the calculated ones.
  const std::string loss = "lines;load;site\n15;8.1;north\n";
  EXPECT_EQ(
      request(post("/api/groups", loss, port())).body,
      "{\"rows\": [{\"site\":\"north\",\"loss\":null,\"load\":\"8.1\",\"lines\":15,\"blocking\":"
      "\"0.00993100\",\"reason\":null}]}\n");
  // The question comes from the parameter here. As in the offered route, the load is the one whose
  // unblocked part is the carried traffic: 5.1041 * (1 - 0.0203991) is 5 to the digits shown.
  EXPECT_EQ(
      request(post("/api/groups?question=offered", "name,lines,carried\nA,10,5\n", port())).body,
      "{\"rows\": [{\"name\":\"A\",\"lines\":10,\"carried\":\"5\",\"load\":\"5.1041\","
      "\"blocking\":\"0.0203991\",\"reason\":null}]}\n");
  // With question=load the load is what the answer holds, so a column of that name in the table is
  // refused instead of being overwritten. The place 1:3 is the header's line and its third field.
  const http::Reply as_load =
      request(post("/api/groups?question=load", "lines,loss,load\n15,1%,8\n", port()));
  EXPECT_EQ(as_load.status, 400);
  EXPECT_EQ(as_load.body.rfind("{\"error\": \"groups:1:3: 'load' is a column of the answer\"", 0),
            0u)
      << as_load.body;
}

TEST_F(server_api, TheGroupsRefusedLineByLine) {
  const std::string table = "name,loss,load\nA,x,10\nB,0.01,10\nC,0.01\nD,0.01,10,x\n";
  const http::Reply reply = request(post("/api/groups", table, port()));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.header("content-type"), kJson);
  const std::string first =
      "groups:2:2: loss 'x' is not a number (decimals take a point, as in 0.01)";
  // The messages come twice: joined by escaped line feeds in error, and one by one in refused.
  // more counts those left out of the list, none here.
  EXPECT_EQ(reply.body, "{\"error\": \"" + first +
                            "\\u000agroups:4: 2 fields where the header names 3\\u000agroups:5: "
                            "4 fields where the header names 3\", \"refused\": [\"" +
                            first +
                            "\", \"groups:4: 2 fields where the header names 3\", \"groups:5: 4 "
                            "fields where the header names 3\"], \"more\": 0}\n");
  // A loss of 0 is refused in each of the 30 rows. The answer lists 20 of them and counts the
  // other 10 in more, so a long table of bad rows does not make a long answer.
  std::string many = "loss,load\n";
  for (int i = 0; i < 30; ++i) many += "0,1\n";
  EXPECT_NE(request(post("/api/groups", many, port())).body.find("\"more\": 10}"),
            std::string::npos);
  // These refusals concern the request as a whole and not a row of the table. The closing quote
  // belongs to the text compared, so each message must end there, while the fields after it are
  // left open.
  for (const auto& [target, body, message] : std::vector<std::array<std::string, 3>>{
           {"/api/groups?question=carried", table, "question must be lines, loss, load or offered"},
           {"/api/groups?loss=0.01", table, "unknown parameter 'loss'"},
           {"/api/groups?holding=0", "loss,calls\n0.01,1\n", "holding '0' must be above 0"},
           {"/api/groups", "", "groups: no rows"},
       }) {
    const http::Reply refused = request(post(target, body, port()));
    EXPECT_EQ(refused.status, 400) << target;
    EXPECT_EQ(refused.body.rfind("{\"error\": \"" + message + "\"", 0), 0u) << refused.body;
  }
}

// The body's limit, the groups' and only POST at /api/groups; the other routes keep GET and HEAD.
TEST_F(server_api, TheGroupsRouteTakesAPostWithinItsLimits) {
  // The three methods are refused for /api/groups although two of them are what the other routes
  // take, and the Allow header must name this route's own method. The check after the loop is the
  // reverse: a POST to /api/lines is still told GET, HEAD.
  for (const char* method : {"GET", "HEAD", "PUT"}) {
    const http::Reply reply = request(http::get("/api/groups", port(), method));
    EXPECT_EQ(reply.status, 405) << method;
    EXPECT_EQ(reply.header("allow"), "POST") << method;
  }
  EXPECT_EQ(request(post("/api/lines?loss=0.01&load=10", "x", port())).header("allow"),
            "GET, HEAD");
  const std::string too_long =
      "{\"error\": \"the request's body is longer than the 1048576 bytes one request may send\"}\n";
  // Refused from its Content-Length before it is sent.
  const http::Reply announced =
      request("POST /api/groups HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
              "\r\nContent-Length: 1048577\r\n\r\nloss,load\n");
  // The head announces 1048577 bytes, one more than allowed, and ten are sent. The answer can come
  // this way only if the announced length is compared before the body is awaited.
  EXPECT_EQ(announced.status, 413);
  EXPECT_EQ(announced.body, too_long);
  // Counted as it comes when it has no length.
  const std::string chunk(1 << 19, '#');
  std::string chunked = "POST /api/groups HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (int i = 0; i < 3; ++i) chunked += "80000\r\n" + chunk + "\r\n";
  const http::Reply counted = request(chunked + "0\r\n\r\n");
  EXPECT_EQ(counted.status, 413);
  EXPECT_EQ(counted.body, too_long);
  // Uses the same head again, cut before the first chunk size, to show that a chunked body within
  // the limit is answered. The size 12 is hexadecimal: 10 bytes of header line and 8 of the row
  // are 18. The chunk of size 0 ends the body.
  const http::Reply small =
      request(chunked.substr(0, chunked.find("80000")) + "12\r\nloss,load\n0.01,10\n\r\n0\r\n\r\n");
  EXPECT_EQ(small.status, 200) << small.body;
  std::string groups = "loss,load\n";
  // The 10001 groups of five bytes make a body of about 50 kB, far below the limit of bytes, so
  // the refusal comes from their number.
  for (int i = 0; i < 10'001; ++i) groups += "1%,1\n";
  const http::Reply many = request(post("/api/groups", groups, port()));
  EXPECT_EQ(many.status, 413);
  EXPECT_EQ(many.body,
            "{\"error\": \"the request asks for 10001 groups, more than the 10000 one request "
            "may take\"}\n");
  // A group is the five bytes of "1%,1" and its line end. Cutting them off leaves 10000 groups,
  // the most that one request may hold, and these are answered.
  groups.resize(groups.size() - 5);
  EXPECT_EQ(request(post("/api/groups", groups, port())).status, 200);
}

}  // namespace
