// The platform layer: the only code that calls the operating system. It stands in for the
// handle services the streams were written against (open, create, read, write, close, device
// information) and for the events of the process (the break key). Every call returns 0 on
// success or the stream code of the failure; the table that maps the system's errors onto those
// codes, and every assumption about the terminal, the locale and the printer, live in
// platform.cpp's header comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using HANDLE = std::uint16_t;

// Device information word: bit 7 set for a character device; bit 5 is the raw-mode bit.
inline constexpr std::uint16_t DEVICEISCHAR = 0x0080;
inline constexpr std::uint16_t DEVICERAW = 0x0020;

// Opens an existing file for reading.
std::uint16_t OPENREAD(const char* name, HANDLE& handle);
// Creates or empties a file for writing; the reserved name "LPT1" opens the printer.
std::uint16_t CREATE(const char* name, HANDLE& handle);
// One read request of up to count bytes; got 0 means end of input. On the console (handle 0)
// a terminal delivers one line per request, every line end comes as CR LF, and at a UTF-8
// terminal the bytes are turned into CP866.
std::uint16_t READ(HANDLE handle, std::uint8_t* buffer, std::uint16_t count, std::uint16_t& got);
// One write request; written may fall short of count. At a UTF-8 terminal CP866 is turned
// into UTF-8.
std::uint16_t WRITE(HANDLE handle, const std::uint8_t* buffer, std::uint16_t count,
                    std::uint16_t& written);
std::uint16_t CLOSE(HANDLE handle);
std::uint16_t GETDEVICEINFO(HANDLE handle, std::uint16_t& info);
std::uint16_t SETDEVICEINFO(HANDLE handle, std::uint16_t info);

// Ends the print job, if one was started, and waits for it; its failure is a printer fault.
std::uint16_t FINISHPRINTER();

// Writes bytes straight to the standard output, outside every stream (the run-time error report).
void DIRECTOUTPUT(const std::uint8_t* bytes, std::uint16_t count);
// The same to the standard error (messages about the command line).
void DIRECTERROR(const std::uint8_t* bytes, std::uint16_t count);

// The break key (Ctrl-C). INSTALLBREAK records the key from then on; a console read or write
// that the key interrupts, or the next one after it, calls onbreak, which must not return.
void INSTALLBREAK(void (*onbreak)());
// Stops acting on the break key (the termination sequence has begun).
void DISARMBREAK();

// Ends the process with the exit code.
[[noreturn]] void ENDPROCESS(std::uint8_t code);
// A procedure that ENDPROCESS hands the code to instead of ending the process; it must not
// return (it may throw). Only a harness that runs the program in-process installs one.
using ENDPROCESSHOOK = void (*)(std::uint8_t code);
void SETENDPROCESSHOOK(ENDPROCESSHOOK hook);

// --- For the calculations on the command line (output.cpp) ---

// What became of a write to the standard output.
enum class OutputResult { written, broken_pipe, failed };
struct OutputStatus {
  OutputResult result = OutputResult::written;
  std::string reason;  // the system's words for a failure
};
// Writes all the bytes to the standard output. CP866 text becomes UTF-8 at a UTF-8 terminal;
// other bytes go out unchanged.
OutputStatus write_output(std::string_view bytes, bool cp866);

// Ends the process as a filter ends when its reader has gone: by the broken-pipe signal.
[[noreturn]] void end_by_broken_pipe();

// Reads a whole file ("-": the standard input) of at most limit bytes. Returns an empty text,
// or the reason it could not ("No such file or directory", "larger than 67108864 bytes").
std::string read_file(const std::string& name, std::size_t limit, std::string& bytes);

// The CPUs this process may run on, from its affinity mask; at least 1.
unsigned usable_cpus();

// A command-line argument as the console would have delivered it: UTF-8 turned into CP866 ("?"
// for a character CP866 lacks) under a UTF-8 locale, the bytes unchanged under any other.
std::string cp866_of_argument(std::string_view text);

// Forgets what is known of every handle and of the locale, so that the next use of a handle
// decides its kind and its encoding anew (the standard handles may have been replaced).
void RESETCONSOLE();

}  // namespace platform
