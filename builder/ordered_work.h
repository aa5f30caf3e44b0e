// Work spread over several threads whose results are taken in order: item i
// is started only while fewer than `window` items wait to be taken, so the
// memory in flight stays bounded however many items there are. An item's
// exception is kept with it and thrown when that item is taken.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace build {

template <class Result>
class OrderedWork {
public:
    OrderedWork(size_t count, unsigned threads, size_t window, std::function<Result(size_t)> work)
        : count_(count), window_(std::max<size_t>(window, 1)), work_(std::move(work)), slots_(window_) {
        const size_t wanted = std::min<size_t>(std::max(threads, 1u), count);
        for (size_t i = 0; i < wanted; ++i) threads_.emplace_back([this] { run(); });
    }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;
    ~OrderedWork() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // The next result in order; waits until it is done.
    Result take() {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[taken_ % window_];
        done_.wait(lock, [&] { return slot.result || slot.error; });
        const std::exception_ptr error = slot.error;
        std::optional<Result> result = std::move(slot.result);
        slot = Slot{};
        ++taken_;
        lock.unlock();
        room_.notify_all();
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }

private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };

    void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [&] { return stopping_ || next_ >= count_ || next_ < taken_ + window_; });
            if (stopping_ || next_ >= count_) return;
            const size_t item = next_++;
            lock.unlock();
            Slot done;
            try {
                done.result.emplace(work_(item));
            } catch (...) {
                done.error = std::current_exception();
            }
            lock.lock();
            slots_[item % window_] = std::move(done);
            lock.unlock();
            done_.notify_all();
        }
    }

    const size_t count_, window_;
    const std::function<Result(size_t)> work_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable room_, done_;
    size_t next_ = 0, taken_ = 0;
    bool stopping_ = false;
};

}  // namespace build
