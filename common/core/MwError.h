#pragma once

#include <QString>

#include <stdexcept>

// The one exception type the system raises: an error whose message is meant for the user,
// shown in the standard message box by runGuarded (ErrorBox.h) at the event-loop boundary.
class MwError : public std::runtime_error {
public:
    explicit MwError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};
