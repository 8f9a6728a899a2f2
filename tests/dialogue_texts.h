// The bytes the end-to-end tests expect from erlang-lines, written out independently of the
// program's own tables: the console texts, the mend lines and the printed table.
#pragma once

#include <string>
#include <string_view>

#include "charset/cp866.h"

namespace expected {

inline const std::string CRLF = "\r\n";

inline std::string SP(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// A CP866 text as a string.
template <typename T>
std::string STR(const T& text) {
  return std::string(text.view());
}

// v right-aligned in a field of width.
inline std::string FIELD(std::string_view v, std::size_t width) {
  return std::string(width > v.size() ? width - v.size() : 0, ' ') + std::string(v);
}

inline const std::string BANNER =
    SP(10) + STR(u8"ПРОГРАММА РАСЧЕТА ЧИСЛА ЛИНИЙ(ПРИБОРОВ)"_cp866) + CRLF +  //
    SP(15) + STR(u8"ПО ПЕРВОЙ ФОРМУЛЕ ЭРЛАНГА"_cp866) + CRLF +                //
    CRLF +                                                                    //
    SP(40) + STR(u8"РАЗРАБОТКА ТРУЛЕНИКОВСКОЙ"_cp866) + CRLF +                //
    CRLF +                                                                    //
    SP(40) + STR(u8"Для принудительного выхода из программы"_cp866) + CRLF +  //
    SP(48) + STR(u8"можно нажать клавиши"_cp866) + CRLF +                     //
    CRLF +                                                                    //
    SP(51) + "Ctrl " + STR(u8"и"_cp866) + " Pause" + CRLF +                   //
    CRLF +                                                                    //
    CRLF +                                                                    //
    SP(5) + STR(u8"Смена шрифта РУС/ЛАТ осуществляется клавишей"_cp866) + CRLF + SP(20) +
    STR(u8"правый Ctrl"_cp866) + CRLF +  //
    CRLF;

inline const std::string SURNAME = "  " + STR(u8"Ваша фамилия ? (рус. шрифт) "_cp866);
// Everything up to the first loss prompt, whatever the surname.
inline const std::string START = BANNER + SURNAME + CRLF + CRLF;
inline const std::string LOSS = "  " + STR(u8"ВВЕДИТЕ ЗНАЧЕНИЕ ПОТЕРЬ ДЛЯ РАСЧЕТОВ  "_cp866);
inline const std::string LOAD = "  " + STR(u8"ЗНАЧЕНИЕ НАГРУЗКИ?  "_cp866);
inline const std::string REMEMBER =
    "  " + STR(u8"РЕЗУЛЬТАТЫ ЗАПОМНИТЬ ДЛЯ ПЕЧАТИ? (Y/N) (лат) "_cp866);
inline const std::string AGAIN = "  " + STR(u8"БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) "_cp866);
inline const std::string SAME = "  " + STR(u8"ПРИ ТЕХ ЖЕ ПОТЕРЯХ? (Y/N) (лат) "_cp866);

// The result line for a count.
inline std::string LINES(int v) {
  return "  " + STR(u8"ЧИСЛО ЛИНИЙ="_cp866) + FIELD(std::to_string(v), 7) + CRLF;
}

// A mend line of its own.
inline std::string SAYS(std::string_view text) {
  return "  " + std::string(text) + CRLF;
}

inline const std::string NOTANUMBER =
    SAYS(u8"НЕВЕРНОЕ ЧИСЛО. ДРОБНУЮ ЧАСТЬ ОТДЕЛЯЙТЕ ТОЧКОЙ"_cp866);
inline const std::string LOSSNOTPOSITIVE = SAYS(u8"ПОТЕРИ ДОЛЖНЫ БЫТЬ БОЛЬШЕ НУЛЯ"_cp866);
inline const std::string LOADNEGATIVE = SAYS(u8"НАГРУЗКА НЕ МОЖЕТ БЫТЬ ОТРИЦАТЕЛЬНОЙ"_cp866);
inline const std::string TOOMANYLINES = SAYS(u8"ЧИСЛО ЛИНИЙ БОЛЬШЕ 32767"_cp866);
inline const std::string LISTFULL = SAYS(u8"ЗАПОМНЕНО 100 РЕЗУЛЬТАТОВ, БОЛЬШЕ НЕЛЬЗЯ"_cp866);
inline const std::string PRINTERWILLFAIL =
    SAYS(u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА БУДЕТ ВЫВЕДЕНА НА ЭКРАН"_cp866);
inline const std::string PRINTERFAILED =
    SAYS(u8"ПРИНТЕР НЕ ГОТОВ: ТАБЛИЦА ВЫВЕДЕНА НА ЭКРАН"_cp866);

// The printed table: surname line, heading, rows.
inline std::string SURNAMELINE(std::string_view fio) {
  return SP(40) + std::string(fio) + CRLF;
}
inline const std::string HEADING = SP(12) + STR(u8"ПОТЕРИ"_cp866) + SP(10) +
                                   STR(u8"НАГРУЗКА"_cp866) + SP(7) + STR(u8"ЧИСЛО ЛИНИЙ"_cp866) +
                                   CRLF;
inline std::string ROW(std::string_view loss, std::string_view load, int v) {
  return SP(12) + FIELD(loss, 5) + SP(10) + FIELD(load, 8) + SP(7) + FIELD(std::to_string(v), 6) +
         CRLF;
}

}  // namespace expected
