#include "splitting/write_behind.hpp"

#if ZEP_THREADS
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/system_io.hpp"
#include "splitting/helper_thread.hpp"
#endif

namespace zep {

#if ZEP_THREADS
namespace {

// One block being filled, one being written, one ready between them.
constexpr std::size_t block_count = 3;

}  // namespace

struct WriteBehind::Blocks {
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;  // the bytes to write, once handed over
    };

    Blocks(ByteSink& to, std::size_t size) : sink(to), block_size(size) {
        // Left uninitialised: clearing them would touch every page before the first byte is
        // written, on the way to the first write; unwritten, each page is touched by its first use.
        for (std::size_t k = 0; k < block_count; ++k) {
            blocks.push_back({std::make_unique_for_overwrite<char[]>(block_size), block_size, 0});
        }
    }

    // The helper's loop: writes the blocks handed over, in order, until it is let go with none left.
    void write() noexcept {
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || written < handed; });
                if (written == handed) return;
                k = written % block_count;
            }
            try {
                if (!failure) sink.put_in_place({blocks[k].bytes.get(), blocks[k].size});
            } catch (...) {
                const std::lock_guard lock(mutex);
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                ++written;
            }
            changed.notify_all();
        }
    }

    // The next block to fill, with room for at least `n` bytes, once the helper has written what it
    // held; rethrows its failure.
    Block& next_block(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return handed - written < block_count || failure; });
        if (failure) std::rethrow_exception(failure);
        Block& block = blocks[handed % block_count];
        if (block.capacity < n) {
            block.bytes = std::make_unique_for_overwrite<char[]>(n);
            block.capacity = n;
        }
        return block;
    }

    void hand_over(std::size_t size) {
        {
            const std::lock_guard lock(mutex);
            blocks[handed % block_count].size = size;
            ++handed;
        }
        changed.notify_all();
    }

    void wait_written() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return written == handed; });
        if (failure) std::rethrow_exception(failure);
    }

    ByteSink& sink;
    std::size_t block_size;
    std::vector<Block> blocks;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t handed = 0;   // blocks handed to the helper, counted from the start
    std::size_t written = 0;  // blocks the helper is done with
    bool stop = false;
    std::exception_ptr failure;
    char* current = nullptr;  // the block being filled
    std::optional<HelperThread> helper;
};

WriteBehind::WriteBehind(ByteSink& sink, std::size_t block) : sink_(sink) {
    if (allowed_processors() < 2) return;
    auto blocks = std::make_unique<Blocks>(sink, std::max(block, largest_reservation));
    try {
        Blocks* const shared = blocks.get();
        blocks->helper.emplace([shared] { shared->write(); });
    } catch (const std::system_error&) {
        return;  // no thread to be had: the bytes go straight to the sink
    }
    blocks->current = blocks->blocks[0].bytes.get();
    cursor_ = blocks->current;
    limit_ = cursor_ + blocks->blocks[0].capacity;
    blocks_ = std::move(blocks);
}

WriteBehind::~WriteBehind() {
    if (blocks_ == nullptr) return;
    {
        const std::lock_guard lock(blocks_->mutex);
        blocks_->stop = true;
    }
    blocks_->changed.notify_all();
    blocks_->helper->join();
}

void WriteBehind::make_room(std::size_t n) {
    if (blocks_ == nullptr) {
        // Straight through: the sink's own room, handed out as this sink's.
        if (cursor_ != nullptr) sink_.commit(cursor_);
        char* const room = sink_.reserve(n);
        cursor_ = room;
        limit_ = room + n;
        return;
    }
    Blocks& b = *blocks_;
    b.hand_over(static_cast<std::size_t>(cursor_ - b.current));
    Blocks::Block& block = b.next_block(n);
    b.current = block.bytes.get();
    cursor_ = b.current;
    limit_ = cursor_ + block.capacity;
}

void WriteBehind::flush() {
    if (blocks_ == nullptr) {
        if (cursor_ != nullptr) sink_.commit(cursor_);
        cursor_ = limit_ = nullptr;
        sink_.flush();
        return;
    }
    Blocks& b = *blocks_;
    if (cursor_ != b.current) make_room(0);
    b.wait_written();
}

#else

struct WriteBehind::Blocks {};

WriteBehind::WriteBehind(ByteSink& sink, std::size_t) : sink_(sink) {}

WriteBehind::~WriteBehind() = default;

void WriteBehind::make_room(std::size_t n) {
    if (cursor_ != nullptr) sink_.commit(cursor_);
    char* const room = sink_.reserve(n);
    cursor_ = room;
    limit_ = room + n;
}

void WriteBehind::flush() {
    if (cursor_ != nullptr) sink_.commit(cursor_);
    cursor_ = limit_ = nullptr;
    sink_.flush();
}

#endif

}  // namespace zep
