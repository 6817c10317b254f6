#pragma once

// The update's digest (UpdateDigest), computed on a worker thread while the bytes arrive,
// so that hashing neither slows the transfer on the caller's thread nor waits until the
// file is complete. The caller hands over the buffers the bytes were received into; the
// worker hashes them where they are and lets each go when it is done. The queue is bounded
// by the memory its buffers hold: when the worker falls that far behind, add() waits for it.

#include "ftpclient/ReceiveBuffer.h"

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundDigest : public QObject {
public:
    // Enough queued to keep the worker busy while the caller's thread does other work or
    // waits for a core (10 ms of hashing); measured against 2 and 4 MiB, which let the
    // worker run dry on a busy machine.
    static constexpr qsizetype kDefaultMaxQueuedBytes = 8 * 1024 * 1024;

    explicit BackgroundDigest(qsizetype maxQueuedBytes = kDefaultMaxQueuedBytes);
    // Stops the worker; a pending finish callback is not called.
    ~BackgroundDigest() override;
    BackgroundDigest(const BackgroundDigest &) = delete;
    BackgroundDigest &operator=(const BackgroundDigest &) = delete;

    // Queues the piece's bytes; waits while the queue's buffers hold maxQueuedBytes (a
    // buffer counts with its whole capacity, however few bytes it holds).
    void add(ReceiveBuffer piece);
    // No more bytes: `ready` gets the digest on this object's thread, from its event loop.
    void finish(std::function<void(const QByteArray &digest)> ready);

    // The most the queue's buffers have held at once.
    qsizetype peakQueuedBytes() const;

private:
    void work();

    const qsizetype maxQueuedBytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReceiveBuffer> queue_;
    qsizetype queuedBytes_ = 0;
    qsizetype peakQueuedBytes_ = 0;
    bool finishing_ = false;
    bool stopping_ = false;
    std::function<void(const QByteArray &)> ready_;
    std::thread worker_;
};
