/*
 * Forwards each task to one of two TaskPools; members are destroyed in reverse order, so the
 * worker pool is destroyed before the blocking pool.
 */
#include "core/app/runtime.h"

#include <algorithm>
#include <thread>

namespace vessa {

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : blocking_(blocking_threads), workers_(workers) {}

// At least two workers, also when the thread count is unknown and reported as 0.
std::size_t Runtime::default_workers() { return std::max(2u, std::thread::hardware_concurrency()); }

void Runtime::spawn(std::function<void()> task) { workers_.submit(std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) { blocking_.submit(std::move(task)); }

}  // namespace vessa
