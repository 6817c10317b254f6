/*
 * Plays the server side of FTP on loopback from a table of replies and a few settings that make
 * transfers misbehave. Command lines from the control connection go to answer, which queues a
 * reply and, for LIST and RETR, starts a data connection or waits for the passive one. pump writes
 * the queue in spaced pieces, and the end of a transfer puts its closing reply in the same queue,
 * so that replies keep their order. Signals and timers do all the work, so the thread's event loop
 * must run.
 */
#include "tests/support/ScriptedFtpServer.h"

#include <QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
// The pause also follows the last piece of a reply, so a reply queued right behind it arrives
// separately too.
constexpr int kPiecePauseMs = 15;
// How long a cut transfer whose reply goes first holds back its bytes.
constexpr int kCutDataDelayMs = 200;
} // namespace

// EPSV and PASV have no entry here: answer builds their replies from the passive port, unless an
// entry is added for them. Other verbs without an entry get a 502. Both listeners use port 0,
// which lets the system pick a free one.
ScriptedFtpServer::ScriptedFtpServer()
    : listener_(new QTcpServer(this))
    , passiveListener_(new QTcpServer(this)) {
    replies["USER"] = "331 Password required.\r\n";
    replies["PASS"] = "230 Logged in.\r\n";
    replies["CWD"] = "250 Directory changed.\r\n";
    replies["TYPE"] = "200 Type set.\r\n";
    replies["PORT"] = "200 Command okay.\r\n";
    replies["EPRT"] = "200 Command okay.\r\n";
    replies["LIST"] = "150 Opening data connection.\r\n";
    replies["RETR"] = "150 Opening data connection.\r\n";
    replies["QUIT"] = Reply("221 Goodbye.\r\n", true);
    connect(listener_, &QTcpServer::newConnection, this, &ScriptedFtpServer::acceptControl);
    listener_->listen(QHostAddress::LocalHost, 0);
    connect(passiveListener_, &QTcpServer::newConnection, this, &ScriptedFtpServer::acceptPassive);
    passiveListener_->listen(QHostAddress::LocalHost, 0);
}

