// The user dialogue as a state machine: each state does its work and names the next one.
// Replies outside the calculation's domain, the end of input and a failing printer are met
// with a line of their own and a way on, so that the dialogue never loops or falls silent.
#include "dialogue/dialogue.h"

#include <optional>
#include <string_view>
#include <variant>

#include "charset/cp866.h"
#include "dialogue/termination.h"
#include "erlang/erlang.h"
#include "platform/codes.h"
#include "results/results.h"
#include "textio/textio.h"

namespace dialogue {

using namespace numbers;

using namespace textio;  // the streams' vocabulary

using erlang::ERLANGLINES;
using erlang::ErlangResult;

using results::clear_results;
using results::kMaxResults;
using results::N;
using results::PRINTSUMMARY;
using results::STORERESULT;

textio::ShortString FIO{};
REAL P{};
REAL A{};
std::int16_t V = 0;
std::uint8_t K = 0;

namespace {

constexpr std::uint8_t kFioCapacity = 20;

bool found = false;  // whether the last search found a count within 32767

struct BannerLine {
  std::int16_t indent;  // 0: an empty line
  std::string_view text;
};

constexpr auto kTitle = u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866;
constexpr auto kFormula = u8"ПО ПЕРВОЙ ФОРМУЛЕ ЭРЛАНГА"_cp866;
constexpr auto kAuthor = u8"РАЗРАБОТКА ТРУЛЕНИКОВСКОЙ"_cp866;
constexpr auto kForcedExit = u8"Для принудительного выхода из программы"_cp866;
constexpr auto kPressKeys = u8"        можно нажать клавиши"_cp866;
constexpr auto kBreakKeys = u8"           Ctrl и Pause"_cp866;
constexpr auto kFontSwitch = u8"Смена шрифта РУС/ЛАТ осуществляется клавишей"_cp866;
constexpr auto kRightCtrl = u8"правый Ctrl"_cp866;

// Banner lines 1 to 5, before the result list is emptied, and lines 6 to 14 after it.
constexpr BannerLine kBannerHead[] = {
    {10, kTitle}, {15, kFormula}, {0, {}}, {40, kAuthor}, {0, {}}};
constexpr BannerLine kBannerTail[] = {{40, kForcedExit}, {40, kPressKeys}, {0, {}},
                                      {40, kBreakKeys},  {0, {}},          {0, {}},
                                      {5, kFontSwitch},  {20, kRightCtrl}, {0, {}}};

constexpr auto kSurnamePrompt = u8"Ваша фамилия ? (рус. шрифт) "_cp866;
constexpr auto kLossPrompt = u8"ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  "_cp866;
constexpr auto kLoadPrompt = u8"ЗНАЧЕНИЕ НАГРУЗКИ?  "_cp866;
constexpr auto kLinesText = u8"ЧИСЛО ЛИНИЙ="_cp866;
constexpr auto kRememberQuestion = u8"РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) "_cp866;
constexpr auto kAgainQuestion = u8"БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) "_cp866;
constexpr auto kSameLossQuestion = u8"ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) "_cp866;

constexpr auto kNotANumber = u8"НЕВЕРНОЕ ЧИСЛО. ДРОБНУЮ ЧАСТЬ ОТДЕЛЯЙТЕ ТОЧКОЙ"_cp866;
constexpr auto kLossNotPositive = u8"ПОТЕРИ ДОЛЖНЫ БЫТЬ БОЛЬШЕ НУЛЯ"_cp866;
constexpr auto kLoadNegative = u8"НАГРУЗКА НЕ МОЖЕТ БЫТЬ ОТРИЦАТЕЛЬНОЙ"_cp866;
constexpr auto kTooManyLines = u8"ЧИСЛО ЛИНИЙ БОЛЬШЕ 32767"_cp866;
constexpr auto kListFull = u8"ЗАПОМНЕНО 100 РЕЗУЛЬТАТОВ, БОЛЬШЕ НЕЛЬЗЯ"_cp866;
constexpr auto kPrinterWillFail = u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА БУДЕТ ВЫВЕДЕНА НА ЭКРАН"_cp866;
constexpr auto kPrinterFailed = u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА ВЫВЕДЕНА НА ЭКРАН"_cp866;

// Writes one banner line; an indent is a space in a field of that width.
void write_banner_line(const BannerLine& line) {
  if (line.indent > 0) {
    WRITECHAR(OUTPUT, ' ', line.indent);
    WRITESTRING(OUTPUT, line.text, 0);
  }
  ENDLINE(OUTPUT);
}

// Writes 2 spaces and the text, leaving the line open for the reply.
void write_prompt(std::string_view text) {
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, text, 0);
  ENDWRITE(OUTPUT);
}

// Writes a line of its own: 2 spaces, the text, the line end.
void show_line(std::string_view text) {
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, text, 0);
  ENDLINE(OUTPUT);
}

// Asks a yes/no question; yes only when the reply's first character is Y or y.
bool ask_yes(std::string_view question) {
  write_prompt(question);
  K = READCHAR(INPUT);
  SKIPLINE(INPUT);
  return K == 'Y' || K == 'y';
}

// A reply that gives no number: one that is not a number, or the end of the calculations.
enum class NoNumber { not_a_number, ended };

