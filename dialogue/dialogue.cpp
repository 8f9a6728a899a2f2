// The user dialogue as a state machine: each state does its work and names the next one.
// Replies outside the calculation's domain, the end of input and a failing printer are met
// with a line of their own and a way on, so that the dialogue never loops or falls silent.
#include "dialogue/dialogue.h"

#include <optional>
#include <string_view>

#include "charset/cp866.h"
#include "dialogue/termination.h"
#include "erlang/erlang.h"
#include "platform/platform.h"
#include "results/results.h"

SHORTSTRING FIO{};
REAL P{};
REAL A{};
std::int16_t V = 0;
std::uint8_t K = 0;

namespace {

constexpr std::uint8_t FIOCAPACITY = 20;
constexpr std::uint16_t NOTANUMBERCODE = 106;

bool FOUND = false;  // whether the last search found a count within 32767

struct BANNERLINE {
  std::int16_t indent;  // 0: an empty line
  std::string_view text;
};

constexpr auto TITLE = u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866;
constexpr auto FORMULA = u8"ПО ПЕРВОЙ ФОРМУЛЕ ЭРЛАНГА"_cp866;
constexpr auto AUTHOR = u8"РАЗРАБОТКА ТРУЛЕНИКОВСКОЙ"_cp866;
constexpr auto FORCEDEXIT = u8"Для принудительного выхода из программы"_cp866;
constexpr auto PRESSKEYS = u8"        можно нажать клавиши"_cp866;
constexpr auto BREAKKEYS = u8"           Ctrl и Pause"_cp866;
constexpr auto FONTSWITCH = u8"Смена шрифта РУС/ЛАТ осуществляется клавишей"_cp866;
constexpr auto RIGHTCTRL = u8"правый Ctrl"_cp866;

// Banner lines 1 to 5, before the result list is emptied, and lines 6 to 14 after it.
constexpr BANNERLINE BANNERHEAD[] = {{10, TITLE}, {15, FORMULA}, {0, {}}, {40, AUTHOR}, {0, {}}};
constexpr BANNERLINE BANNERTAIL[] = {{40, FORCEDEXIT}, {40, PRESSKEYS}, {0, {}},
                                     {40, BREAKKEYS},  {0, {}},         {0, {}},
                                     {5, FONTSWITCH},  {20, RIGHTCTRL}, {0, {}}};

constexpr auto SURNAMEPROMPT = u8"Ваша фамилия ? (рус. шрифт) "_cp866;
constexpr auto LOSSPROMPT = u8"ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  "_cp866;
constexpr auto LOADPROMPT = u8"ЗНАЧЕНИЕ НАГРУЗКИ?  "_cp866;
constexpr auto LINESTEXT = u8"ЧИСЛО ЛИНИЙ="_cp866;
constexpr auto REMEMBERQUESTION = u8"РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) "_cp866;
constexpr auto AGAINQUESTION = u8"БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) "_cp866;
constexpr auto SAMELOSSQUESTION = u8"ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) "_cp866;

constexpr auto NOTANUMBER = u8"НЕВЕРНОЕ ЧИСЛО. ДРОБНУЮ ЧАСТЬ ОТДЕЛЯЙТЕ ТОЧКОЙ"_cp866;
constexpr auto LOSSNOTPOSITIVE = u8"ПОТЕРИ ДОЛЖНЫ БЫТЬ БОЛЬШЕ НУЛЯ"_cp866;
constexpr auto LOADNEGATIVE = u8"НАГРУЗКА НЕ МОЖЕТ БЫТЬ ОТРИЦАТЕЛЬНОЙ"_cp866;
constexpr auto TOOMANYLINES = u8"ЧИСЛО ЛИНИЙ БОЛЬШЕ 32767"_cp866;
constexpr auto LISTFULL = u8"ЗАПОМНЕНО 100 РЕЗУЛЬТАТОВ, БОЛЬШЕ НЕЛЬЗЯ"_cp866;
constexpr auto PRINTERWILLFAIL = u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА БУДЕТ ВЫВЕДЕНА НА ЭКРАН"_cp866;
constexpr auto PRINTERFAILED = u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА ВЫВЕДЕНА НА ЭКРАН"_cp866;

// Writes one banner line; an indent is a space in a field of that width.
void WRITEBANNERLINE(const BANNERLINE& line) {
  if (line.indent > 0) {
    WRITECHAR(OUTPUT, ' ', line.indent);
    WRITESTRING(OUTPUT, line.text, 0);
  }
  ENDLINE(OUTPUT);
}

// Writes 2 spaces and the text, leaving the line open for the reply.
void WRITEPROMPT(std::string_view text) {
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, text, 0);
  ENDWRITE(OUTPUT);
}

// Writes a line of its own: 2 spaces, the text, the line end.
void SHOWLINE(std::string_view text) {
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, text, 0);
  ENDLINE(OUTPUT);
}

// Asks a yes/no question; yes only when the reply's first character is Y or y.
bool ASKYES(std::string_view question) {
  WRITEPROMPT(question);
  K = READCHAR(INPUT);
  SKIPLINE(INPUT);
  return K == 'Y' || K == 'y';
}

enum class REPLY { NUMBER, NOTANUMBER, ENDED };

