// The platform layer: the only code that calls the operating system. It stands in for the
// handle services the streams were written against (open, create, read, write, close, device
// information) and for the events of the process (the break key). Every call returns 0 on
// success or the stream code of the failure; the table that maps the system's errors onto those
// codes, and every assumption about the terminal, the locale and the printer, live in
// platform.cpp's header comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using Handle = std::uint16_t;

// Device information word: bit 7 set for a character device; bit 5 is the raw-mode bit.
inline constexpr std::uint16_t kDeviceIsChar = 0x0080;
inline constexpr std::uint16_t kDeviceRaw = 0x0020;

// Opens an existing file for reading.
std::uint16_t open_read(const char* name, Handle& handle);
// Creates or empties a file for writing; the reserved name "LPT1" opens the printer.
std::uint16_t create_file(const char* name, Handle& handle);
// One read request of up to count bytes; got 0 means end of input. On the console (handle 0)
// a terminal delivers one line per request, every line end comes as CR LF, and at a UTF-8
// terminal the bytes are turned into CP866.
std::uint16_t read_handle(Handle handle, std::uint8_t* buffer, std::uint16_t count,
                          std::uint16_t& got);
// One write request; written may fall short of count. At a UTF-8 terminal CP866 is turned
// into UTF-8.
std::uint16_t write_handle(Handle handle, const std::uint8_t* buffer, std::uint16_t count,
                           std::uint16_t& written);
std::uint16_t close_handle(Handle handle);
std::uint16_t get_device_info(Handle handle, std::uint16_t& info);
std::uint16_t set_device_info(Handle handle, std::uint16_t info);

// Ends the print job, if one was started, and waits for it; its failure is a printer fault.
std::uint16_t finish_printer();
// What made the printer fail with code, in words for a message: how lp ended and the first line
// of its messages when the job failed, why lp could not be found or started, else the target and
// the code's words. Asked after finish_printer, about the printer's last open.
std::string printer_failure(std::uint16_t code);
// Cancels a print job under way: lp is terminated while its input is still open, so that the
// spooler never receives the end of a table, and waited for. Nothing happens without a job. Safe
// in a signal handler.
void cancel_printer();

// Writes bytes straight to the standard output, outside every stream (the run-time error report).
void direct_output(const std::uint8_t* bytes, std::uint16_t count);
// The same to the standard error (messages about the command line).
void direct_error(const std::uint8_t* bytes, std::uint16_t count);

// The break key (Ctrl-C). install_break records the key from then on; every wait of a request
// (a read or write that blocks, the open of the printer, the wait for lp) that the key
// interrupts, or the next one after it, calls onbreak, which must not return. Returns 0, or the
// system's error when the key could not be taken over.
int install_break(void (*onbreak)());
// Stops acting on the break key (the termination sequence has begun).
void disarm_break();

// Sets up the signals that the process inherited as the program relies on them: SIGPIPE and
// SIGXFSZ ignored, so that a failing write comes back as a code; SIGCHLD at its default, so that
// lp can be waited for; SIGTERM and SIGHUP cancel a print job under way, then end the process as
// they would have. Returns 0, or the system's error of the first request that failed.
int take_over_signals();

// The stop of a service that runs until SIGINT or SIGTERM. block_stop_signals blocks both in the
// calling thread; called before any other thread starts, it leaves them to the waits below.
void block_stop_signals();
// Waits for the first stop.
void wait_for_stop();
// Waits at most the milliseconds for a further stop; one that comes ends the process by its
// default action at once, as if it had never been blocked. Returns when none came.
void end_at_second_stop(int milliseconds);

// Whether the console is a terminal: standard input and standard output both terminals. Its
// end-of-input key then ends only the read request that met it.
bool console_is_terminal();
// At a terminal, before the process ends: ends the console's line when the end-of-input key left
// a prompt's line open, or the break key's echo (^C) stands on it. Elsewhere nothing.
void end_console_line();

// Ends the process with the exit code.
[[noreturn]] void end_process(std::uint8_t code);
// A procedure that end_process hands the code to instead of ending the process; it must not
// return (it may throw). Only a harness that runs the program in-process installs one.
using EndProcessHook = void (*)(std::uint8_t code);
void set_end_process_hook(EndProcessHook hook);

// --- For the calculations on the command line (output.cpp) ---

// What became of a write to the standard output.
enum class OutputResult { written, broken_pipe, failed };
struct OutputStatus {
  OutputResult result = OutputResult::written;
  std::string reason;  // the system's words for a failure
};
// Writes all the bytes to the standard output. CP866 text becomes UTF-8 at a UTF-8 terminal;
// other bytes go out unchanged. The bytes are whole lines: SIGTERM or SIGHUP that comes meanwhile
// ends the process at the end of a line, never within one.
OutputStatus write_output(std::string_view bytes, bool cp866);

// Ends the process as a filter ends when its reader has gone: by the broken-pipe signal.
[[noreturn]] void end_by_broken_pipe();

// Reads a file ("-": the standard input) of at most limit bytes as it comes, handing each piece
// to take in order until take returns false. A regular file larger than limit is refused by its
// size before any of it is read. Returns an empty text, or the reason the file could not be read
// ("No such file or directory", "larger than 67108864 bytes").
std::string read_file(const std::string& name, std::size_t limit,
                      const std::function<bool(std::string_view)>& take);

// The CPUs this process may run on, from its affinity mask; at least 1.
unsigned usable_cpus();

// The width in columns of the terminal that the standard output is, or 0 when it is not one
// or does not say.
unsigned output_columns();

// A command-line argument as the console would have delivered it: UTF-8 turned into CP866 ("?"
// for a character CP866 lacks) under a UTF-8 locale, the bytes unchanged under any other.
std::string cp866_of_argument(std::string_view text);

// Forgets what is known of every handle and of the locale, so that the next use of a handle
// decides its kind and its encoding anew (the standard handles may have been replaced).
void reset_console();

// --- For the programs of the package (programs.cpp) ---

// The folder of the process's own executable, as the system names it; empty when unknown.
std::string own_folder();
// Replaces the process by the program at path, with args after its own name; the standard
// handles, the environment and the signal mask go with it. Returns only when the program could
// not be run: an empty text when there is no file at path, else the system's words.
std::string run_instead(const std::string& path, std::span<char* const> args);

// --- For the page server (descriptors.cpp) ---

// Raises the soft limit of open files to wanted, or as far as the hard limit allows, so that a
// socket for each connection fits; returns the soft limit then in force (0 when unknown).
unsigned raise_open_files(unsigned wanted);

}  // namespace platform
