#pragma once

// SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C in a terminal) end the program the
// way closing its windows does, so it still exits with code 0 and leaves nothing behind.

#include <QObject>

class QSocketNotifier;

namespace standalone {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace standalone
