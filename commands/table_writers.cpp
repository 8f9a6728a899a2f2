// A capacity table written out: as rows for the writers of every format (csv, JSON Lines, the
// API's body), and as the text form that engineers print, in column groups and pages.
#include <algorithm>

#include "commands/table.h"
#include "commands/writers.h"

namespace commands {

namespace {

constexpr std::string_view kGap = "  ";
constexpr char kFormFeed = '\f';
// Title, blank line and the column heads stand on every page above its rows.
constexpr std::size_t kHeadLines = 3;

// Each reason of the table once, in the order the rows meet it, and its mark: "*", "**", ...
struct Marks {
  std::vector<std::string> reasons;

  explicit Marks(const CapacityTable& table) {
    for (const TableRow& row : table.rows) {
      for (const std::string& reason : row.reasons) {
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
          reasons.push_back(reason);
      }
    }
  }
  std::string of(const std::string& reason) const {
    const auto at = std::find(reasons.begin(), reasons.end(), reason);
    return std::string(static_cast<std::size_t>(at - reasons.begin()) + 1, '*');
  }
};

// The text of a cell: its answer, or its reason's mark.
std::string cell_text(const TableRow& row, std::size_t j, const Marks& marks) {
  return row.cells[j] ? *row.cells[j] : marks.of(row.reasons[j]);
}

void right_aligned(std::string& line, std::string_view text, std::size_t width) {
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

struct Layout {
  std::size_t side_width = 0;
  std::vector<std::size_t> widths;                          // each loss column's
  std::vector<std::pair<std::size_t, std::size_t>> groups;  // [first, end) of the columns
};

Layout layout_of(const CapacityTable& table, const Marks& marks, std::size_t width) {
  Layout layout;
  layout.side_width = table.side.size();
  for (const TableRow& row : table.rows)
    layout.side_width = std::max(layout.side_width, row.head.size());
  for (std::size_t j = 0; j < table.losses.size(); ++j) {
    std::size_t w = table.losses[j].size();
    for (const TableRow& row : table.rows) w = std::max(w, cell_text(row, j, marks).size());
    layout.widths.push_back(w);
  }
  // As many columns to a group as the width takes beside the side column, one at least.
  for (std::size_t j = 0; j < layout.widths.size();) {
    std::size_t used = layout.side_width + kGap.size() + layout.widths[j];
    std::size_t end = j + 1;
    while (end < layout.widths.size() && used + kGap.size() + layout.widths[end] <= width) {
      used += kGap.size() + layout.widths[end++];
    }
    layout.groups.emplace_back(j, end);
    j = end;
  }
  return layout;
}

std::string head_line(const CapacityTable& table, const Layout& layout,
                      std::pair<std::size_t, std::size_t> group) {
  std::string line;
  right_aligned(line, table.side, layout.side_width);
  for (std::size_t j = group.first; j < group.second; ++j) {
    line += kGap;
    right_aligned(line, table.losses[j], layout.widths[j]);
  }
  return line + '\n';
}

std::string row_line(const TableRow& row, const Layout& layout, const Marks& marks,
                     std::pair<std::size_t, std::size_t> group) {
  std::string line;
  right_aligned(line, row.head, layout.side_width);
  for (std::size_t j = group.first; j < group.second; ++j) {
    line += kGap;
    right_aligned(line, cell_text(row, j, marks), layout.widths[j]);
  }
  return line + '\n';
}

}  // namespace

Table table_rows(const CapacityTable& table) {
  Table rows;
  rows.columns.push_back({table.side, table.side_kind, 0});
  for (const std::string& loss : table.losses) rows.columns.push_back({loss, table.cell_kind, 0});
  rows.columns.push_back({"reasons", CellKind::text, 0});
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    std::vector<Cell> cells{table.rows[i].head};
    cells.insert(cells.end(), table.rows[i].cells.begin(), table.rows[i].cells.end());
    std::string reasons = table.row_reasons(i);
    cells.push_back(reasons.empty() ? Cell{} : Cell{std::move(reasons)});
    rows.rows.push_back(std::move(cells));
  }
  return rows;
}

std::string table_text(const CapacityTable& table, const TextLayout& form) {
  const Marks marks(table);
  const Layout layout = layout_of(table, marks, form.width);
  const std::string title = table.title + "\n\n";
  const std::size_t per_page =
      form.page_length > kHeadLines ? form.page_length - kHeadLines : table.rows.size();
  std::string out;
  std::size_t used = 0;  // lines on the page so far
  for (const auto& group : layout.groups) {
    const std::string head = head_line(table, layout, group);
    for (std::size_t from = 0; from < std::max<std::size_t>(table.rows.size(), 1);
         from += per_page) {
      if (form.page_length > 0 && !out.empty()) {
        out += kFormFeed;
      } else if (!out.empty()) {
        out += '\n';
      }
      if (out.empty() || form.page_length > 0) out += title;
      out += head;
      const std::size_t to = std::min(table.rows.size(), from + per_page);
      for (std::size_t i = from; i < to; ++i) out += row_line(table.rows[i], layout, marks, group);
      used = kHeadLines + (to - from);
      if (table.rows.empty()) break;
    }
  }
  if (marks.reasons.empty()) return out;
  // The marks explained under the table, on a page of their own when the last has no room.
  const std::size_t notes = marks.reasons.size() + 1;
  if (form.page_length > 0 && used + notes > form.page_length) {
    out += kFormFeed;
  } else {
    out += '\n';
  }
  for (const std::string& reason : marks.reasons) out += marks.of(reason) + " " + reason + '\n';
  return out;
}

std::string table_json_body(const CapacityTable& table) {
  const Table rows = table_rows(table);
  std::string losses;
  for (const std::string& loss : table.losses) {
    if (!losses.empty()) losses += ", ";
    losses += json_string(loss);
  }
  std::string out = "{\"side\": " + json_string(table.side) + ", \"losses\": [" + losses +
                    "], \"title\": " + json_string(table.title) + ", \"rows\": [";
  for (std::size_t row = 0; row < rows.rows.size(); ++row) {
    if (row > 0) out += ", ";
    out += json_row(rows, row);
  }
  return out + "]}\n";
}

}  // namespace commands
