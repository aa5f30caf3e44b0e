// Work spread over all cores: work(i) for every i below count, taken in
// turn by one thread per core; the calling thread polls meanwhile. Work
// must not throw (callers keep each item's error with the item).
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace build {

template <class Work, class Poll>
void parallel_for(size_t count, Work work, Poll poll) {
    constexpr auto kPollInterval = std::chrono::milliseconds(100);
    std::atomic<size_t> next{0}, finished{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < count; ++finished) work(i);
    };
    const size_t threads_wanted = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < threads_wanted; ++i) threads.emplace_back(worker);
    while (finished < count) {
        std::this_thread::sleep_for(kPollInterval);
        poll();
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace build
