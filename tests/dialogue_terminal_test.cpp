// erlang-lines on a pseudo-terminal under a UTF-8 locale: the texts arrive in UTF-8, a typed
// Cyrillic surname reaches the printer in CP866, one Ctrl-D ends one reply, the line that the
// key leaves open is ended once, and Ctrl-C ends the run with 255 on a line of its own. The
// terminal is as a user has it: it echoes what is typed, Enter as CR LF, Ctrl-C as ^C and Ctrl-D
// not at all, and it shows the program's CR LF as CR CR LF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

std::string UTF8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// Starts a session and answers up to the remember question of 0.01 and 10.
void CALCULATE(runner::TERMINAL& t, std::u8string_view surname) {
  ASSERT_TRUE(t.EXPECT(UTF8(u8"          ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)")));
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  Ваша фамилия ? (рус. шрифт) ")));
  t.TYPE(UTF8(surname) + "\r");
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  ")));
  t.TYPE("0.01\r");
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  ЗНАЧЕНИЕ НАГРУЗКИ?  ")));
  t.TYPE("10\r");
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  ЧИСЛО ЛИНИЙ=     18")));
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) ")));
  t.TYPE("y\r");
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ")));
}

TEST(dialogue_terminal_test, a_session_in_utf8_prints_in_cp866) {
  const std::string printer = runner::TEMPFILE();
  {
    runner::TERMINAL t(ERLANG_LINES, printer);
    CALCULATE(t, u8"Петров");
    t.TYPE("n\r");
    EXPECT_EQ(t.WAIT(), 0);
    EXPECT_EQ(t.SEEN().find(STR(u8"ПРОГРАММА"_cp866)), std::string::npos) << "CP866 on screen";
  }
  EXPECT_EQ(runner::READFILE(printer),
            SURNAMELINE(STR(u8"Петров"_cp866)) + HEADING + ROW("0.010", "10.000", 18));
  unlink(printer.c_str());
}

// What the screen shows for the program's line end, for the echo of Enter, and for Ctrl-C.
const std::string PROGRAMCRLF = "\r\r\n";
const std::string ENTERECHO = "\r\n";
const std::string CTRLC = "^C";
constexpr char CTRLD = '\x04';

const std::string SURNAMEPROMPT = UTF8(u8"  Ваша фамилия ? (рус. шрифт) ");
const std::string LOSSPROMPT = UTF8(u8"  ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  ");
const std::string LOADPROMPT = UTF8(u8"  ЗНАЧЕНИЕ НАГРУЗКИ?  ");
const std::string REMEMBERPROMPT = UTF8(u8"  РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) ");
const std::string AGAINPROMPT = UTF8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ");
const std::string SAMEPROMPT = UTF8(u8"  ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) ");

// A session typed at the terminal: at each prompt shown, the keys typed; then the exit code, the
// screen from the last prompt on, and the printer's bytes.
struct TYPEDSESSION {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;
  int exitcode;
  std::string ending;
  std::string printer;
};

// Runs each session, one prompt at a time, so that every key reaches the prompt it is meant for.
void TYPESESSIONS(const std::vector<TYPEDSESSION>& sessions) {
  for (const TYPEDSESSION& s : sessions) {
    const std::string printer = runner::TEMPFILE();
    {
      runner::TERMINAL t(ERLANG_LINES, printer);
      bool shown = true;
      for (const auto& [prompt, keys] : s.steps) {
        if (!(shown = t.EXPECT(prompt))) break;
        t.TYPE(keys);
      }
      EXPECT_TRUE(shown) << s.name;
      EXPECT_EQ(t.WAIT(), s.exitcode) << s.name;
      const std::string& seen = t.SEEN();
      const std::string& last = s.steps.back().first;
      const std::size_t at = seen.rfind(last);
      EXPECT_EQ(at == std::string::npos ? seen : seen.substr(at + last.size()), s.ending) << s.name;
    }
    EXPECT_EQ(runner::READFILE(printer), s.printer) << s.name;
    unlink(printer.c_str());
  }
}

const std::string PETROVTABLE =
    SURNAMELINE(STR(u8"Петров"_cp866)) + HEADING + ROW("0.010", "10.000", 18);

// Exactly one Ctrl-D at each kind of prompt ends that reply: a number prompt ends the
// calculations, a question is answered no, the surname is empty. A line typed next is the next
// reply, and after typed text the terminal's own second press makes the text the reply.
TEST(dialogue_terminal_test, one_ctrl_d_ends_one_reply) {
  const std::string d(1, CTRLD);
  TYPESESSIONS({
      {"at the surname, then at the loss",
       {{SURNAMEPROMPT, d}, {LOSSPROMPT, d}},
       0,
       PROGRAMCRLF,
       ""},
      {"at the load, with a result remembered",
       {{SURNAMEPROMPT, UTF8(u8"Петров\r")},
        {LOSSPROMPT, "0.01\r"},
        {LOADPROMPT, "10\r"},
        {REMEMBERPROMPT, "y\r"},
        {AGAINPROMPT, "y\r"},
        {SAMEPROMPT, "y\r"},
        {LOADPROMPT, d}},
       0,
       PROGRAMCRLF,
       PETROVTABLE},
      {"at a question; the line typed next is the next reply",
       {{SURNAMEPROMPT, "Petrov\r"},
        {LOSSPROMPT, "0.01\r"},
        {LOADPROMPT, "10\r"},
        {REMEMBERPROMPT, d},
        {AGAINPROMPT, "y\r"},
        {SAMEPROMPT, d},
        {LOSSPROMPT, d}},
       0,
       PROGRAMCRLF,
       ""},
      {"after typed text the second press",
       {{SURNAMEPROMPT, UTF8(u8"Петров") + d + d},
        {LOSSPROMPT, "0.01\r"},
        {LOADPROMPT, "10\r"},
        {REMEMBERPROMPT, "y\r"},
        {AGAINPROMPT, d}},
       0,
       PROGRAMCRLF,
       PETROVTABLE},
  });
}

