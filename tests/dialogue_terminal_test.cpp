// erlang-lines on a pseudo-terminal under a UTF-8 locale: the texts arrive in UTF-8, a typed
// Cyrillic surname reaches the printer in CP866, one Ctrl-D ends one reply, the line that the
// key leaves open is ended once, and Ctrl-C ends the run with 255 on a line of its own. The
// terminal is as a user has it: it echoes what is typed, Enter as CR LF, Ctrl-C as ^C and Ctrl-D
// not at all, and it shows the program's CR LF as CR CR LF.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

std::string as_utf8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// Starts a session and answers up to the remember question of 0.01 and 10.
void calculate(runner::Terminal& t, std::u8string_view surname) {
  ASSERT_TRUE(t.expect(as_utf8(u8"          ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)")));
  ASSERT_TRUE(t.expect(as_utf8(u8"  Ваша фамилия ? (рус. шрифт) ")));
  t.type(as_utf8(surname) + "\r");
  ASSERT_TRUE(t.expect(as_utf8(u8"  ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  ")));
  t.type("0.01\r");
  ASSERT_TRUE(t.expect(as_utf8(u8"  ЗНАЧЕНИЕ НАГРУЗКИ?  ")));
  t.type("10\r");
  ASSERT_TRUE(t.expect(as_utf8(u8"  ЧИСЛО ЛИНИЙ=     18")));
  ASSERT_TRUE(t.expect(as_utf8(u8"  РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) ")));
  t.type("y\r");
  ASSERT_TRUE(t.expect(as_utf8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ")));
}

TEST(dialogue_terminal_test, ASessionInUtf8PrintsInCp866) {
  const std::string printer = runner::temp_file_path();
  {
    runner::Terminal t(ERLANG_LINES, printer);
    calculate(t, u8"Петров");
    t.type("n\r");
    EXPECT_EQ(t.wait(), 0);
    EXPECT_EQ(t.seen().find(str(u8"ПРОГРАММА"_cp866)), std::string::npos) << "CP866 on screen";
  }
  EXPECT_EQ(runner::read_file(printer),
            surname_line(str(u8"Петров"_cp866)) + kHeading + table_row("0.010", "10.000", 18));
  unlink(printer.c_str());
}

// What the screen shows for the program's line end, for the echo of Enter, and for Ctrl-C.
const std::string kProgramCrlf = "\r\r\n";
const std::string kEnterEcho = "\r\n";
const std::string kCtrlC = "^C";
constexpr char kCtrlD = '\x04';

const std::string kSurnamePrompt = as_utf8(u8"  Ваша фамилия ? (рус. шрифт) ");
const std::string kLossPrompt = as_utf8(u8"  ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  ");
const std::string kLoadPrompt = as_utf8(u8"  ЗНАЧЕНИЕ НАГРУЗКИ?  ");
const std::string kRememberPrompt = as_utf8(u8"  РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) ");
const std::string kAgainPrompt = as_utf8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ");
const std::string kSamePrompt = as_utf8(u8"  ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) ");

// A session typed at the terminal: at each prompt shown, the keys typed; then the exit code, the
// screen from the last prompt on, and the printer's bytes.
struct TypedSession {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;
  int exitcode;
  std::string ending;
  std::string printer;
};

// Runs each session, one prompt at a time, so that every key reaches the prompt it is meant for.
void type_sessions(const std::vector<TypedSession>& sessions) {
  for (const TypedSession& s : sessions) {
    const std::string printer = runner::temp_file_path();
    {
      runner::Terminal t(ERLANG_LINES, printer);
      bool shown = true;
      for (const auto& [prompt, keys] : s.steps) {
        if (!(shown = t.expect(prompt))) break;
        t.type(keys);
      }
      EXPECT_TRUE(shown) << s.name;
      EXPECT_EQ(t.wait(), s.exitcode) << s.name;
      const std::string& seen = t.seen();
      const std::string& last = s.steps.back().first;
      const std::size_t at = seen.rfind(last);
      EXPECT_EQ(at == std::string::npos ? seen : seen.substr(at + last.size()), s.ending) << s.name;
    }
    EXPECT_EQ(runner::read_file(printer), s.printer) << s.name;
    unlink(printer.c_str());
  }
}

const std::string kPetrovTable =
    surname_line(str(u8"Петров"_cp866)) + kHeading + table_row("0.010", "10.000", 18);

// A hang-up ends the run, unless the parent left SIGHUP ignored, as nohup does: then the run goes
// on and prints its table. The shell that becomes the program leaves the signal as it found it,
// or ignored.
TEST(dialogue_terminal_test, AHangUpLeftIgnoredByTheParentChangesNothing) {
  for (const bool ignored : {false, true}) {
    const std::string printer = runner::temp_file_path();
    {
      const std::string script = std::string(ignored ? "trap '' HUP; " : "") + "exec \"$0\"";
      runner::Terminal t("/bin/sh", printer, {}, {"-c", script, ERLANG_LINES});
      calculate(t, u8"Петров");
      ::kill(t.pid(), SIGHUP);
      if (ignored) t.type("n\r");
      EXPECT_EQ(t.wait(), ignored ? 0 : -SIGHUP) << ignored;
    }
    EXPECT_EQ(runner::read_file(printer), ignored ? kPetrovTable : "") << ignored;
    unlink(printer.c_str());
  }
}

// Exactly one Ctrl-D at each kind of prompt ends that reply: a number prompt ends the
// calculations, a question is answered no, the surname is empty. A line typed next is the next
// reply, and after typed text the terminal's own second press makes the text the reply.
TEST(dialogue_terminal_test, OneCtrlDEndsOneReply) {
  const std::string d(1, kCtrlD);
  type_sessions({
      {"at the surname, then at the loss",
       {{kSurnamePrompt, d}, {kLossPrompt, d}},
       0,
       kProgramCrlf,
       ""},
      {"at the load, with a result remembered",
       {{kSurnamePrompt, as_utf8(u8"Петров\r")},
        {kLossPrompt, "0.01\r"},
        {kLoadPrompt, "10\r"},
        {kRememberPrompt, "y\r"},
        {kAgainPrompt, "y\r"},
        {kSamePrompt, "y\r"},
        {kLoadPrompt, d}},
       0,
       kProgramCrlf,
       kPetrovTable},
      {"at a question; the line typed next is the next reply",
       {{kSurnamePrompt, "Petrov\r"},
        {kLossPrompt, "0.01\r"},
        {kLoadPrompt, "10\r"},
        {kRememberPrompt, d},
        {kAgainPrompt, "y\r"},
        {kSamePrompt, d},
        {kLossPrompt, d}},
       0,
       kProgramCrlf,
       ""},
      {"after typed text the second press",
       {{kSurnamePrompt, as_utf8(u8"Петров") + d + d},
        {kLossPrompt, "0.01\r"},
        {kLoadPrompt, "10\r"},
        {kRememberPrompt, "y\r"},
        {kAgainPrompt, d}},
       0,
       kProgramCrlf,
       kPetrovTable},
  });
}

// The line that Ctrl-D leaves open is ended once, as the echo of Enter would have ended it, and
// Ctrl-C's ^C gets its line end before the exit; a reply ended by Enter gets no second one.
TEST(dialogue_terminal_test, TheLineAfterCtrlDAndCtrlCIsEndedOnce) {
  const std::string d(1, kCtrlD);
  type_sessions({
      {"Ctrl-D at the surname: the two empty lines follow as after Enter",
       {{kSurnamePrompt, d}, {kLossPrompt, "\x03"}},
       255,
       kCtrlC + kProgramCrlf,
       ""},
      {"Ctrl-D at a question, then the next prompt",
       {{kSurnamePrompt, "Petrov\r"},
        {kLossPrompt, "0.01\r"},
        {kLoadPrompt, "10\r"},
        {kRememberPrompt, d},
        {kAgainPrompt, "\x03"}},
       255,
       kCtrlC + kProgramCrlf,
       ""},
  });
  // Between the prompts: what the screen shows in each of those sessions.
  const std::string printer = runner::temp_file_path();
  runner::Terminal t(ERLANG_LINES, printer);
  ASSERT_TRUE(t.expect(kSurnamePrompt));
  t.type(d);
  ASSERT_TRUE(t.expect(kLossPrompt));
  t.type("0.01\r");
  ASSERT_TRUE(t.expect(kLoadPrompt));
  t.type("10\r");
  ASSERT_TRUE(t.expect(kRememberPrompt));
  t.type(d);
  ASSERT_TRUE(t.expect(kAgainPrompt));
  t.type("n\r");
  EXPECT_EQ(t.wait(), 0);
  const std::string& seen = t.seen();
  EXPECT_NE(seen.find(kSurnamePrompt + kProgramCrlf + kProgramCrlf + kProgramCrlf + kLossPrompt),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find(kLossPrompt + "0.01" + kEnterEcho + kLoadPrompt), std::string::npos) << seen;
  EXPECT_NE(seen.find(kRememberPrompt + kProgramCrlf + kAgainPrompt), std::string::npos) << seen;
  EXPECT_EQ(seen.substr(seen.size() - (kAgainPrompt + "n" + kEnterEcho).size()),
            kAgainPrompt + "n" + kEnterEcho);
  unlink(printer.c_str());
}

// The locale is taken by its name when it is not installed: a name whose codeset is UTF-8 (or
// utf8, in any case) means a UTF-8 terminal. The first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty names it.
TEST(dialogue_terminal_test, AMissingLocaleIsKnownByItsName) {
  const std::string kTitleUtf8 = as_utf8(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)");
  const std::string kTitleCp866 = str(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866);
  using Names = std::vector<std::optional<std::string>>;  // LC_ALL, LC_CTYPE, LANG
  const struct {
    Names names;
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
    const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    runner::EnvironmentChanges changes;
    std::string shown;
    for (int i = 0; i < 3; ++i) {
      changes.emplace_back(kVariables[i], c.names[i]);
      shown += std::string(kVariables[i]) + "=" + c.names[i].value_or("(unset)") + " ";
    }
    const std::string printer = runner::temp_file_path();
    runner::Terminal t(ERLANG_LINES, printer, changes);
    EXPECT_TRUE(t.expect(c.utf8 ? kTitleUtf8 : kTitleCp866)) << shown;
    t.type("\x03");
    EXPECT_EQ(t.wait(), 255) << shown;
    unlink(printer.c_str());
  }
}

TEST(dialogue_terminal_test, CtrlCAtAPromptEndsWith255AndPrintsNothing) {
  const std::string printer = runner::temp_file_path();
  {
    runner::Terminal t(ERLANG_LINES, printer);
    calculate(t, u8"Петров");
    t.type("\x03");
    EXPECT_EQ(t.wait(), 255);
    EXPECT_EQ(t.seen().find("Runtime error"), std::string::npos);
  }
  EXPECT_EQ(runner::read_file(printer), "");
  unlink(printer.c_str());
}

}  // namespace
