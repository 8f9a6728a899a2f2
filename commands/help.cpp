// The help of the subcommands: what each computes, its values and options, and examples a
// traffic engineer runs.
#include "commands/command_line.h"
#include "commands/model.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

// The most lines as the texts write it: "1000000", and in groups, "1,000,000".
std::string most_lines() {
  // INTTOTEXT returns a temporary, so the characters behind view() are copied into a string within
  // the same expression, while that temporary still lives. Keeping the view itself past the
  // semicolon would leave it dangling.
  return std::string(INTTOTEXT(kMostLines).view());
}
// The same limit for running prose, where columns_text sets it in a sentence; the plain form goes
// where the text describes a value to type. Both read kMostLines, so a new limit reaches the help
// without an edit to any text.
std::string most_lines_grouped() {
  return std::string(grouped_digits(kMostLines, ',').view());
}

// Shared by the help of the subcommands and of the table. It is a function and not a constant
// because the limit is put in at run time. It ends in one newline and adds no blank line after
// itself; the callers append that.
std::string values_text() {
  // Adjacent literals are joined before any + is applied, so each + here has a std::string on one
  // side. In the text's own example 1:2:0.1 both ends count, which makes 11 values.
  return "Values:\n"
         "  Numbers take a decimal point, never a comma: 0.01, 10, .5, 2.5E3.\n"
         "  A loss is above 0 and below 1; it may be a percentage: 1% is 0.01.\n"
         "  A load is 0 or more, in Erlangs. LINES is a whole number from 1 to " +
         most_lines() +
         ".\n"
         "  Any value may be a range FROM:TO:STEP of plain decimals (a loss's may end\n"
         "  in %): 1:2:0.1 gives 1, 1.1, ..., 2, each exactly as if typed.\n"
         "  A value may start with '-'; '--' ends the options.\n";
}

// The option lines shared by lines, loss, load and offered, set right after the option lines that
// end each one's own help text, so they stand under its "Options:" heading. They must end in a
// newline and hold no blank line, since lines_help's list goes on with kTableOptions after them.
// The descriptions start after 19 characters, two fewer than in the models' list.
constexpr std::string_view kOptions =
    "  --input FILE     one row per line, two values separated by blanks, '#' starts\n"
    "                   a comment; or a table whose first line names its columns\n"
    "                   (comma, semicolon or tab; quotes; other columns kept);\n"
    "                   FILE '-' is the standard input\n"
    "  --format FORMAT  text (aligned columns, the default), csv (RFC 4180, CRLF),\n"
    "                   json (JSON Lines: one object per row)\n"
    "  -j, --jobs N     threads, 1 to 1024 (default: the CPUs the program may use)\n"
    "  -h, --help       show this text\n";

// For lines, loss and load; offered has other columns and takes kOfferedColumns instead. A change
// to the columns of the rows has to be made here by hand, as the names are plain text.
std::string columns_text() {
  return "Every format has the columns loss, load, lines, blocking and reason, with a\n"
         "model's columns before reason. A row without an answer (more than " +
         most_lines_grouped() +
         "\n"
         "lines, an overflow of the arithmetic) says why in reason.\n";
}

// Where the models' help texts start, after their options' names.
constexpr std::size_t kModelHelpColumn = 21;

// Each option of the models under its name, from the models' table, after the heading.
std::string models_text(
    std::string_view heading =
        "Models (plain Erlang B unless one is given; each adds its columns before reason):\n") {
  std::string text(heading);
  // Plain Erlang B comes first in the table and has no options, so it adds no line here. The
  // others appear in the table's order, and a new model is listed without a change to this
  // function.
  for (const ModelDescriptor* model : model_table()) {
    for (const ModelOption& option : model->options) {
      std::string line = "  " + std::string(option.flag);
      if (option.form == OptionForm::value) line.append(" ").append(option.value_name);
      // The two blanks part the name from its help and count towards the column. A value option
      // with the flag --recall and the name R gives 2 + 8 + 1 + 1 + 2 = 14 characters, padded by 7
      // to 21; the switch --per-idle-source gives 2 + 17 + 2 = 21, which just fits and needs no
      // padding.
      line.append(2, ' ');
      // A name too long for its column stands on a line of its own, as --busy-hour-share does.
      if (line.size() > kModelHelpColumn) {
        // The two blanks just added are cut off again, so the name's line has no trailing blanks.
        // Clearing the line makes the loop below indent the first line of help by the full 21
        // characters, like the ones after it.
        text.append(line.substr(0, line.size() - 2)).append("\n");
        line.clear();
      }
      std::string_view help = option.help;
      // One pass for each line of help. The name, when it fits, is still waiting in line and is
      // written together with the first of them, so an option's help must not be empty.
      while (!help.empty()) {
        // The first pass pads after the name, later passes pad an empty line. The test keeps the
        // subtraction from wrapping below zero, as both sides are unsigned.
        if (line.size() < kModelHelpColumn) line.append(kModelHelpColumn - line.size(), ' ');
        // The length of the next line with its newline. Without a newline left, find gives npos,
        // the minimum falls to size() - 1 and the whole rest is taken. size() - 1 cannot wrap
        // because help is not empty here, and end is at least 1, so the loop comes to an end.
        const std::size_t end = std::min(help.find('\n'), help.size() - 1) + 1;
        text.append(line).append(help.substr(0, end));
        help.remove_prefix(end);
        // The name belongs to the first line alone; emptied, line becomes the bare indent of the
        // next one.
        line.clear();
      }
    }
  }
  return text;
}