// The line that Ctrl-D leaves open is ended once, as the echo of Enter would have ended it, and
// Ctrl-C's ^C gets its line end before the exit; a reply ended by Enter gets no second one.
TEST(dialogue_terminal_test, the_line_after_ctrl_d_and_ctrl_c_is_ended_once) {
  const std::string d(1, CTRLD);
  TYPESESSIONS({
      {"Ctrl-D at the surname: the two empty lines follow as after Enter",
       {{SURNAMEPROMPT, d}, {LOSSPROMPT, "\x03"}},
       255,
       CTRLC + PROGRAMCRLF,
       ""},
      {"Ctrl-D at a question, then the next prompt",
       {{SURNAMEPROMPT, "Petrov\r"},
        {LOSSPROMPT, "0.01\r"},
        {LOADPROMPT, "10\r"},
        {REMEMBERPROMPT, d},
        {AGAINPROMPT, "\x03"}},
       255,
       CTRLC + PROGRAMCRLF,
       ""},
  });
  // Between the prompts: what the screen shows in each of those sessions.
  const std::string printer = runner::TEMPFILE();
  runner::TERMINAL t(ERLANG_LINES, printer);
  ASSERT_TRUE(t.EXPECT(SURNAMEPROMPT));
  t.TYPE(d);
  ASSERT_TRUE(t.EXPECT(LOSSPROMPT));
  t.TYPE("0.01\r");
  ASSERT_TRUE(t.EXPECT(LOADPROMPT));
  t.TYPE("10\r");
  ASSERT_TRUE(t.EXPECT(REMEMBERPROMPT));
  t.TYPE(d);
  ASSERT_TRUE(t.EXPECT(AGAINPROMPT));
  t.TYPE("n\r");
  EXPECT_EQ(t.WAIT(), 0);
  const std::string& seen = t.SEEN();
  EXPECT_NE(seen.find(SURNAMEPROMPT + PROGRAMCRLF + PROGRAMCRLF + PROGRAMCRLF + LOSSPROMPT),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find(LOSSPROMPT + "0.01" + ENTERECHO + LOADPROMPT), std::string::npos) << seen;
  EXPECT_NE(seen.find(REMEMBERPROMPT + PROGRAMCRLF + AGAINPROMPT), std::string::npos) << seen;
  EXPECT_EQ(seen.substr(seen.size() - (AGAINPROMPT + "n" + ENTERECHO).size()),
            AGAINPROMPT + "n" + ENTERECHO);
  unlink(printer.c_str());
}

// The locale is taken by its name when it is not installed: a name whose codeset is UTF-8 (or
// utf8, in any case) means a UTF-8 terminal. The first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty names it.
TEST(dialogue_terminal_test, a_missing_locale_is_known_by_its_name) {
  const std::string TITLEUTF8 = UTF8(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)");
  const std::string TITLECP866 = STR(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866);
  using NAMES = std::vector<std::optional<std::string>>;  // LC_ALL, LC_CTYPE, LANG
  const struct {
    NAMES names;
    bool utf8;
  } cases[] = {
      {{std::nullopt, std::nullopt, "ru_RU.UTF-8"}, true},
      {{"", "zz_ZZ.utf8@latin", "C"}, true},
      {{std::nullopt, "", "zz_ZZ.Utf-8"}, true},
      {{"zz_ZZ.KOI8-R", std::nullopt, "ru_RU.UTF-8"}, false},
      {{std::nullopt, std::nullopt, "zz_ZZ"}, false},
      {{std::nullopt, std::nullopt, "zz_ZZ.UTF-16"}, false},
  };
  for (const auto& c : cases) {
    const char* const VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    runner::EnvironmentChanges changes;
    std::string shown;
    for (int i = 0; i < 3; ++i) {
      changes.emplace_back(VARIABLES[i], c.names[i]);
      shown += std::string(VARIABLES[i]) + "=" + c.names[i].value_or("(unset)") + " ";
    }
    const std::string printer = runner::TEMPFILE();
    runner::TERMINAL t(ERLANG_LINES, printer, changes);
    EXPECT_TRUE(t.EXPECT(c.utf8 ? TITLEUTF8 : TITLECP866)) << shown;
    t.TYPE("\x03");
    EXPECT_EQ(t.WAIT(), 255) << shown;
    unlink(printer.c_str());
  }
}

TEST(dialogue_terminal_test, ctrl_c_at_a_prompt_ends_with_255_and_prints_nothing) {
  const std::string printer = runner::TEMPFILE();
  {
    runner::TERMINAL t(ERLANG_LINES, printer);
    CALCULATE(t, u8"Петров");
    t.TYPE("\x03");
    EXPECT_EQ(t.WAIT(), 255);
    EXPECT_EQ(t.SEEN().find("Runtime error"), std::string::npos);
  }
  EXPECT_EQ(runner::READFILE(printer), "");
  unlink(printer.c_str());
}

}  // namespace
