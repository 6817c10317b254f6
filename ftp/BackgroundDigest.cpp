#include "ftp/BackgroundDigest.h"

#include "common/UpdateSignature.h"

#include <QMetaObject>
#include <QPointer>

namespace {
// What may wait for the worker: enough to ride out a slow moment, bounded whatever the size.
constexpr qsizetype kMaxQueuedBytes = 32 * 1024 * 1024;
} // namespace

BackgroundDigest::BackgroundDigest()
    : worker_([this] { work(); }) {}

BackgroundDigest::~BackgroundDigest() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundDigest::add(const char *data, qsizetype size) {
    if (size <= 0)
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes; });
    queue_.emplace_back(data, size);
    queuedBytes_ += size;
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

void BackgroundDigest::work() {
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
        QByteArray piece = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        digest.add(piece.constData(), piece.size());
        lock.lock();
        queuedBytes_ -= piece.size();
        changed_.notify_all();
    }
}
