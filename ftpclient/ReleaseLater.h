#pragma once

// Closes a socket, listener, timer or data connection at once and frees it once control has
// left its signals, so that any step may end a request, even from inside one of that
// object's own signals.

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <type_traits>

template <typename T> void releaseLater(QPointer<T> &object) {
    if (!object)
        return;
    object->disconnect();
    if constexpr (std::is_base_of_v<QAbstractSocket, T>)
        object->abort();
    else if constexpr (std::is_same_v<T, QTimer>)
        object->stop();
    else
        object->close();
    object->deleteLater();
    object = nullptr;
}
