// The printed table through a stream whose driver keeps the bytes, so that the bytes are the
// summary writer's own whether they go to the standard output or to the printer.
#include "commands/summary.h"

#include "numbers/numtext.h"
#include "platform/platform.h"
#include "results/results.h"
#include "textio/textio.h"

namespace commands {

using namespace numbers;

namespace {

constexpr std::size_t kSurnameCapacity = 20;

// The bytes a capturing stream has been given.
std::string* captured = nullptr;

std::uint16_t capture_transfer(textio::TEXT& f) {
  captured->append(reinterpret_cast<const char*>(f.buffer), f.position);
  f.position = 0;
  return 0;
}

std::uint16_t capture_close(textio::TEXT&) {
  return 0;
}

std::uint16_t capture_open(textio::TEXT& f) {
  f.transfer = capture_transfer;
  f.flush = nullptr;
  f.close = capture_close;
  return 0;
}

// The bytes that write gives to a stream of its own; the sticky code of the other streams is
// left as it was.
template <typename Write>
std::string capture(Write&& write) {
  std::string bytes;
  captured = &bytes;
  const std::uint16_t before = textio::INOUTRES;
  textio::set_inoutres(0);
  static textio::TEXT stream;
  textio::ASSIGNSTREAM(stream, "");
  stream.open = capture_open;
  textio::OPENOUTPUT(stream);
  write(stream);
  textio::CLOSESTREAM(stream);
  textio::set_inoutres(before);
  captured = nullptr;
  return bytes;
}

REAL read_cell(const Cell& cell) {
  return cell ? TEXTTOREAL(*cell).value : REAL{};
}

std::int32_t count_cell(const Cell& cell) {
  std::int32_t count = 0;
  if (cell) {
    for (const char c : *cell) count = count * 10 + (c - '0');
  }
  return count;
}

// The cells were made from the values the rows were computed with, and read back to them.
void write_summary_rows(textio::TEXT& f, const Table& table) {
  const std::size_t loss = table.column("loss");
  const std::size_t load = table.column("load");
  const std::size_t lines = table.column("lines");
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    if (!table.answered(row)) continue;
    const auto& cells = table.rows[row];
    results::write_summary_row(f, read_cell(cells[loss]), read_cell(cells[load]),
                               count_cell(cells[lines]));
  }
}

class SummaryWriter final : public RowWriter {
 public:
  SummaryWriter(std::string_view surname, textio::TEXT* printer)
      : surname_(surname), printer_(printer) {}

  std::string head(const std::vector<Column>&) override {
    return to_target([&](textio::TEXT& f) { results::write_summary_head(f, surname_); });
  }
  std::string rows(const Table& block) override {
    return to_target([&](textio::TEXT& f) { write_summary_rows(f, block); });
  }
  bool cp866() const override { return true; }

 private:
  template <typename Write>
  std::string to_target(Write&& write) {
    if (printer_ == nullptr) return capture(write);
    write(*printer_);
    return {};
  }

  std::string surname_;
  textio::TEXT* printer_;
};

}  // namespace

std::string summary_surname(std::string_view argument) {
  std::string surname = platform::cp866_of_argument(argument);
  const std::size_t end = surname.find_first_of("\r\n\x1A");
  if (end != std::string::npos) surname.resize(end);
  if (surname.size() > kSurnameCapacity) surname.resize(kSurnameCapacity);
  return surname;
}

std::unique_ptr<RowWriter> summary_writer(std::string_view surname, textio::TEXT* printer) {
  return std::make_unique<SummaryWriter>(surname, printer);
}

}  // namespace commands
