// The server's limits, in one place: what a request may ask for and how long a client may take.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace server {

// Rows one request may ask for.
inline constexpr std::uint64_t kMaxRows = 10'000;
// Trunk groups one POST /api/groups may send, and the bytes of its body: some 100 bytes a group.
inline constexpr std::uint64_t kMaxGroups = 10'000;
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// The bodies of every request at once that the server holds while they come in; beyond it a
// request is answered 503, so that many slow senders cannot take the server's memory.
inline constexpr std::size_t kMaxBodiesHeldBytes = 16 << 20;
// Recurrence passes one request may take: about one second of one core (some 60 million
// passes a second here).
inline constexpr std::uint64_t kMaxPasses = 50'000'000;
// A request target (path and query) longer than this is refused with 414.
inline constexpr std::size_t kMaxTargetBytes = 8192;
// Memory for one connection's request head; a longer head gets the library's own 414 or 431.
inline constexpr std::size_t kConnectionMemoryBytes = 32 * 1024;
// A connection that sends nothing for this long is closed, slow or idle.
inline constexpr unsigned kIdleTimeoutSeconds = 10;
// Connections at once, each with a socket: the open-file limit is raised to hold them and the
// descriptors kept beside them, or the connections follow the open-file limit.
inline constexpr unsigned kMaxConnections = 4096;
inline constexpr unsigned kSpareDescriptors = 64;
// Connections closed to make room, or for a head past its deadline, that the HTTP library has
// yet to see go.
inline constexpr unsigned kClosingRoom = 64;
// A request head must be whole this long after its first byte.
inline constexpr std::chrono::seconds kHeadDeadline{10};
// How long a stop waits for the requests under way.
inline constexpr std::chrono::seconds kDrainBound{5};
// Calculation workers at most (-j).
inline constexpr unsigned kMaxWorkers = 1024;
// A calculation estimated below this many passes (about 10 ms) is small: one worker takes only
// small ones.
inline constexpr std::uint64_t kSmallPasses = kMaxPasses / 100;
// A calculation estimated below this many passes (about a tenth of a millisecond) is answered on
// the event loop itself, within a budget of as many passes, which holds the loop no longer than
// that: the trip through a worker would cost it more than its rows. One whose work proves larger
// goes to the workers as the others do.
inline constexpr std::uint64_t kQuickPasses = 6'000;
// Calculations of each size that may wait for a worker, for each worker; more are refused at
// once with 503.
inline constexpr unsigned kWaitingPerWorker = 2;
// A calculation still computing after this long is stopped and answered 503: only a budget
// estimated wrong lets one take so long.
inline constexpr std::chrono::seconds kComputeDeadline{10};
// How often the workers' watch looks for clients gone and calculations past the deadline.
inline constexpr std::chrono::milliseconds kWatchEvery{50};

}  // namespace server