// Asks for a number. A reply that is not a number is dropped with its line and its code
// cleared; the end of input or a failing console ends the calculations.
REPLY ASKNUMBER(std::string_view prompt, REAL& value) {
  WRITEPROMPT(prompt);
  bool endofinput = false;
  value = READREAL(INPUT, endofinput);
  const bool notanumber = INOUTRES == NOTANUMBERCODE;
  if (notanumber) INOUTRES = 0;
  SKIPLINE(INPUT);
  if (INOUTRES != 0 || endofinput) return REPLY::ENDED;
  return notanumber ? REPLY::NOTANUMBER : REPLY::NUMBER;
}

// Asks for a number until the reply is one, saying so after each reply that is not; empty at
// the end of input or on a failing console.
std::optional<REAL> READNUMBER(std::string_view prompt) {
  for (;;) {
    REAL value{};
    switch (ASKNUMBER(prompt, value)) {
      case REPLY::ENDED:
        return std::nullopt;
      case REPLY::NOTANUMBER:
        SHOWLINE(NOTANUMBER);
        break;
      case REPLY::NUMBER:
        return value;
    }
  }
}

// Banner lines 1 to 14, the list emptied between lines 5 and 6, and the printer warning.
STATE BANNER() {
  for (const BANNERLINE& line : BANNERHEAD) WRITEBANNERLINE(line);
  CLEARRESULTS();
  for (const BANNERLINE& line : BANNERTAIL) WRITEBANNERLINE(line);
  if (!PRINTEROPEN) SHOWLINE(PRINTERWILLFAIL);
  return STATE::ASKSURNAME;
}

// Reads the surname, at most 20 characters, then leaves two empty lines.
STATE ASKSURNAME() {
  WRITEPROMPT(SURNAMEPROMPT);
  READSTRING(INPUT, FIO, FIOCAPACITY);
  SKIPLINE(INPUT);
  ENDLINE(OUTPUT);
  ENDLINE(OUTPUT);
  return STATE::ASKLOSS;
}

// Reads the loss; it must be above 0, else the loss is asked for again.
STATE ASKLOSS() {
  const std::optional<REAL> reply = READNUMBER(LOSSPROMPT);
  if (!reply) return STATE::SUMMARY;
  const REAL loss = *reply;
  if (REALCMP(loss, REAL{}) <= 0) {
    SHOWLINE(LOSSNOTPOSITIVE);
    return STATE::ASKLOSS;
  }
  P = loss;
  return STATE::ASKLOAD;
}

// Reads the load; it must not be negative, else the load is asked for again.
STATE ASKLOAD() {
  const std::optional<REAL> reply = READNUMBER(LOADPROMPT);
  if (!reply) return STATE::SUMMARY;
  const REAL load = *reply;
  if (REALCMP(load, REAL{}) < 0) {
    SHOWLINE(LOADNEGATIVE);
    return STATE::ASKLOAD;
  }
  A = load;
  return STATE::SEARCH;
}

// Finds the number of lines for P and A.
STATE SEARCH() {
  const ERLANGRESULT result = ERLANGLINES(P, A);
  FOUND = result.found;
  V = result.V;
  return STATE::SHOWLINES;
}

// Shows the count and offers to remember it; a count beyond 32767 is only reported.
STATE SHOWLINES() {
  if (!FOUND) {
    SHOWLINE(TOOMANYLINES);
    return STATE::ASKAGAIN;
  }
  WRITECHAR(OUTPUT, ' ', 2);
  WRITESTRING(OUTPUT, LINESTEXT, 0);
  WRITEINTEGER(OUTPUT, V, 7);
  ENDLINE(OUTPUT);
  if (ASKYES(REMEMBERQUESTION)) {
    if (N >= MAXRESULTS) {
      SHOWLINE(LISTFULL);
    } else {
      STORERESULT(P, A, V);
    }
  }
  return STATE::ASKAGAIN;
}

STATE ASKAGAIN() {
  return ASKYES(AGAINQUESTION) ? STATE::ASKSAMELOSS : STATE::SUMMARY;
}

STATE ASKSAMELOSS() {
  return ASKYES(SAMELOSSQUESTION) ? STATE::ASKLOAD : STATE::ASKLOSS;
}

// Prints the table, when anything was remembered. A code left by a failing console is cleared
// first, so that the results still reach the printer; a printer that was not opened or that
// failed during the printout sends the table to the console instead.
STATE SUMMARY() {
  if (N == 0) return STATE::FINISH;
  INOUTRES = 0;
  bool printed = false;
  if (PRINTEROPEN) {
    PRINTSUMMARY(LST, FIO.view());
    const std::uint16_t finished = platform::FINISHPRINTER();
    printed = INOUTRES == 0 && finished == 0;
    INOUTRES = 0;
  }
  if (!printed) {
    SHOWLINE(PRINTERFAILED);
    PRINTSUMMARY(OUTPUT, FIO.view());
  }
  return STATE::FINISH;
}

// Runs one state and names the next; FINISH ends the process.
STATE STEP(STATE state) {
  switch (state) {
    case STATE::BANNER:
      return BANNER();
    case STATE::ASKSURNAME:
      return ASKSURNAME();
    case STATE::ASKLOSS:
      return ASKLOSS();
    case STATE::ASKLOAD:
      return ASKLOAD();
    case STATE::SEARCH:
      return SEARCH();
    case STATE::SHOWLINES:
      return SHOWLINES();
    case STATE::ASKAGAIN:
      return ASKAGAIN();
    case STATE::ASKSAMELOSS:
      return ASKSAMELOSS();
    case STATE::SUMMARY:
      return SUMMARY();
    case STATE::FINISH:
      break;
  }
  HALT(0);
}

}  // namespace

void DIALOGUE() {
  STATE state = STATE::BANNER;
  for (;;) state = STEP(state);
}
