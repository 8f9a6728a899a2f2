// What the parts of the platform layer share: the record kept for each handle, the error table,
// the break key's hooks around console requests, and the terminal transcoding.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::internal {

// What is known of one handle, decided once at its open or first use.
struct HandleState {
  bool known = false;
  bool disk = false;       // a regular file; everything else counts as a device
  bool transcode = false;  // a terminal under a UTF-8 locale
  bool printer = false;    // the printer target: bytes pass unchanged, reported as a device
  bool raw = false;        // the raw-mode bit last set with set_device_info
  bool terminal = false;   // a terminal, whatever the locale
  bool truncate = false;   // a printer file, emptied when the first byte is written to it
};

// The record of a handle, deciding it first if need be; nullptr when the handle is not open
// (code then holds the failure).
HandleState* state_of(Handle handle, std::uint16_t& code);
// Decides a freshly opened handle; the printer target is never transcoded.
void decide(Handle handle, bool printer);
// Whether the locale of the environment uses UTF-8.
bool utf8_locale();
// Drops the record of a closed handle, so that a later handle of that number is decided anew.
void forget(Handle handle);
// Drops everything kept for the console input (pending bytes, line-end and encoding state).
void forget_console_input();

// The stream code of a system error: disk tells a regular file from a device, writing a write
// request from a read request.
std::uint16_t map_error(int error, bool disk, bool writing);

// A handle for a file descriptor that the system returned, moved above the standard handles
// when it landed on one of them; code 4 when it does not fit in a handle (the descriptor is
// closed then).
std::uint16_t to_handle(int fd, Handle& handle);

// The printer: whether a name is the reserved printer name, and the opening of its target.
bool is_printer_name(const char* name);
std::uint16_t open_printer_target(Handle& handle);
// Whether the handle is the print spooler's, whose bytes go to the job as UTF-8.
bool is_spooler(Handle handle);
// Starts the print job at the first byte for it; 0 once it runs, else the printer fault.
std::uint16_t start_print_job();
// The spooler's handle is being closed: the job's input ends with it, and lp is still waited for.
void release_spooler(Handle handle);

// lp as a process (lp.cpp). find_lp gives lp's absolute path in the first directory of PATH that
// holds it, empty when none does. spawn_lp starts program as "lp -s" reading input, with its
// messages to the descriptor messages (-1: nowhere); 0 or the error. open_lp_messages gives a
// descriptor for lp's messages, -1 when none can be made; first_message_line the first line lp
// wrote to it, as a message may repeat it. lp_ended says how lp ended, from its wait status.
std::string find_lp();
int spawn_lp(const std::string& program, int input, int messages, pid_t& pid);
int open_lp_messages();
std::string first_message_line(int fd);
std::string lp_ended(int status);

// Before a request that may block: waits until descriptor fd is ready (events as for poll), and
// acts on a break key seen before or during the wait. Returns at once while the key is not armed.
void await_ready(int fd, short events);
// After a request failed with EINTR: acts on a break key seen meanwhile.
void after_interrupt();
// Whether the break key has ended the run (the termination sequence was handed the key).
bool break_taken();
// Makes a write to a closed pipe, or past the file-size limit, a failing request instead of a
// killed process. Done once; returns 0 or the system's error.
int ignore_write_signals();

// How write_all goes about its bytes; each caller's differences are these.
struct WriteWay {
  bool whole = true;       // goes on after a short count; false: one request, short or not
  bool break_key = false;  // each write waits where the break key can end it
  // The bytes begin a line, and a held stop (hold_stops) lands at the first line end within
  // them, or before them: no line is left half written.
  bool stop_at_line_end = false;
};
struct WriteOutcome {
  std::size_t done = 0;  // the bytes that went out
  int error = 0;         // 0, or the system's error of the write that failed
};
// Writes count bytes to fd, making a write again after EINTR. Returns early without an error when
// a write took nothing, or when a held stop has reached a line end.
WriteOutcome write_all(int fd, const std::uint8_t* bytes, std::size_t count, WriteWay way = {});
// The write system call that write_all makes; a test puts in its own (test_seam.h) to inject
// EINTR, short counts and failures, and nullptr puts the system's back.
using SystemWrite = ssize_t (*)(int fd, const void* bytes, std::size_t count);
void set_system_write(SystemWrite write);

// The stops, SIGTERM and SIGHUP, that end the process from outside. take_over_stops has each
// cancel a print job under way, then end the process as it would have (a stop that the parent
// has ignored stays ignored); done once, returns 0 or the system's error. Between hold_stops and
// release_stops a stop waits, and release_stops ends the process by the one that came; a second
// stop while one waits ends the process at once.
int take_over_stops();
void hold_stops();
bool stop_waiting();
void release_stops();

// The console's line at a terminal: what a console read delivered (count 0 is the end-of-input
// key), the last byte written to the console output, and the line end that the end-of-input key
// left owing, written before the next output.
void note_console_input(const std::uint8_t* bytes, std::size_t count);
void note_console_output(std::uint8_t last);
void settle_console_line();
// Forgets the console's line (the standard handles may have been replaced).
void forget_console_line();

// UTF-8 to CP866 for the console input, keeping an unfinished sequence across requests.
struct Utf8Decoder {
  std::uint8_t partial[4] = {};
  std::uint8_t have = 0;
};
// Decodes count bytes into out (room for count + 1 bytes); returns the bytes stored. Malformed
// sequences and characters without a CP866 form become "?".
std::size_t decode_utf8(Utf8Decoder& state, const std::uint8_t* in, std::size_t count,
                        std::uint8_t* out);
// At the end of input: an unfinished sequence becomes one "?" (returns 1), else nothing (0).
std::size_t end_utf8(Utf8Decoder& state, std::uint8_t* out);
// One CP866 byte as UTF-8 into out (room for 3 bytes); returns its length.
std::size_t encode_utf8(std::uint8_t byte, std::uint8_t* out);

}  // namespace platform::internal