// The conversions of the loads and the carried traffic: options of the whole run.
constexpr std::string_view kTrafficText =
    "Traffic (loads in Erlangs unless one conversion is given, for the whole run):\n"
    "  --holding TIME   each load is a number of busy-hour calls, each held TIME on\n"
    "                   average (180, 180s, 3m, 0.05h; a plain number is seconds):\n"
    "                   A = calls * TIME / 3600 s\n"
    "  --busy-hour-share SHARE\n"
    "                   each load is the minutes of traffic in one day, SHARE of them\n"
    "                   in the busy hour (19% or 0.19, above 0 and at most 1):\n"
    "                   A = minutes * SHARE / 60\n"
    "  --unit ccs       loads, carried traffic and the offered load of retries in\n"
    "                   hundred call seconds, 36 to the Erlang (--unit erlangs is the\n"
    "                   default)\n"
    "  --carried        the columns carried, the mean of the busy lines, and\n"
    "                   occupancy, carried Erlangs per line, after a model's columns\n"
    "A conversion adds the column erlangs, the load in Erlangs, after load. load\n"
    "answers in the unit of the question: with --holding the largest whole number of\n"
    "calls, else five significant digits.\n";

// Which model answers which group.
constexpr std::string_view kWhichModel =
    "Which model: plain Erlang B when a blocked call is lost (trunks between\n"
    "exchanges, a busy tone); --recall when blocked callers try again at once;\n"
    "--sources when few subscribers share the lines, so that the busy ones no longer\n"
    "call; --queue when a blocked call waits to be answered (operators, agents, a\n"
    "PBX queue).\n";

// The models' examples continue the list that the subcommand's own examples began, with no heading
// or blank line between them. Each model's text must therefore bring its own alignment and end in
// a newline, as nothing is put between two models.
std::string model_examples() {
  std::string text;
  for (const ModelDescriptor* model : model_table()) text.append(model->examples);
  return text;
}

// The last paragraph of the help of lines, loss, load and offered. table_help words its own, since
// there the status depends on cells and not on rows.
constexpr std::string_view kExitCodes =
    "Exit status: 0 every row answered; 1 some row has no answer (it is still\n"
    "written, with its reason); 2 a usage error or a refused value, named on standard\n"
    "error; 3 the output could not be written.\n";

// The opening of the help of lines. It breaks off inside the list of options, after --loss, so
// that kOptions and kTableOptions can follow under the same heading. It is a function because of
// the limit in its text, while the openings of loss and load are constants.
std::string lines_help() {
  return "Usage: erlang-lines lines [OPTIONS] LOSS LOAD...\n"
         "       erlang-lines lines [OPTIONS] --loss LOSS [--loss LOSS]... LOAD...\n"
         "       erlang-lines lines [OPTIONS] --input FILE\n"
         "\n"
         "For each loss and load, the smallest number of lines whose loss E(V) by Erlang's\n"
         "loss formula is below the loss: the dialogue's count, beyond 32767 lines too, up to\n" +
         most_lines() +
         ". Rows come loss by loss, each with every load, in the order given.\n"
         "\n"
         "Options:\n"
         "  --loss LOSS      a loss; given as often as needed, and then every value after\n"
         "                   the options is a load\n";
}

// Appended for lines alone, straight after kOptions, whose --format entry it extends by a further
// form.
constexpr std::string_view kTableOptions =
    "  --format table   the dialogue's printed table (rows without an answer are left\n"
    "                   out and named on standard error)\n"
    "  --surname NAME   the surname over the table\n"
    "  --print          send the table to the dialogue's printer\n";

