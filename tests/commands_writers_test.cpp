// The writers of the rows, the command line's and the server's: the bytes of each format, the
// one JSON escaper, rows handed over in blocks as they stream, and the names of the formats.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/calculation.h"
#include "commands/writers.h"

namespace {

using commands::Format;
using commands::RowWriter;

// A table of the writers' own: an extra column before reason, a reason with a comma and a
// quote, empty cells, a count.
commands::Table sample_table() {
  commands::Table table;
  table.columns = {{"loss", commands::CellKind::text, 6},
                   {"load", commands::CellKind::text, 4},
                   {"lines", commands::CellKind::count, 7},
                   {"retries", commands::CellKind::text, 7},
                   {"reason", commands::CellKind::text, 0}};
  table.rows = {{"0.01", "10", "18", "0.5", std::nullopt},
                {"0.001", "123456", std::nullopt, std::nullopt, "more than 1,000,000 \"lines\""}};
  return table;
}

TEST(commands_writers, EachFormatWritesEveryColumnInOrder) {
  const commands::Table table = sample_table();
  EXPECT_EQ(commands::json_row(table, 0),
            R"({"loss":"0.01","load":"10","lines":18,"retries":"0.5","reason":null})");
  EXPECT_EQ(commands::json_row(table, 1),
            R"({"loss":"0.001","load":"123456","lines":null,"retries":null,)"
            R"("reason":"more than 1,000,000 \"lines\""})");
  EXPECT_EQ(commands::write_table(*commands::csv_writer(), table),
            "loss,load,lines,retries,reason\r\n"
            "0.01,10,18,0.5,\r\n"
            "0.001,123456,,,\"more than 1,000,000 \"\"lines\"\"\"\r\n");
  EXPECT_EQ(commands::write_table(*commands::text_writer(), table),
            "  loss  load    lines  retries  reason\n"
            "  0.01    10       18      0.5\n"
            " 0.001  123456                    more than 1,000,000 \"lines\"\n");
}

TEST(commands_writers, JsonStringsEscapeWhatJsonRequires) {
  commands::Table table;
  table.columns = {{"reason", commands::CellKind::text, 0}};
  table.rows = {{std::string("a\\b\n\x01\t\"")}};
  EXPECT_EQ(commands::json_row(table, 0), R"({"reason":"a\\b\u000a\u0001\u0009\""})");
}

// The stricter rule of the one escaper: DEL escaped, and each byte that is not UTF-8 (a stray
// continuation, an overlong form, a surrogate, a sequence cut short) a "?", as the messages show
// it; characters of any length pass as they are.
TEST(commands_writers, JsonLinesHoldValidUtf8WhateverTheCellsHold) {
  const struct {
    std::string cell;
    std::string written;
  } cases[] = {
      {"a\x7F", "a\\u007f"},
      {"\x80", "?"},
      {"\xFF\xC3(", "?\?("},
      {"\xC0\xAF", "??"},
      {"\xED\xA0\x80", "???"},
      {"x\xE2\x82", "x??"},
      {"\xF4\x90\x80\x80", "????"},
      {"\xE2\x82\xAC \xD0\x96 \xF0\x9F\x93\x9E", "\xE2\x82\xAC \xD0\x96 \xF0\x9F\x93\x9E"},
  };
  for (const auto& c : cases) {
    commands::Table table;
    table.columns = {{"name", commands::CellKind::text, 0},
                     {"lines", commands::CellKind::count, 0}};
    table.rows = {{c.cell, c.cell}};
    EXPECT_EQ(commands::write_table(*commands::json_lines_writer(), table),
              "{\"name\":\"" + c.written + "\",\"lines\":\"" + c.written + "\"}\n")
        << c.cell;
    EXPECT_EQ(commands::json_string(c.cell), "\"" + c.written + "\"") << c.cell;
  }
}

// The rows one block at a time, as they stream: each writer gives the bytes of the whole table,
// the JSON body with one comma between rows of different blocks.
TEST(commands_writers, BlocksGiveTheBytesOfTheWholeTable) {
  const commands::Table table = sample_table();
  const auto block = [&](std::size_t row) {
    return commands::Table{table.columns, {table.rows[row]}};
  };
  const std::vector<std::unique_ptr<RowWriter> (*)()> writers = {
      commands::text_writer, commands::csv_writer, commands::json_lines_writer,
      commands::json_body_writer};
  for (const auto make : writers) {
    const std::unique_ptr<RowWriter> whole = make();
    const std::unique_ptr<RowWriter> streamed = make();
    std::string bytes = streamed->head(table.columns);
    bytes += streamed->rows(block(0));
    bytes += streamed->rows(commands::Table{table.columns, {}});
    bytes += streamed->rows(block(1));
    bytes += streamed->tail();
    EXPECT_EQ(bytes, commands::write_table(*whole, table));
  }
  EXPECT_EQ(
      commands::write_table(*commands::json_body_writer(), table),
      "{\"rows\": [" + commands::json_row(table, 0) + ", " + commands::json_row(table, 1) + "]}\n");
  EXPECT_EQ(commands::write_table(*commands::json_lines_writer(), table),
            commands::json_row(table, 0) + "\n" + commands::json_row(table, 1) + "\n");
}

// Without rows: the heads and tails alone.
TEST(commands_writers, ATableWithoutRows) {
  const commands::Table empty{sample_table().columns, {}};
  EXPECT_EQ(commands::write_table(*commands::json_body_writer(), empty), "{\"rows\": []}\n");
  EXPECT_EQ(commands::write_table(*commands::json_lines_writer(), empty), "");
  EXPECT_EQ(commands::write_table(*commands::csv_writer(), empty),
            "loss,load,lines,retries,reason\r\n");
  EXPECT_EQ(commands::write_table(*commands::text_writer(), empty),
            "  loss  load    lines  retries  reason\n");
}

TEST(commands_writers, FormatsByName) {
  EXPECT_EQ(commands::format_named("text"), Format::text);
  EXPECT_EQ(commands::format_named("csv"), Format::csv);
  EXPECT_EQ(commands::format_named("json"), Format::json);
  EXPECT_EQ(commands::format_named("table"), Format::table);
  for (const char* other : {"", "JSON", "json ", "xml", "jsonl"}) {
    EXPECT_EQ(commands::format_named(other), std::nullopt) << other;
  }
}

}  // namespace
