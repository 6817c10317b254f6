#pragma once

// The update's digest (UpdateDigest), computed on a worker thread while the bytes arrive,
// so that hashing neither slows the transfer on the caller's thread nor waits until the
// file is complete. The caller's thread only copies each piece into a bounded queue; when
// the worker falls that far behind, add() waits for it.

#include <QByteArray>
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundDigest : public QObject {
public:
    BackgroundDigest();
    // Stops the worker; a pending finish callback is not called.
    ~BackgroundDigest() override;
    BackgroundDigest(const BackgroundDigest &) = delete;
    BackgroundDigest &operator=(const BackgroundDigest &) = delete;

    void add(const char *data, qsizetype size);
    // No more bytes: `ready` gets the digest on this object's thread, from its event loop.
    void finish(std::function<void(const QByteArray &digest)> ready);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    qsizetype queuedBytes_ = 0;
    bool finishing_ = false;
    bool stopping_ = false;
    std::function<void(const QByteArray &)> ready_;
    std::thread worker_;
};