// The answers are written out, so a change to the calculation or the conversions must be checked
// against them. 1200 calls of 180 s are 1200 * 180 / 3600 = 60 Erlangs; 50,000 minutes at 19% are
// 50000 * 0.19 / 60 = 158.333. The three losses with loads 1 to 100 give 300 rows.
constexpr std::string_view kLinesExamples =
    "Examples:\n"
    "  erlang-lines lines 0.01 10                 18 lines for 10 Erlangs at 1%\n"
    "  erlang-lines lines --format csv --loss 0.1% --loss 1% --loss 5% 1:100:1\n"
    "                                             the lines for loads 1 to 100 at three\n"
    "                                             losses, for a spreadsheet\n"
    "  erlang-lines lines --input groups.txt      a file of trunk groups, LOSS LOAD a line\n"
    "  erlang-lines lines --input groups.csv      a table: group,site,loss,load a line\n"
    "  erlang-lines lines --format table --surname Ivanov --print 1% 10 20\n"
    "  erlang-lines lines --busy-hour-share 19% 3% 50000\n"
    "                                             168 lines for 50,000 minutes a day with\n"
    "                                             19% in the busy hour (158.333 E)\n"
    "  erlang-lines lines --holding 180 1% 1200   75 lines for 1200 calls of 180 s (60 E)\n";

// Like the opening of lines, it ends within the options, so kOptions must come next.
constexpr std::string_view kLossHelp =
    "Usage: erlang-lines loss [OPTIONS] LINES LOAD...\n"
    "       erlang-lines loss [OPTIONS] --lines LINES [--lines LINES]... LOAD...\n"
    "       erlang-lines loss [OPTIONS] --input FILE\n"
    "\n"
    "For each number of lines and load, the loss E(LINES) by Erlang's loss formula, by\n"
    "the dialogue's recurrence. A range of line counts at one load is one recurrence.\n"
    "\n"
    "Options:\n"
    "  --lines LINES    a number of lines; given as often as needed, and then every\n"
    "                   value after the options is a load\n";

// In the CCS example 700 CCS are 700 / 36 = 19.4444 Erlangs offered. The carried 598.576 CCS are
// 16.6271 Erlangs, and divided by 20 lines they give the occupancy 0.831356, which is thus the
// same in either unit.
constexpr std::string_view kLossExamples =
    "Examples:\n"
    "  erlang-lines loss 18 10                    the loss of 18 lines at 10 Erlangs\n"
    "  erlang-lines loss --format csv --lines 1:40:1 10 20\n"
    "                                             the loss of 1 to 40 lines at two loads\n"
    "  erlang-lines loss --unit ccs --carried 20 700\n"
    "                                             20 lines offered 700 CCS carry 598.576\n"
    "                                             CCS, an occupancy of 0.831356\n"
    "  erlang-lines loss --busy-hour-share 19% 168 50000\n"
    "                                             50,000 minutes a day with 19% in the\n"
    "                                             busy hour (158.333 E) lose 0.0290941 on\n"
    "                                             168 lines\n";

// The rule in numbers, with the first example below: 15 lines at 1% take 8.1080, whose fifth digit
// counts 0.0001, so 8.1081 already needs more than 15 lines.
constexpr std::string_view kLoadHelp =
    "Usage: erlang-lines load [OPTIONS] LINES LOSS...\n"
    "       erlang-lines load [OPTIONS] --lines LINES [--lines LINES]... LOSS...\n"
    "       erlang-lines load [OPTIONS] --input FILE\n"
    "\n"
    "For each number of lines and loss, the largest load A of five significant digits\n"
    "that the lines take: lines for A gives at most LINES, lines for A plus one unit\n"
    "of its fifth digit gives more.\n"
    "\n"
    "Options:\n"
    "  --lines LINES    a number of lines; given as often as needed, and then every\n"
    "                   value after the options is a loss\n";

