#pragma once

// The buffers a data connection receives into, so that the bytes read from the socket are
// written to the file and hashed from where they landed, never copied again. A
// ReceiveBuffer is a shared handle on one buffer of a pool: copies share it (from any
// thread), and the buffer goes back to its pool when the last handle lets go. The pool keeps
// the buffers it gets back for the next reads, so a transfer touches the same few buffers
// over and over; it makes a new one only when all of them are held.

#include <QtGlobal>

#include <memory>

class ReceiveBufferPool;

class ReceiveBuffer {
public:
    ReceiveBuffer() = default;
    ReceiveBuffer(const ReceiveBuffer &other);
    ReceiveBuffer(ReceiveBuffer &&other) noexcept;
    ReceiveBuffer &operator=(ReceiveBuffer other) noexcept;
    ~ReceiveBuffer();

    bool isNull() const { return block_ == nullptr; }
    // The received bytes.
    const char *data() const;
    qsizetype size() const;
    // For the one who fills it, while it holds the only handle: room for capacity() bytes,
    // of which setSize() marks the first ones received.
    char *room();
    qsizetype capacity() const;
    void setSize(qsizetype size);

private:
    friend class ReceiveBufferPool;
    struct Block;
    explicit ReceiveBuffer(Block *block)
        : block_(block) {}
    void release();

    Block *block_ = nullptr;
};

class ReceiveBufferPool {
public:
    static constexpr qsizetype kDefaultBufferSize = 256 * 1024;

    explicit ReceiveBufferPool(qsizetype bufferSize = kDefaultBufferSize);
    // Buffers still held elsewhere stay valid and are freed when their last handle goes.
    ~ReceiveBufferPool();
    ReceiveBufferPool(const ReceiveBufferPool &) = delete;
    ReceiveBufferPool &operator=(const ReceiveBufferPool &) = delete;

    // An empty buffer (size 0) that only the caller holds.
    ReceiveBuffer take();

    qsizetype bufferSize() const { return bufferSize_; }
    // Buffers made so far, and those now held outside the pool.
    int created() const;
    int inUse() const;

private:
    friend class ReceiveBuffer;
    struct Shared;
    qsizetype bufferSize_;
    std::shared_ptr<Shared> shared_;
};
