// erlang-lines on a pseudo-terminal under a UTF-8 locale: the texts arrive in UTF-8, a typed
// Cyrillic surname reaches the printer in CP866, and Ctrl-C ends the run with 255.
#include <gtest/gtest.h>

#include <string>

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