// With --holding the answer is a whole number of calls: 162 calls of 180 s are 8.1 Erlangs, within
// the 8.1080 that 15 lines take, while 163 would be 8.15. The daily minutes keep five digits:
// 50108 * 0.19 / 60 = 158.675.
constexpr std::string_view kLoadExamples =
    "Examples:\n"
    "  erlang-lines load 15 1%                    15 lines take 8.1080 Erlangs at 1%\n"
    "  erlang-lines load --format json --lines 10:100:10 0.001 0.01\n"
    "  erlang-lines load --holding 180 15 1%      15 lines take 162 calls of 180 s\n"
    "                                             (8.10000 E) at 1%\n"
    "  erlang-lines load --busy-hour-share 19% 168 3%\n"
    "                                             168 lines take 50108 minutes a day with\n"
    "                                             19% in the busy hour (158.675 E) at 3%\n";

// This opening describes --unit ccs itself, because offered_help leaves out kTrafficText, where
// the other subcommands explain it. The bound on CARRIED is strict: the carried traffic approaches
// LINES as the load grows but does not reach it.
constexpr std::string_view kOfferedHelp =
    "Usage: erlang-lines offered [OPTIONS] LINES CARRIED...\n"
    "       erlang-lines offered [OPTIONS] --lines LINES [--lines LINES]... CARRIED...\n"
    "       erlang-lines offered [OPTIONS] --input FILE\n"
    "\n"
    "For each number of lines and carried traffic, the load that was offered to a\n"
    "trunk group of plain Erlang B whose lines carry that traffic: the largest load A\n"
    "of five significant digits whose carried traffic A * (1 - E(LINES, A)) is at most\n"
    "CARRIED, while A plus one unit of its fifth digit carries more. CARRIED is the\n"
    "mean number of busy lines as measured, in Erlangs, from 0 up to below LINES: a\n"
    "group cannot carry more than its lines.\n"
    "\n"
    "Options:\n"
    "  --lines LINES    a number of lines; given as often as needed, and then every\n"
    "                   value after the options is a carried traffic\n"
    "  --unit ccs       carried traffic and offered loads in hundred call seconds, 36\n"
    "                   to the Erlang; the column erlangs, the load in Erlangs,\n"
    "                   follows load\n";

// Takes the place of columns_text for offered, where the carried traffic is a given value and the
// load is the answer. It also names the options that do not go with this question, as their
// paragraphs are left out of its help.
constexpr std::string_view kOfferedColumns =
    "Every format has the columns lines, carried, load (the offered load), blocking\n"
    "(at that load) and reason. The loss models, --holding and --busy-hour-share go\n"
    "with lines, loss, load and table only, --carried with lines, loss and load.\n";

// The first and last examples are one case in two units: 270 CCS are 270 / 36 = 7.5 Erlangs. The
// answers are each cut to five digits in their own unit, so 325.02 CCS is 9.02833 Erlangs and not
// exactly 9.0285. The loss follows as 1 - 7.5 / 9.0285 = 0.169.
constexpr std::string_view kOfferedExamples =
    "Examples:\n"
    "  erlang-lines offered 10 7.5                10 lines carrying 7.5 Erlangs were\n"
    "                                             offered 9.0285 Erlangs, 16.9% blocked\n"
    "  erlang-lines offered --format csv --lines 10:50:10 5 7.5\n"
    "                                             the offered loads of two measured\n"
    "                                             traffics on 10 to 50 lines\n"
    "  erlang-lines offered --unit ccs 10 270     270 CCS carried on 10 lines: 325.02\n"
    "                                             CCS offered\n";

// Puts together the whole help of offered, without the paragraphs on models and traffic
// conversions that subcommand_help gives the other questions. Each part ends in its own newline,
// so each "\n" appended makes one blank line between paragraphs.
std::string offered_help() {
  std::string text(kOfferedHelp);
  text.append(kOptions).append("\n").append(values_text()).append("\n");
  text.append(kOfferedColumns).append("\n").append(kOfferedExamples);
  return text.append("\n").append(kExitCodes);
}

}  // namespace

// Builds the help in a fixed order: the question's opening, the options, the shared paragraphs,
// the question's examples, the models' examples, the exit status. offered leaves at once with a
// text of its own.
std::string subcommand_help(Question question) {
  if (question == Question::offered) return offered_help();
  // What follows the options in every subcommand's help, before its examples.
  // Appended, not "\n" + ...: GCC 12 at -O3 takes that insert for an overlapping copy (-Wrestrict).
  std::string shared = "\n";
  // shared opens with a newline, which ends the list of options with a blank line, and closes with
  // one, which sets off the "Examples:" that follow.
  shared.append(models_text()).append("\n").append(kWhichModel).append("\n");
  shared.append(kTrafficText).append("\n");
  shared.append(values_text()).append("\n");
  shared.append(columns_text()).append("\n");
  std::string text;
  switch (question) {
    case Question::lines:
      // kTableOptions has to go in before shared, whose leading blank line closes the list of
      // options.
      text.append(lines_help()).append(kOptions).append(kTableOptions);
      text.append(shared).append(kLinesExamples);
      break;
    case Question::loss:
      text.append(kLossHelp).append(kOptions).append(shared).append(kLossExamples);
      break;
    case Question::load:
      text.append(kLoadHelp).append(kOptions).append(shared).append(kLoadExamples);
      break;
    // Not reached, as offered has returned at the top.
    case Question::offered:
      break;
  }
  // The models' examples join the list directly; the blank line comes after them, before the exit
  // status.
  return text.append(model_examples()).append("\n").append(kExitCodes);
}

