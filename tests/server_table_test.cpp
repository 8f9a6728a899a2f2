// /api/table: the capacity table's answer in JSON and CSV, its refusals, and its cells counted
// against the row limit and the work budget, each request answered whole on the calling thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/server.h"

namespace {

// Calls the server's answering function directly, with no socket or process. The query is handed
// over as pairs already decoded, while the target repeats them unescaped, so "1% 40%" stands in it
// as it is.
server::Response table(std::vector<server::QueryPair> query) {
  std::string target = "/api/table";
  for (const server::QueryPair& pair : query) {
    // "/api/table" has 10 characters, so a target still of that length gets "?" and a longer one
    // "&": lines=5 and format=csv give "/api/table?lines=5&format=csv". The loop must run before
    // query is moved into the request.
    target += (target.size() == 10 ? "?" : "&") + pair.name + "=" + pair.value;
  }
  server::Request request;
  request.method = "GET";
  request.target = target;
  request.query = std::move(query);
  return server::respond(request, server::Site{});
}

// The body of a refusal that names its parameter. The texts go in without JSON escaping, so they
// must hold no double quote or backslash.
std::string refused(std::string_view message, std::string_view parameter, std::string_view value) {
  return "{\"error\": \"" + std::string(message) + "\", \"parameter\": \"" +
         std::string(parameter) + "\", \"value\": \"" + std::string(value) + "\"}\n";
}

TEST(server_table, TheTableAsJsonWithItsSideLossesAndTitle) {
  struct Answer {
    std::vector<server::QueryPair> query;
    std::string body;
  };
  // Rows by lines hold loads as strings, rows by load hold line counts as numbers. For 1 line the
  // loss at load a is a/(1+a), so 1% gives 0.01/0.99 = 0.010101 and 40% gives 0.4/0.6, written
  // 0.66666: cut, not rounded up. One Erlang is 36 CCS, so 291.88 CCS is about 8.108 Erlangs. A
  // cell without an answer is null, and reasons says why.
  const Answer cases[] = {
      {{{"lines", "1:3:1"}, {"loss", "1% 40%"}},
       R"({"side": "lines", "losses": ["1%", "40%"], "title": "Load in Erlangs that each number)"
       R"( of lines takes at each loss, plain Erlang B", "rows": [)"
       R"({"lines":1,"1%":"0.010101","40%":"0.66666","reasons":null}, )"
       R"({"lines":2,"1%":"0.15259","40%":"1.9999","reasons":null}, )"
       R"({"lines":3,"1%":"0.45548","40%":"3.4798","reasons":null}]})"
       "\n"},
      {{{"load", "10"}, {"loss", "1%"}, {"loss", "1E-6"}, {"recall", "0.5"}},
       R"({"side": "load", "losses": ["1%", "1E-6"], "title": "Lines that each load in Erlangs)"
       R"( needs at each loss, extended Erlang B: --recall 0.5", "rows": [)"
       R"({"load":"10","1%":18,"1E-6":29,"reasons":null}]})"
       "\n"},
      {{{"lines", "15"}, {"loss", "1%"}, {"unit", "ccs"}},
       R"({"side": "lines", "losses": ["1%"], "title": "Load in CCS that each number of lines)"
       R"( takes at each loss, plain Erlang B", "rows": [{"lines":15,"1%":"291.88","reasons":null}]})"
       "\n"},
      {{{"load", "2000000"}, {"loss", "0.001%"}},
       R"({"side": "load", "losses": ["0.001%"], "title": "Lines that each load in Erlangs)"
       R"( needs at each loss, plain Erlang B", "rows": [)"
       R"({"load":"2000000","0.001%":null,"reasons":"0.001%: more than 1,000,000 lines"}]})"
       "\n"},
  };
  // Bodies are compared byte for byte, so the order of the keys, the spacing and the final newline
  // count as part of the answer.
  for (const Answer& c : cases) {
    const server::Response response = table(c.query);
    EXPECT_EQ(response.status, 200u) << response.body;
    EXPECT_EQ(response.content_type, "application/json");
    EXPECT_EQ(response.body, c.body);
  }
}

TEST(server_table, CsvIsADownloadOfTheSameRows) {
  const server::Response response =
      table({{"lines", "5"}, {"loss", "0.1%"}, {"loss", "5%"}, {"format", "csv"}});
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.content_type, "text/csv; charset=utf-8");
  // Lines end in CR LF, the header included. With no reason to give, the last column is empty and
  // the row ends in a comma.
  EXPECT_EQ(response.body, "lines,0.1%,5%,reasons\r\n5,0.76211,2.2184,\r\n");
  bool download = false;
  for (const auto& [name, value] : response.headers) {
    download = download || (name == "Content-Disposition" &&
                            value == "attachment; filename=\"erlang-lines-table.csv\"");
  }
  EXPECT_TRUE(download);
}

// 700 rows at the 14 published grades fit the row limit and the work budget; a few more rows
// are too many cells, and a few large counts too much work, refused before any of it is done.
TEST(server_table, CellsCountAgainstTheRowLimitAndTheBudget) {
  // No loss is given, so the 14 grades apply: 700 rows make 9800 cells, under the limit of 10000.
  // 714 rows would still fit with 9996, while the 715 asked for below make 10010.
  const server::Response fits = table({{"lines", "1:700:1"}});
  EXPECT_EQ(fits.status, 200u) << fits.body.substr(0, 300);
  EXPECT_NE(fits.body.find(R"({"lines":700,"0.001%":"603.59",)"), std::string::npos);
  EXPECT_EQ(table({{"lines", "1:715:1"}}).body,
            "{\"error\": \"the request asks for 10010 cells, more than the 10000 one request may "
            "take\"}\n");
  // Two rows, 999000 and 1000000, make just 28 cells, so it is the work and not the size that is
  // refused here, with status 413. The checks below leave out the number of passes asked for and
  // pin the text around it.
  const server::Response heavy = table({{"lines", "999000:1000000:1000"}});
  EXPECT_EQ(heavy.status, 413u);
  EXPECT_EQ(heavy.body.find("{\"error\": \"the request asks for "), 0u) << heavy.body;
  EXPECT_NE(heavy.body.find(" passes, more than the 50000000 one request may take"),
            std::string::npos)
      << heavy.body;
}

// Faults in the parameters themselves get 400. The body names one parameter and its value, which
// is empty where it is missing, as for lines, and also for the recall range; when lines and load
// are both given, load is the one named.
TEST(server_table, Refusals) {
  struct Refused {
    std::vector<server::QueryPair> query;
    std::string body;
  };
  const Refused cases[] = {
      {{{"loss", "1%"}}, refused("missing lines or load", "lines", "")},
      {{{"lines", "5"}, {"load", "5"}},
       refused("lines and load make two tables, not one", "load", "")},
      {{{"lines", "5"}, {"width", "80"}}, refused("unknown parameter 'width'", "width", "80")},
      {{{"lines", "5"}, {"format", "text"}},
       refused("format must be json or csv", "format", "text")},
      {{{"lines", "5"}, {"recall", "0.1:0.3:0.1"}},
       refused("recall takes one value in a table, not a range", "recall", "")},
      {{{"lines", "0"}},
       refused("lines '0' must be a whole number from 1 to 1000000", "lines", "0")},
  };
  for (const Refused& c : cases) {
    const server::Response response = table(c.query);
    EXPECT_EQ(response.status, 400u) << c.body;
    EXPECT_EQ(response.body, c.body);
  }
}

}  // namespace
