// The bytes the end-to-end tests expect from erlang-lines, written out independently of the
// program's own tables: the console texts, the mend lines and the printed table.
#pragma once

#include <string>
#include <string_view>

#include "charset/cp866.h"

namespace expected {

// Comes first because the strings below are built from it during their own initialisation.
inline const std::string kCrlf = "\r\n";

// n must not be negative: the cast would turn it into an enormous length.
inline std::string sp(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// A CP866 text as a string.
template <typename t>
std::string str(const t& text) {
  // Copies the bytes, so the string does not depend on how long the text object lives.
  return std::string(text.view());
}

// v right-aligned in a field of width.
inline std::string field(std::string_view v, std::size_t width) {
  // The comparison guards the unsigned subtraction, which would wrap for a value wider than its
  // field. Such a value comes back whole, not cut: "10.000" in a width of 5 stays "10.000".
  return std::string(width > v.size() ? width - v.size() : 0, ' ') + std::string(v);
}

// Each Cyrillic letter is one byte in CP866, so the counts given to sp() are screen columns as
// well as bytes.
inline const std::string BANNER =
    sp(10) + str(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866) + kCrlf +  //
    sp(15) + str(u8"ПО ПЕРВОЙ ФОРМУЛЕ ЭРЛАНГА"_cp866) + kCrlf +                //
    kCrlf +                                                                    //
    sp(40) + str(u8"РАЗРАБОТКА ТРУЛЕНИКОВСКОЙ"_cp866) + kCrlf +                //
    kCrlf +                                                                    //
    sp(40) + str(u8"Для принудительного выхода из программы"_cp866) + kCrlf +  //
    sp(48) + str(u8"можно нажать клавиши"_cp866) + kCrlf +                     //
    kCrlf +                                                                    //
    sp(51) + "Ctrl " + str(u8"и"_cp866) + " Pause" + kCrlf +                   //
    kCrlf +                                                                    //
    kCrlf +                                                                    //
    sp(5) + str(u8"Смена шрифта РУС/ЛАТ осуществляется клавишей"_cp866) + kCrlf + sp(20) +
    str(u8"правый Ctrl"_cp866) + kCrlf +  //
    kCrlf;

// Kept apart from the two line ends that kStart adds, so that a run which stops at this prompt can
// be expected as BANNER + kSurname alone.
inline const std::string kSurname = "  " + str(u8"Ваша фамилия ? (рус. шрифт) "_cp866);
// Everything up to the first loss prompt, whatever the surname.
inline const std::string kStart = BANNER + kSurname + kCrlf + kCrlf;
// The prompts from here to kSame carry no line end, so whatever the program writes next is joined
// straight on. The two trailing spaces belong to the expected bytes.
inline const std::string kLoss = "  " + str(u8"ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  "_cp866);
inline const std::string kLoad = "  " + str(u8"ЗНАЧЕНИЕ НАГРУЗКИ?  "_cp866);
inline const std::string kRemember =
    "  " + str(u8"РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) "_cp866);
inline const std::string kAgain = "  " + str(u8"БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) "_cp866);
inline const std::string kSame = "  " + str(u8"ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) "_cp866);

// The result line for a count.
inline std::string count_line(int v) {
  // The count is right-aligned in seven places: 18 gets five spaces before it, 32767 gets two.
  return "  " + str(u8"ЧИСЛО ЛИНИЙ="_cp866) + field(std::to_string(v), 7) + kCrlf;
}

// A mend line of its own.
inline std::string says(std::string_view text) {
  return "  " + std::string(text) + kCrlf;
}

inline const std::string kNotANumber =
    says(u8"НЕВЕРНОЕ ЧИСЛО. ДРОБНУЮ ЧАСТЬ ОТДЕЛЯЙТЕ ТОЧКОЙ"_cp866);
inline const std::string kLossNotPositive = says(u8"ПОТЕРИ ДОЛЖНЫ БЫТЬ БОЛЬШЕ НУЛЯ"_cp866);
inline const std::string kLoadNegative = says(u8"НАГРУЗКА НЕ МОЖЕТ БЫТЬ ОТРИЦАТЕЛЬНОЙ"_cp866);
// 32767 itself is still a valid count; this line stands in place of the result line from 32768 on.
inline const std::string kTooManyLines = says(u8"ЧИСЛО ЛИНИЙ БОЛЬШЕ 32767"_cp866);
inline const std::string kListFull = says(u8"ЗАПОМНЕНО 100 РЕЗУЛЬТАТОВ, БОЛЬШЕ НЕЛЬЗЯ"_cp866);
// Announced between the banner and the surname prompt when the printer cannot be opened, so it
// speaks of the table in the future tense.
inline const std::string kPrinterWillFail =
    says(u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА БУДЕТ ВЫВЕДЕНА НА ЭКРАН"_cp866);
// Written directly before the table, once there is a table to move to the console. A run with
// nothing remembered does not show it.
inline const std::string kPrinterFailed =
    says(u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА ВЫВЕДЕНА НА ЭКРАН"_cp866);

// The printed table: surname line, heading, rows.
inline std::string surname_line(std::string_view fio) {
  return sp(40) + std::string(fio) + kCrlf;
}
// The columns are 6, 8 and 11 characters wide, while table_row() uses fields of 5, 8 and 6, so the
// load and the count start one column to the left of their headings.
inline const std::string kHeading = sp(12) + str(u8"ПОТЕРИ"_cp866) + sp(10) +
                                    str(u8"НАГРУЗКА"_cp866) + sp(7) + str(u8"ЧИСЛО ЛИНИЙ"_cp866) +
                                    kCrlf;
inline std::string table_row(std::string_view loss, std::string_view load, int v) {
  // For "0.010", "10.000" and 18 the load gets two spaces of padding and the count four, on top of
  // the fixed gaps. A wide value lengthens the row instead of losing digits.
  return sp(12) + field(loss, 5) + sp(10) + field(load, 8) + sp(7) + field(std::to_string(v), 6) +
         kCrlf;
}

}  // namespace expected
