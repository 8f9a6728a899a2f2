// The rows whose questions are searches of plain Erlang B, each in its own run of passes, are
// asked together: the runs of a chunk's rows go side by side through the lanes.
#include "commands/side_by_side.h"

#include "erlang/lanes.h"

namespace commands {

using namespace numbers;

namespace {

// The offered loads of the chunk's open rows, searched together.
std::vector<Asked> offered_side_by_side(const PlanData& plan, const std::vector<RowStart>& rows,
                                        Budget* budget) {
  std::vector<OfferedRow> offered;
  std::vector<std::size_t> of_row;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].open) continue;
    offered.push_back(
        {&rows[i].first, &rows[i].second, extras_at(plan, rows[i].place.first).traffic});
    of_row.push_back(i);
  }
  std::vector<OfferedAnswer> answers(offered.size());
  answer_offered_rows(offered, answers, budget);
  std::vector<Asked> asked(rows.size());
  for (std::size_t j = 0; j < answers.size(); ++j) asked[of_row[j]] = std::move(answers[j]);
  return asked;
}

}  // namespace

// The answers of the chunk's plain Erlang B rows to the lines or the load question, searched side
// by side (erlang/lanes.h): those that the model's own question gives, one search at a time; and
// the offered loads of its rows, as answer_offered_row gives them.
std::vector<Asked> asked_side_by_side(const PlanData& plan, const std::vector<RowStart>& rows,
                                      Budget* budget) {
  if (plan.question == Question::offered) return offered_side_by_side(plan, rows, budget);
  std::vector<Asked> asked(rows.size());
  if (plan.question == Question::loss) return asked;
  std::vector<erlang::LinesJob> lines_jobs;
  std::vector<erlang::LoadJob> load_jobs;
  std::vector<std::size_t> of_job;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowStart& start = rows[i];
    if (!start.open || plan.groups[start.place.group].model.model != &plain_model()) continue;
    if (plan.question == Question::load) {
      load_jobs.push_back({start.second.real, start.first.count, {}});
    } else if (const std::optional<REAL> load = erlangs_of_row(
                   Question::lines, start.second.real, extras_at(plan, start.place.first))) {
      lines_jobs.push_back({start.first.real, *load, erlang::kMostLines});
    } else {
      continue;
    }
    of_job.push_back(i);
  }
  if (plan.question == Question::load) {
    std::vector<erlang::LoadAnswer> answers(load_jobs.size());
    erlang::find_load_each(load_jobs, answers, budget);
    for (std::size_t j = 0; j < answers.size(); ++j) {
      asked[of_job[j]] = plain_load_row(std::move(answers[j]), load_jobs[j].lines);
    }
    return asked;
  }
  std::vector<erlang::LinesAnswer> answers(lines_jobs.size());
  erlang::find_lines_each(lines_jobs, answers, budget);
  for (std::size_t j = 0; j < answers.size(); ++j) asked[of_job[j]] = plain_lines_row(answers[j]);
  return asked;
}

}  // namespace commands
