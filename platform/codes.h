// The codes of failed stream and platform requests, as INOUTRES holds them and the run-time
// error report shows them; 0 is success. The platform gives the ones below 100 and from 150 up,
// the streams the ones from 100 to 106. Header-only, so that textio, the dialogue and the tests
// name them without reaching into anything else of the platform; code_words() names each in
// English for the messages of the command line.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;

inline constexpr std::uint16_t kDiskFull = 101;          // also a short write on a file
inline constexpr std::uint16_t kNotAssigned = 102;       // an open of a stream never assigned
inline constexpr std::uint16_t kNotOpen = 103;           // a close of a stream that is not open
inline constexpr std::uint16_t kNotOpenForInput = 104;   // a read from a stream not for input
inline constexpr std::uint16_t kNotOpenForOutput = 105;  // a write to a stream not for output
inline constexpr std::uint16_t kInvalidNumber = 106;     // a token that is not a number

inline constexpr std::uint16_t kNotReady = 152;
inline constexpr std::uint16_t kOutOfPaper = 159;
inline constexpr std::uint16_t kWriteFault = 160;
inline constexpr std::uint16_t kReadFault = 161;
inline constexpr std::uint16_t kGeneralFailure = 162;

// The code in a few words, as a message names it; a code the program never gives keeps its number.
inline std::string code_words(std::uint16_t code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kInvalidHandle:
      return "invalid handle";
    case kDiskFull:
      return "disk full";
    case kNotAssigned:
      return "stream not assigned";
    case kNotOpen:
      return "stream not open";
    case kNotOpenForInput:
      return "stream not open for input";
    case kNotOpenForOutput:
      return "stream not open for output";
    case kInvalidNumber:
      return "not a number";
    case kNotReady:
      return "device not ready";
    case kOutOfPaper:
      return "out of paper";
    case kWriteFault:
      return "write fault";
    case kReadFault:
      return "read fault";
    case kGeneralFailure:
      return "general failure";
    default:
      return "error " + std::to_string(code);
  }
}

}  // namespace platform
