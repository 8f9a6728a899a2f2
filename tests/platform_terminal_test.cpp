// The console at a terminal: one line per request, and UTF-8 transcoding only under a UTF-8
// locale.
#include "charset/cp866.h"
#include "stream_fixture.h"

namespace {

using platform::Handle;

class platform_terminal : public StreamTest {
 protected:
  // Makes the terminal handle 0 under the locale.
  void use_terminal(const char* locale) {
    locale_.emplace("LC_ALL", locale);
    ::dup2(terminal.slave, 0);
    platform::reset_console();
  }
  std::string request(std::uint16_t count) {
    std::uint8_t buffer[512];
    std::uint16_t got = 0;
    EXPECT_EQ(platform::read_handle(0, buffer, count, got), 0);
    return {reinterpret_cast<const char*>(buffer), got};
  }
  // Writes bytes to the terminal through a handle of its own and returns what the screen got.
  std::string show(std::string_view bytes, std::size_t expected) {
    Handle handle = 0;
    EXPECT_EQ(platform::create_file(terminal.slavepath.c_str(), handle), 0);
    std::uint16_t written = 0;
    EXPECT_EQ(platform::write_handle(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint16_t>(bytes.size()), written),
              0);
    EXPECT_EQ(written, bytes.size());
    platform::close_handle(handle);
    return terminal.screen(expected);
  }

  Pty terminal;
  std::optional<Environment> locale_;
};

TEST_F(platform_terminal, DeliversOneLinePerRequest) {
  use_terminal("C");
  terminal.type("first\nsecond\n");
  EXPECT_EQ(request(128), "first\r\n");
  EXPECT_EQ(request(128), "second\r\n");
  terminal.type("\x04");  // the terminal's end-of-input key at the start of a line
  EXPECT_EQ(request(128), "");
}

TEST_F(platform_terminal, TheEnterKeyEndsALineWithCrLf) {
  use_terminal("C");
  terminal.type("12.5\r");  // the terminal itself turns the key's CR into LF
  EXPECT_EQ(request(128), "12.5\r\n");
}

TEST_F(platform_terminal, Utf8TerminalInputArrivesAsCp866) {
  use_terminal("C.UTF-8");
  const struct {
    std::string typed;
    std::string expected;
  } cases[] = {
      {"Иванов\n", std::string(u8"Иванов\r\n"_cp866.view())},
      {"Ёё №\n", std::string(u8"Ёё №\r\n"_cp866.view())},
      {"€ x\n", "? x\r\n"},         // no CP866 form
      {"\xFF\xD0x\n", "??x\r\n"},   // a stray byte, a sequence broken off
      {"\xE0\x80\xAF\n", "?\r\n"},  // an overlong form
      {"\xED\xA0\x80\n", "?\r\n"},  // a surrogate
  };
  for (const auto& c : cases) {
    terminal.type(c.typed);
    EXPECT_EQ(request(128), c.expected) << c.typed;
  }
}

TEST_F(platform_terminal, ASequenceSplitBetweenRequestsIsKept) {
  use_terminal("C.UTF-8");
  terminal.type("aЖ\n");
  EXPECT_EQ(request(2), "a");  // the first byte of Ж waits for the rest
  EXPECT_EQ(request(128), std::string(u8"Ж\r\n"_cp866.view()));
}

TEST_F(platform_terminal, Utf8TerminalOutputShowsCp866AsUtf8) {
  use_terminal("C.UTF-8");
  static constexpr auto text866 = u8"ЧИСЛО ЛИНИЙ= ░▒▓│\r\n"_cp866;
  const std::string_view text = text866.view();
  EXPECT_EQ(show(text, 34), "ЧИСЛО ЛИНИЙ= ░▒▓│\r\n");
  const std::string wide(300, '\xB0');  // longer than the pieces it is encoded in
  std::string shades;
  for (int i = 0; i < 300; ++i) shades += "░";
  EXPECT_EQ(show(wide, shades.size()), shades);
}

TEST_F(platform_terminal, OtherLocalesPassBytesUnchanged) {
  use_terminal("C");
  terminal.type("Иван\n");
  EXPECT_EQ(request(128), "Иван\r\n");
  static constexpr auto text866 = u8"ИТОГ"_cp866;
  const std::string_view text = text866.view();
  EXPECT_EQ(show(text, text.size()), text);
}

TEST_F(platform_terminal, PipesPassBytesUnchangedUnderAUtf8Locale) {
  Environment locale("LC_ALL", "C.UTF-8");
  Pipe keys;
  keys.put("Иван\n");
  keys.close_write();
  ::dup2(keys.in, 0);
  platform::reset_console();
  EXPECT_EQ(request(128), "Иван\r\n");
}

}  // namespace
