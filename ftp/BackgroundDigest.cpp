#include "ftp/BackgroundDigest.h"

#include "common/core/UpdateSignature.h"

#include <QMetaObject>
#include <QPointer>

#include <pthread.h>

BackgroundDigest::BackgroundDigest(qsizetype maxQueuedBytes)
    : maxQueuedBytes_(maxQueuedBytes)
    , worker_([this] { work(); }) {}

BackgroundDigest::~BackgroundDigest() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundDigest::add(ReceiveBuffer piece) {
    if (piece.size() <= 0)
        return;
    const qsizetype held = piece.capacity();
    std::unique_lock lock(mutex_);
    // One piece is always let in, however large, so that the queue cannot stall.
    changed_.wait(lock,
                  [&] { return queuedBytes_ == 0 || queuedBytes_ + held <= maxQueuedBytes_; });
    queue_.push_back(std::move(piece));
    queuedBytes_ += held;
    peakQueuedBytes_ = qMax(peakQueuedBytes_, queuedBytes_);
    lock.unlock();
    changed_.notify_all();
}

void BackgroundDigest::finish(std::function<void(const QByteArray &digest)> ready) {
    {
        std::lock_guard lock(mutex_);
        ready_ = std::move(ready);
        finishing_ = true;
    }
    changed_.notify_all();
}

qsizetype BackgroundDigest::peakQueuedBytes() const {
    std::lock_guard lock(mutex_);
    return peakQueuedBytes_;
}

void BackgroundDigest::work() {
    // Named so that perf and top tell it from the thread that receives.
    pthread_setname_np(pthread_self(), "digest");
    UpdateDigest digest;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || finishing_ || !queue_.empty(); });
        if (stopping_)
            return;
        if (queue_.empty()) { // finishing, and every byte is in the digest
            QByteArray result = digest.result();
            // Queued to this object's thread; dropped when the object is gone by then.
            QMetaObject::invokeMethod(
                this, [this, result] { ready_(result); }, Qt::QueuedConnection);
            return;
        }
        // The piece stays queued (and counted) while it is hashed, so the bound covers it.
        const ReceiveBuffer &piece = queue_.front();
        const qsizetype held = piece.capacity();
        lock.unlock();
        digest.add(piece.data(), piece.size());
        lock.lock();
        // Back to its pool before the caller is woken, which then reuses it.
        queue_.pop_front();
        queuedBytes_ -= held;
        changed_.notify_all();
    }
}