// The capacity table's help.
std::string table_help() {
  // One expression from literals and the shared texts. It writes its own options instead of
  // kOptions, as the table has no --input and its csv and json are laid out differently.
  // models_text gets another heading, since here a model is named in the title. Without --loss
  // there are 14 columns, so the first example, 1 to 100 lines, fills 1400 cells. The list of
  // grades is plain text and must be kept equal to the losses used by default.
  return "Usage: erlang-lines table [OPTIONS] --lines LINES... [--loss LOSS]...\n"
         "       erlang-lines table [OPTIONS] --load LOAD... [--loss LOSS]...\n"
         "\n"
         "A capacity table as engineers file it: the rows down the side, the losses across\n"
         "the top. With --lines each cell is the largest load of five significant digits\n"
         "that the row's lines take at the column's loss, exactly as 'load' gives it; with\n"
         "--load each cell is the number of lines that the row's load needs, exactly as\n"
         "'lines' gives it. Without --loss the columns are the grades of published tables:\n"
         "0.001% 0.005% 0.01% 0.05% 0.1% 0.2% 0.5% 1% 2% 3% 5% 10% 20% 40%.\n"
         "\n"
         "Options:\n"
         "  --lines LINES    a number of lines or a range, a row each; as often as needed\n"
         "  --load LOAD      a load or a range, a row each; as often as needed\n"
         "  --loss LOSS      a loss or a range, a column each; as often as needed\n"
         "  --format FORMAT  text (the default), csv (a head row, then the side column,\n"
         "                   one column per loss headed as given, and reasons; CRLF),\n"
         "                   json (JSON Lines: one object per row)\n"
         "  --width N        the text form's width (default: the terminal's, or 80); the\n"
         "                   columns that do not fit go into further groups below, each\n"
         "                   with the side column again\n"
         "  --page-length N  lines per page: every page repeats the title and the heads,\n"
         "                   and a form feed starts each page after the first\n"
         "  --print          send the text form to the dialogue's printer\n"
         "  -j, --jobs N     threads, 1 to 1024 (default: the CPUs the program may use)\n"
         "  -h, --help       show this text\n"
         "\n"
         "Traffic (loads in Erlangs unless one conversion is given, for rows and cells):\n"
         "  --holding TIME   loads are busy-hour calls, each held TIME on average (180,\n"
         "                   180s, 3m, 0.05h); a cell is the largest whole number of calls\n"
         "  --busy-hour-share SHARE\n"
         "                   loads are the minutes of traffic in one day, SHARE of them in\n"
         "                   the busy hour (19% or 0.19)\n"
         "  --unit ccs       loads in hundred call seconds, 36 to the Erlang\n"
         "\n" +
         models_text(
             "Models (plain Erlang B unless one is given, one value of each option; the\n"
             "title names them):\n") +
         "\n" + values_text() +
         "\n"
         "A cell without an answer shows a mark, *, ** and so on, explained under the\n"
         "table; in csv and json it is empty (null), and the row's reasons say why.\n"
         "\n"
         "Examples:\n"
         "  erlang-lines table --lines 1:100:1         loads of 1 to 100 lines at the grades\n"
         "  erlang-lines table --lines 1:200:1 --width 132 --page-length 66 --print\n"
         "  erlang-lines table --format csv --load 1:50:1 --loss 0.1% --loss 1%\n"
         "  erlang-lines table --busy-hour-share 19% --load 50000 --loss 3%\n"
         "                                             168 lines for 50,000 minutes a day with\n"
         "                                             19% in the busy hour (158.333 E)\n"
         "\n"
         "Exit status: 0 every cell answered; 1 some cell has no answer; 2 a usage error\n"
         "or a refused value, named on standard error; 3 the output could not be written.\n";
}

}  // namespace commands
