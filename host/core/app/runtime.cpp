#include "core/app/runtime.h"

#include <algorithm>
#include <thread>

namespace vessa {

namespace {
// Panels wait for the user and downloads for the network; a few of them at
// once must not hold up each other.
constexpr std::size_t blocking_threads = 8;

std::size_t worker_threads() { return std::max(2u, std::thread::hardware_concurrency()); }
}  // namespace

Runtime::Runtime() : blocking_(blocking_threads), workers_(worker_threads()) {}

void Runtime::spawn(std::function<void()> task) { workers_.submit(std::move(task)); }

}  // namespace vessa
