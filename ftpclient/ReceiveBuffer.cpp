/*
 * Recycles fixed-size byte blocks behind counted handles. take() pops an idle block or allocates
 * one and sets its count to 1; copies raise the count, and the release() that drops it to zero
 * returns the block through Shared::giveBack. The mutex in Shared guards the idle list and both
 * counters, while the handle count is atomic and needs no lock.
 */
#include "ftpclient/ReceiveBuffer.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

struct ReceiveBufferPool::Shared {
    ~Shared() {
        for (ReceiveBuffer::Block *block : idle)
            deleteBlock(block);
    }
    // Defined below Block, which is still an incomplete type here; deleting it at this point would
    // not run its destructor.
    static void deleteBlock(ReceiveBuffer::Block *block);
    void giveBack(ReceiveBuffer::Block *block) {
        std::lock_guard lock(mutex);
        idle.push_back(block);
        --inUse;
    }

    mutable std::mutex mutex;
    std::vector<ReceiveBuffer::Block *> idle;
    int created = 0;
    int inUse = 0;
};

struct ReceiveBuffer::Block {
    explicit Block(qsizetype bufferSize)
        : bytes(new char[static_cast<size_t>(bufferSize)])
        , capacity(bufferSize) {}

    std::atomic<int> handles{0};
    std::unique_ptr<char[]> bytes;
    qsizetype capacity;
    qsizetype size = 0;
    // Set while the block is out of the pool: the pool's state lives as long as it is held.
    std::shared_ptr<ReceiveBufferPool::Shared> owner;
};

void ReceiveBufferPool::Shared::deleteBlock(ReceiveBuffer::Block *block) {
    delete block;
}

ReceiveBuffer::ReceiveBuffer(const ReceiveBuffer &other)
    : block_(other.block_) {
    // Relaxed is enough: the handle being copied already keeps the block alive.
    if (block_)
        block_->handles.fetch_add(1, std::memory_order_relaxed);
}

ReceiveBuffer::ReceiveBuffer(ReceiveBuffer &&other) noexcept
    : block_(other.block_) {
    other.block_ = nullptr;
}

// Taking the argument by value serves copy and move alike; the old block leaves with the
// parameter, so self-assignment is harmless.
ReceiveBuffer &ReceiveBuffer::operator=(ReceiveBuffer other) noexcept {
    std::swap(block_, other.block_);
    return *this;
}

ReceiveBuffer::~ReceiveBuffer() {
    release();
}

void ReceiveBuffer::release() {
    Block *block = std::exchange(block_, nullptr);
    // fetch_sub returns the count before the decrement, so 1 means this was the last handle.
    if (!block || block->handles.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The last handle: back to the pool, whose state may end with this reference.
    const std::shared_ptr<ReceiveBufferPool::Shared> owner = std::move(block->owner);
    // The move above emptied block->owner, so an idle block never keeps Shared alive in a cycle.
    owner->giveBack(block);
}

const char *ReceiveBuffer::data() const {
    return block_ ? block_->bytes.get() : nullptr;
}

qsizetype ReceiveBuffer::size() const {
    return block_ ? block_->size : 0;
}

char *ReceiveBuffer::room() {
    return block_ ? block_->bytes.get() : nullptr;
}

qsizetype ReceiveBuffer::capacity() const {
    return block_ ? block_->capacity : 0;
}

void ReceiveBuffer::setSize(qsizetype size) {
    // With a capacity of 1000, 1200 is stored as 1000 and -5 as 0.
    if (block_)
        block_->size = qBound(qsizetype(0), size, block_->capacity);
}

ReceiveBufferPool::ReceiveBufferPool(qsizetype bufferSize)
    : bufferSize_(qMax(bufferSize, qsizetype(1)))
    , shared_(std::make_shared<Shared>()) {}

ReceiveBufferPool::~ReceiveBufferPool() = default;

ReceiveBuffer ReceiveBufferPool::take() {
    ReceiveBuffer::Block *block = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            block = shared_->idle.back();
            shared_->idle.pop_back();
        } else {
            ++shared_->created;
        }
        ++shared_->inUse;
    }
    // Allocates after the lock is dropped, so other threads need not wait for it.
    if (!block)
        block = new ReceiveBuffer::Block(bufferSize_);
    block->size = 0;
    block->owner = shared_;
    block->handles.store(1, std::memory_order_relaxed);
    return ReceiveBuffer(block);
}

int ReceiveBufferPool::created() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->created;
}

int ReceiveBufferPool::inUse() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->inUse;
}