ScriptedFtpServer::~ScriptedFtpServer() {
    for (QTcpSocket *socket : {control_.data(), data_.data(), passiveData_.data()}) {
        if (socket) {
            // Aborting emits disconnected, which would run the handlers of a server that is being
            // destroyed, so they are detached first.
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    }
}

quint16 ScriptedFtpServer::port() const {
    return listener_->serverPort();
}

quint16 ScriptedFtpServer::passivePort() const {
    return passiveListener_->serverPort();
}

QString ScriptedFtpServer::hostName() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void ScriptedFtpServer::acceptControl() {
    while (QTcpSocket *socket = listener_->nextPendingConnection()) {
        if (control_ && control_->state() == QAbstractSocket::ConnectedState) {
            // one session at a time
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        // The socket is a child of the listener until here; from now on it deletes itself on
        // disconnecting, or the destructor does it.
        socket->setParent(nullptr);
        control_ = socket;
        // Half a command left by the previous session must not be joined to the first one of this
        // session.
        received_.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedFtpServer::readCommands);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        queue(greeting);
    }
}

void ScriptedFtpServer::readCommands() {
    if (!control_)
        return;
    // Input may hold part of a command or several: of "USER a\r\nPA", the first is answered and
    // "PA" waits for the rest.
    received_.append(control_->readAll());
    qsizetype end;
    while ((end = received_.indexOf("\r\n")) >= 0) {
        const QByteArray line = received_.left(end);
        received_.remove(0, end + 2);
        commands_ << QString::fromLatin1(line);
        const qsizetype space = line.indexOf(' ');
        // The verb ends at the first space and is matched in upper case; the argument keeps its
        // case and further spaces, so "cwd /a b" gives "CWD" and "/a b".
        answer(line.left(space < 0 ? line.size() : space).toUpper(),
               space < 0 ? QByteArray() : line.mid(space + 1));
    }
}

void ScriptedFtpServer::answer(const QByteArray &verb, const QByteArray &argument) {
    // The number is how many more times the verb is ignored: with 2, two commands get no reply and
    // have no other effect, and the third is handled. They are still recorded in commands_.
    if (const auto silent = unanswered.find(verb); silent != unanswered.end() && *silent > 0) {
        --*silent;
        return;
    }
    if ((verb == "EPSV" || verb == "PASV") && !replies.contains(verb)) {
        passive_ = true;
        const quint16 p = passivePort();
        // The PASV reply takes its address from pasvAddress, which need not be where the listener
        // is. The port is split into two bytes: 1234 is sent as 4,210.
        const quint32 a = pasvAddress.toIPv4Address();
        queue(verb == "EPSV" ? QByteArray("229 Entering Extended Passive Mode (|||%1|)\r\n")
                                   .replace("%1", QByteArray::number(p))
                             : QStringLiteral("227 Entering Passive Mode (%1,%2,%3,%4,%5,%6).\r\n")
                                   .arg(a >> 24)
                                   .arg((a >> 16) & 0xff)
                                   .arg((a >> 8) & 0xff)
                                   .arg(a & 0xff)
                                   .arg(p >> 8)
                                   .arg(p & 0xff)
                                   .toLatin1());
        return;
    }
    if (verb == "PORT" || verb == "EPRT")
        passive_ = false;
    if (verb == "PORT") {
        const QList<QByteArray> parts = argument.split(',');
        if (parts.size() == 6) {
            dataAddress_ = QHostAddress(QString::fromLatin1(parts.mid(0, 4).join('.')));
            // The port comes as high and low byte: "127,0,0,1,4,210" gives 4 * 256 + 210 = 1234.
            dataPort_ = static_cast<quint16>(parts[4].toUInt() * 256 + parts[5].toUInt());
        }
    } else if (verb == "EPRT") {
        const QList<QByteArray> parts = argument.split('|');
        if (parts.size() >= 4) {
            dataAddress_ = QHostAddress(QString::fromLatin1(parts[2]));
            dataPort_ = static_cast<quint16>(parts[3].toUInt());
        }
    }
    const Reply reply = replies.value(verb, Reply("502 Not implemented.\r\n"));
    queue(reply);
    // The offset counts only if the scripted reply accepts it; after a refusal the next transfer
    // starts at the beginning.
    if (verb == "REST" && !reply.pieces.isEmpty() && reply.pieces.first().startsWith("350"))
        restartAt_ = argument.toLongLong();
    if (verb == "LIST" || verb == "RETR") {
        retrieved_ = verb == "RETR" ? argument : QByteArray();
        // cutTransfers counts down with each transfer that is cut, and an empty cutOnly matches
        // every argument. With a count of 1, the first matching transfer breaks off and its
        // repetition goes through.
        cut_ = cutTransfers > 0 && (cutOnly.isEmpty() || argument == cutOnly);
        if (cut_)
            --cutTransfers;
    }
    if ((verb == "LIST" || verb == "RETR") && dataAction != DataAction::NeverConnect) {
        // In passive mode the client may connect before or after its LIST or RETR. A connection
        // already waiting is used at once; otherwise dataWanted_ tells acceptPassive to run the
        // transfer when it comes.
        if (!passive_)
            startData(dataAction == DataAction::ForeignThenSend);
        else if (passiveData_)
            runData(passiveData_, false);
        else
            dataWanted_ = true;
    }
}

void ScriptedFtpServer::queue(const Reply &reply) {
    // Only the last piece carries the close, so a reply in three pieces is sent in full before the
    // connection ends.
    for (qsizetype i = 0; i < reply.pieces.size(); ++i)
        outgoing_.append({reply.pieces[i], reply.closeAfter && i == reply.pieces.size() - 1});
    // A reply without text can still close the connection; an empty piece carries the flag.
    if (reply.pieces.isEmpty() && reply.closeAfter)
        outgoing_.append({QByteArray(), true});
    // While pump is waiting on its timer it will reach the new pieces itself; a second call would
    // start a second chain and spoil the spacing.
    if (!pumping_)
        pump();
}

// Writes one piece, then the next after a pause, so each arrives as a chunk of its own.
void ScriptedFtpServer::pump() {
    pumping_ = !outgoing_.isEmpty();
    if (!pumping_)
        return;
    const auto [piece, closeAfter] = outgoing_.takeFirst();
    if (control_) {
        control_->write(piece);
        control_->flush();
        if (closeAfter) {
            control_->disconnectFromHost();
            // Pieces still queued belong to the session just closed and must not reach the next
            // client.
            outgoing_.clear();
        }
    }
    QTimer::singleShot(kPiecePauseMs, this, &ScriptedFtpServer::pump);
}

void ScriptedFtpServer::acceptPassive() {
    while (QTcpSocket *socket = passiveListener_->nextPendingConnection()) {
        socket->setParent(nullptr);
        // One left by a session that ended before its transfer goes.
        if (passiveData_ && passiveData_->state() != QAbstractSocket::ConnectedState)
            delete passiveData_.data();
        // Deleting a stale socket above clears passiveData_, so this refuses a newcomer only while
        // a live connection is waiting.
        if (passiveData_) { // one data connection at a time
            socket->abort();
            socket->deleteLater();
            continue;
        }
        passiveData_ = socket;
        if (dataWanted_) {
            dataWanted_ = false;
            runData(socket, false);
        }
    }
}

void ScriptedFtpServer::startData(bool foreign) {
    auto *socket = new QTcpSocket;
    if (foreign)
        socket->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    // The handlers are attached before connecting, so that an early failure is not missed.
    runData(socket, foreign);
    socket->connectToHost(dataAddress_, dataPort_);
}

// Sends on a data connection, the client's (connecting now) or the passive one (connected).
void ScriptedFtpServer::runData(QTcpSocket *socket, bool foreign) {
    data_ = socket;
    // Once the transfer owns the socket, the slot is free for the next passive connection.
    if (socket == passiveData_)
        passiveData_ = nullptr;
    // The end of a data connection, however it ends: the next one, or the final reply.
    auto ended = [this, socket, foreign] {
        // Detaching first makes the end count once, even when an error and a disconnect are both
        // signalled.
        socket->disconnect(this);
        socket->deleteLater();
        if (foreign)
            startData(false);
        else
            dataClosed();
    };
    // The offset is used up here, so it does not carry over to a later transfer.
    const qint64 offset = std::exchange(restartAt_, 0);
    const bool cut = !foreign && cut_;
    const QByteArray file = retrieved_;
    auto send = [this, socket, foreign, ended, offset, cut, file] {
        // A name without an entry in files gets the common payload. An offset of 100 skips the
        // first 100 bytes.
        const QByteArray bytes = foreign ? forgedPayload : files.value(file, payload).mid(offset);
        if (cut && cutReplyFirst) {
            // The reply goes out ahead of the data, so answered_ keeps dataClosed from sending
            // another when the connection ends.
            answered_ = true;
            cut_ = false;
            queue(cutReply);
            QTimer::singleShot(kCutDataDelayMs, socket, [socket, piece = bytes.left(cutAfter)] {
                socket->write(piece);
                socket->disconnectFromHost();
            });
            return;
        }
        if (cut) {
            socket->write(bytes.left(cutAfter));
            // Closing waits until the written bytes have gone out, so the client gets exactly the
            // first cutAfter bytes, or the whole content if it is shorter.
            socket->disconnectFromHost();
            return;
        }
        socket->write(bytes);
        if (!foreign && dataAction == DataAction::SendThenReset) {
            // abort drops what is still in the socket's own buffer, so the bytes are handed to the
            // system first.
            socket->flush();
            // A zero linger time makes the close a reset.
            const linger noLinger{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                         &noLinger, sizeof noLinger);
            // abort would report the disconnect and run ended by itself; detached, it leaves the
            // single call below.
            socket->disconnect(this);
            socket->abort();
            ended();
            return;
        }
        // A stalled transfer stays open after its bytes, so the closing reply waits until the
        // client ends the connection.
        if (foreign || dataAction != DataAction::Stall)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::disconnected, this, ended);
    connect(socket, &QTcpSocket::errorOccurred, this, [socket, ended] {
        // When the other side closes a live connection the error comes before disconnected, with
        // the socket still connected; that case is left to the disconnected handler.
        if (socket->state() != QAbstractSocket::ConnectedState &&
            socket->state() != QAbstractSocket::ClosingState)
            ended(); // never connected: no disconnected signal follows
    });
    // A passive socket is connected already and will not signal it again, so it sends at once.
    if (socket->state() == QAbstractSocket::ConnectedState)
        send();
    else
        connect(socket, &QTcpSocket::connected, this, send);
}

void ScriptedFtpServer::dataClosed() {
    // Both flags are cleared as they are read, so each affects one transfer only.
    if (std::exchange(answered_, false))
        return;
    queue(std::exchange(cut_, false) ? cutReply : finalReply);
}