// Asks for a number. A reply that is not a number is dropped with its line and its code
// cleared; the end of input or a failing console ends the calculations.
std::variant<REAL, NoNumber> ask_number(std::string_view prompt) {
  write_prompt(prompt);
  bool endofinput = false;
  const REAL value = READREAL(INPUT, endofinput);
  const bool notanumber = INOUTRES == platform::kInvalidNumber;
  if (notanumber) set_inoutres(0);
  SKIPLINE(INPUT);
  if (INOUTRES != 0 || endofinput) return NoNumber::ended;
  if (notanumber) return NoNumber::not_a_number;
  return value;
}

// Asks for a number until the reply is one, saying so after each reply that is not; empty at
// the end of input or on a failing console.
std::optional<REAL> read_number(std::string_view prompt) {
  for (;;) {
    const std::variant<REAL, NoNumber> reply = ask_number(prompt);
    if (const REAL* value = std::get_if<REAL>(&reply)) return *value;
    if (std::get<NoNumber>(reply) == NoNumber::ended) return std::nullopt;
    show_line(kNotANumber);
  }
}

// Banner lines 1 to 14, the list emptied between lines 5 and 6, and the printer warning.
State BANNER() {
  for (const BannerLine& line : kBannerHead) write_banner_line(line);
  clear_results();
  for (const BannerLine& line : kBannerTail) write_banner_line(line);
  if (!printer_open) show_line(kPrinterWillFail);
  return State::ASKSURNAME;
}

// Reads the surname, at most 20 characters, then leaves two empty lines.
State ASKSURNAME() {
  write_prompt(kSurnamePrompt);
  READSTRING(INPUT, FIO, kFioCapacity);
  SKIPLINE(INPUT);
  ENDLINE(OUTPUT);
  ENDLINE(OUTPUT);
  return State::ASKLOSS;
}

// Reads the loss; it must be above 0, else the loss is asked for again.
State ASKLOSS() {
  const std::optional<REAL> reply = read_number(kLossPrompt);
  if (!reply) return State::SUMMARY;
  const REAL loss = *reply;
  if (REALCMP(loss, REAL{}) <= 0) {
    show_line(kLossNotPositive);
    return State::ASKLOSS;
  }
  P = loss;
  return State::ASKLOAD;
}

// Reads the load; it must not be negative, else the load is asked for again.
State ASKLOAD() {
  const std::optional<REAL> reply = read_number(kLoadPrompt);
  if (!reply) return State::SUMMARY;
  const REAL load = *reply;
  if (REALCMP(load, REAL{}) < 0) {
    show_line(kLoadNegative);
    return State::ASKLOAD;
  }
  A = load;
  return State::SEARCH;
}

// Finds the number of lines for P and A.
State SEARCH() {
  const ErlangResult result = ERLANGLINES(P, A);
  found = result.found;
  V = result.V;
  return State::SHOWLINES;
}

// Shows the count and offers to remember it; a count beyond 32767 is only reported.
State SHOWLINES() {
  if (!found) {
    show_line(kTooManyLines);
    return State::ASKAGAIN;
  }
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, kLinesText, 0);
  WRITEINTEGER(OUTPUT, V, 7);
  ENDLINE(OUTPUT);
  if (ask_yes(kRememberQuestion)) {
    if (N >= kMaxResults) {
      show_line(kListFull);
    } else {
      STORERESULT(P, A, V);
    }
  }
  return State::ASKAGAIN;
}

State ASKAGAIN() {
  return ask_yes(kAgainQuestion) ? State::ASKSAMELOSS : State::SUMMARY;
}

State ASKSAMELOSS() {
  return ask_yes(kSameLossQuestion) ? State::ASKLOAD : State::ASKLOSS;
}

// Prints the table, when anything was remembered. A code left by a failing console is cleared
// first, so that the results still reach the printer; a printer that was not opened or that
// failed during the printout sends the table to the console instead.
State SUMMARY() {
  if (N == 0) return State::FINISH;
  set_inoutres(0);
  bool printed = false;
  if (printer_open) {
    PRINTSUMMARY(LST, FIO.view());
    const std::uint16_t finished = finish_printout();
    printed = INOUTRES == 0 && finished == 0;
    set_inoutres(0);
  }
  if (!printed) {
    show_line(kPrinterFailed);
    PRINTSUMMARY(OUTPUT, FIO.view());
  }
  return State::FINISH;
}

// Runs one state and names the next; FINISH ends the process.
State step(State state) {
  switch (state) {
    case State::BANNER:
      return BANNER();
    case State::ASKSURNAME:
      return ASKSURNAME();
    case State::ASKLOSS:
      return ASKLOSS();
    case State::ASKLOAD:
      return ASKLOAD();
    case State::SEARCH:
      return SEARCH();
    case State::SHOWLINES:
      return SHOWLINES();
    case State::ASKAGAIN:
      return ASKAGAIN();
    case State::ASKSAMELOSS:
      return ASKSAMELOSS();
    case State::SUMMARY:
      return SUMMARY();
    case State::FINISH:
      break;
  }
  HALT(0);
}

}  // namespace

void run() {
  State state = State::BANNER;
  for (;;) state = step(state);
}

}  // namespace dialogue
