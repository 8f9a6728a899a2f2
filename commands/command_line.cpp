// The subcommands' output: the rows written as they are computed, in the format asked for, and
// the exit code that says whether every row was answered and written.
#include "commands/command_line.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "commands/options.h"
#include "commands/summary.h"
#include "platform/platform.h"
#include "textio/textio.h"

namespace commands {

namespace {

// Each line of the message after the program's name.
void say_error(std::string_view message) {
  std::string line;
  for (std::size_t from = 0; from <= message.size();) {
    const std::size_t end = std::min(message.find('\n', from), message.size());
    line.append("erlang-lines: ").append(message.substr(from, end - from)) += '\n';
    from = end + 1;
  }
  // Messages are short; a longer one is cut to what one direct write takes.
  const std::size_t count = std::min<std::size_t>(line.size(), 0xFFFF);
  platform::direct_error(reinterpret_cast<const std::uint8_t*>(line.data()),
                         static_cast<std::uint16_t>(count));
}

class Output {
 public:
  explicit Output(bool printer) : printer_(printer) {}

  // Writes bytes; false once the output has failed.
  bool write(std::string_view bytes, bool cp866 = false) {
    if (failed_) return false;
    if (bytes.empty()) return true;
    const platform::OutputStatus status = platform::write_output(bytes, cp866);
    if (status.result == platform::OutputResult::broken_pipe) platform::end_by_broken_pipe();
    if (status.result == platform::OutputResult::failed) {
      failed_ = true;
      reason_ = status.reason;
    }
    return !failed_;
  }

  // What a writer gave: its bytes to the standard output; for the printer, which the writer
  // wrote to itself, whether its statements went out.
  bool take(const RowWriter& writer, std::string_view bytes) {
    return printer_ ? printed() : write(bytes, writer.cp866());
  }

  // The printer's statements have all gone out while its code stays 0.
  bool printed() {
    if (textio::INOUTRES != 0) failed_ = true;
    return !failed_;
  }

  // Ends the printout, failed or not, so that a failing lp has ended and said why; then the
  // printer's failure in words.
  void finish_printing() {
    const std::uint16_t finished = textio::finish_printout();
    if (finished != 0 && textio::INOUTRES == 0) textio::set_inoutres(finished);
    if (textio::INOUTRES == 0) return;
    failed_ = true;
    reason_ = platform::printer_failure(textio::INOUTRES);
  }

  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }
  bool printer() const { return printer_; }

 private:
  bool printer_;
  bool failed_ = false;
  std::string reason_;
};

// Names a row left out of the printed table on the standard error.
void say_left_out(const Table& block, std::size_t row) {
  const auto& cells = block.rows[row];
  const auto text = [&](const char* column) {
    const Cell& cell = cells[block.column(column)];
    return cell ? *cell : std::string();
  };
  say_error("loss " + text("loss") + ", load " + text("load") +
            " left out of the table: " + text("reason"));
}

// The writer of the format; the printed table goes to the printer when it is asked for.
std::unique_ptr<RowWriter> writer_of(Format format, const SubcommandOptions& o) {
  switch (format) {
    case Format::text:
      return text_writer();
    case Format::csv:
      return csv_writer();
    case Format::json:
      return json_lines_writer();
    case Format::table:
      break;
  }
  return summary_writer(summary_surname(o.surname.value_or("")), o.print ? &textio::LST : nullptr);
}

int write_rows(const SubcommandOptions& o, const Plan& plan, Format format, unsigned threads) {
  Output out(o.print);
  if (out.printer()) {
    textio::OPENPRINTER();
    if (textio::LST.mode != textio::kFmOutput) {
      say_error("the printer is not ready: " + platform::printer_failure(textio::INOUTRES));
      return kOutputFailed;
    }
  }
  const std::unique_ptr<RowWriter> writer = writer_of(format, o);
  out.take(*writer, writer->head(plan.columns()));
  bool all_answered = true;
  stream_rows(plan, threads, [&](Table&& block) {
    for (std::size_t row = 0; row < block.rows.size(); ++row) {
      if (block.answered(row)) continue;
      all_answered = false;
      if (format == Format::table) say_left_out(block, row);
    }
    return out.take(*writer, writer->rows(block));
  });
  out.take(*writer, writer->tail());
  if (out.printer()) out.finish_printing();
  if (out.failed()) {
    say_error((out.printer() ? "cannot print: " : "cannot write the output: ") + out.reason());
    return kOutputFailed;
  }
  return all_answered ? kAllAnswered : kSomeUnanswered;
}

}  // namespace

int write_answer(std::string_view text) {
  Output out(false);
  if (out.write(text)) return kAllAnswered;
  say_error("cannot write the output: " + out.reason());
  return kOutputFailed;
}

bool is_subcommand(std::string_view name) {
  return name == "lines" || name == "loss" || name == "load" || name == "offered" ||
         name == "table";
}

int run_subcommand(std::span<char* const> args) {
  if (std::string_view(args[0]) == "table") return run_table(args);
  const std::variant<SubcommandOptions, Usage> parsed = parse_options(args);
  if (const auto* usage = std::get_if<Usage>(&parsed)) {
    say_error(usage->message);
    return kUsageError;
  }
  const SubcommandOptions& o = std::get<SubcommandOptions>(parsed);
  if (o.help) return write_answer(subcommand_help(o.question));
  const std::variant<Format, Usage> format = format_of(o);
  if (const auto* usage = std::get_if<Usage>(&format)) {
    say_error(usage->message);
    return kUsageError;
  }
  const std::variant<unsigned, Usage> threads = threads_of(o);
  if (const auto* usage = std::get_if<Usage>(&threads)) {
    say_error(usage->message);
    return kUsageError;
  }
  const std::variant<Plan, Usage> plan = plan_of(o);
  if (const auto* usage = std::get_if<Usage>(&plan)) {
    say_error(usage->message);
    return kUsageError;
  }
  return write_rows(o, std::get<Plan>(plan), std::get<Format>(format), std::get<unsigned>(threads));
}

}  // namespace commands
