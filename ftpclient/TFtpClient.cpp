#include "ftpclient/TFtpClient.h"

#include "common/core/MwError.h"
#include "common/core/SysResult.h"
#include "common/core/Text8.h"
#include "ftpclient/FtpCommands.h"
#include "ftpclient/FtpDataConnection.h"
#include "ftpclient/FtpEndpoint.h"
#include "ftpclient/FtpLimits.h"
#include "ftpclient/FtpLocalFile.h"
#include "ftpclient/FtpReplyAssembler.h"
#include "ftpclient/FtpSteps.h"
#include "ftpclient/FtpTlsPolicy.h"
#include "ftpclient/ReleaseLater.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// What the control socket buffers at most between two reads; replies past what the reply
// assembler holds are a protocol error.
constexpr qint64 kControlReadBufferBytes = 64 * 1024;

QString lastLineOf(const FtpReply &reply) {
    return fromBytes8(reply.lines.constLast());
}

// The events running on this thread (TFtpClient::eventsRunning), counted while one runs.
thread_local int eventsRunningHere = 0;

struct EventScope {
    EventScope() { ++eventsRunningHere; }
    ~EventScope() { --eventsRunningHere; }
    EventScope(const EventScope &) = delete;
    EventScope &operator=(const EventScope &) = delete;
};

} // namespace

// One request at a time, driven by the server's replies, the data connection and the
// no-progress timer. What a reply leads to is decided by the step table (FtpSteps.h); this
// class carries it out with the sockets, the timer and the local file.
class TFtpClientPrivate : public QObject {
public:
    explicit TFtpClientPrivate(TFtpClient *owner)
        : q(owner) {}
    ~TFtpClientPrivate() override { release(); }

    void start(TFtpRequest request);
    void abort();
    bool busy() const { return step_ != FtpStep::Idle; }
    const QString &errorMessage() const { return errorMessage_; }
    const ReceiveBufferPool &buffers() const { return *buffers_; }

private:
    // Runs an event handler; false when the handler ended this request (Abort, a new
    // request, or the component destroyed). The caller then returns at once.
    template <typename F> bool callHandler(F &&handler) {
        QPointer<TFtpClient> alive(q);
        const quint64 generation = generation_;
        {
            const EventScope running;
            handler();
        }
        return alive && generation == generation_;
    }
    bool display(const QString &line);
    bool send(const QString &command);

    void checkArguments() const;
    void controlConnected();
    void controlReadable();
    void controlFailed();
    bool processReplies();
    FtpRequestPlan plan() const;
    void handleReply(const FtpReply &reply);
    void startTls();
    void watchControl(QTcpSocket *socket);
    QSslSocket *takeOverControl(QString &why);
    QSslSocket *secureControl() const { return qobject_cast<QSslSocket *>(control_.data()); }
    void controlSslErrors(const QList<QSslError> &errors);
    void controlEncrypted();
    void encryptData();
    void connectPassive(quint16 port, const QHostAddress &named);
    void openActivePort();
    void watchDataConnection();
    void sendTransferCommand();
    void dataAccepted();
    bool createLocalFile();
    void dataArrived(const ReceiveBuffer &piece);
    bool dataStillDelivers() const;
    void dataEnded();
    void abortTransfer();
    void completeIfDone();
    void quitWith(quint16 error, const QString &text);
    void timedOut();
    QString timeoutText() const;
    QString withDataConnectionHint(const QString &text) const;
    void restartTimer();
    void finish(quint16 error, const QString &text);
    void release();

    TFtpClient *q;
    FtpStep step_ = FtpStep::Idle;
    TFtpRequest request_ = ftpNone;
    quint64 generation_ = 0;
    quint64 commandsSent_ = 0;
    // A plain socket until the server accepts AUTH TLS: a session in the clear never loads
    // the TLS library, which costs a process some 4 MiB. Then an encrypted socket takes over
    // the same connection.
    QPointer<QTcpSocket> control_;
    QPointer<FtpDataConnection> data_;
    // Shared with the data connections, which may outlive the component by a moment.
    std::shared_ptr<ReceiveBufferPool> buffers_ = std::make_shared<ReceiveBufferPool>();
    QPointer<QTimer> timer_;
    FtpReplyAssembler replies_;
    FtpLocalFile file_;
    QString errorMessage_;
    bool sessionConnected_ = false;
    // The outcome kept while QUIT runs.
    quint16 result_ = 0;
    QString resultText_;
    // The transfer.
    bool transferAnswered_ = false; // 226/250 seen
    bool transferStarted_ = false;  // the transfer command's 1xx seen
    bool dataDone_ = false;         // the data connection ended after all its bytes
    bool aborted_ = false;          // OnProgress asked to stop
    bool fileCreated_ = false;      // the local file was made (or its making failed)
    // The data connection: made in active mode (the server connects to us), the server's
    // port in passive mode ("address:port"), and whether it is up.
    bool activeData_ = false;
    QString passiveTarget_;
    bool dataConnected_ = false;
    qint64 count_ = 0;
    qint64 restartAt_ = 0; // RestartAt as the request started
    // A failure reply to the transfer that came while its data connection still delivered
    // bytes: kept until that connection ends, so the bytes sent before it count.
    std::optional<std::pair<quint16, QString>> failureAfterData_;
    // Encryption: what is trusted, the certificate the control connection accepted (set once
    // it is encrypted, and so are the data connections), and why a handshake was refused.
    FtpTlsPolicy tls_;
    std::optional<QSslCertificate> tlsCertificate_;
    QString tlsRefusal_;
};

void TFtpClientPrivate::checkArguments() const {
    const std::pair<const char *, const QString *> arguments[] = {
        {QT_TRANSLATE_NOOP("TFtpClient", "host name"), &q->HostName},
        {QT_TRANSLATE_NOOP("TFtpClient", "directory"), &q->HostDirName},
        {QT_TRANSLATE_NOOP("TFtpClient", "file name"), &q->HostFileName},
        {QT_TRANSLATE_NOOP("TFtpClient", "user name"), &q->UserName},
        {QT_TRANSLATE_NOOP("TFtpClient", "password"), &q->PassWord},
        {QT_TRANSLATE_NOOP("TFtpClient", "port"), &q->Port},
    };
    for (const auto &[what, value] : arguments) {
        if (hasLineBreakOrNul(*value))
            throw MwError(QCoreApplication::translate(
                              "TFtpClient", "Invalid FTP %1: it holds a line break or NUL.")
                              .arg(QCoreApplication::translate("TFtpClient", what)));
    }
    if (q->LocalFileName.contains(QChar(0)))
        throw MwError(
            QCoreApplication::translate("TFtpClient", "Invalid local file name: it holds a NUL."));
}

void TFtpClientPrivate::start(TFtpRequest request) {
    Q_ASSERT_X(!busy(), "TFtpClient", "a request is already running");
    if (q->HostName.trimmed().isEmpty())
        throw MwError(QCoreApplication::translate("TFtpClient", "DNS lookup: invalid host name."));
    checkArguments();
    const FtpEndpoint endpoint = parseFtpEndpoint(q->HostName, q->Port);

    ++generation_;
    request_ = request;
    errorMessage_.clear();
    replies_ = FtpReplyAssembler((q->Options & ftpAcceptLF) != 0);
    sessionConnected_ = false;
    result_ = 0;
    resultText_.clear();
    transferAnswered_ = transferStarted_ = dataDone_ = aborted_ = fileCreated_ = false;
    activeData_ = dataConnected_ = false;
    failureAfterData_.reset();
    passiveTarget_.clear();
    tls_ = FtpTlsPolicy(q->Tls, endpoint.host);
    tlsCertificate_.reset();
    tlsRefusal_.clear();
    restartAt_ = request == ftpReceiveAsync ? std::max<qint64>(q->RestartAt, 0) : 0;
    count_ = restartAt_;
    step_ = FtpStep::Connecting;

    timer_ = new QTimer;
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TFtpClientPrivate::timedOut);
    control_ = new QTcpSocket;
    watchControl(control_);
    connect(control_, &QTcpSocket::connected, this, &TFtpClientPrivate::controlConnected);
    restartTimer();
    // Connected from the event loop: a connection that fails at once (no route, refused)
    // reports from there too, never from inside DirectoryAsync or ReceiveAsync, so the
    // caller may finish setting up after the call returns.
    const quint64 generation = generation_;
    QTimer::singleShot(0, this, [this, generation, endpoint] {
        if (generation == generation_ && control_)
            control_->connectToHost(endpoint.host, endpoint.port);
    });
}

void TFtpClientPrivate::abort() {
    if (!busy())
        return;
    release();
    ++generation_;
    step_ = FtpStep::Idle;
}

bool TFtpClientPrivate::display(const QString &line) {
    if (!q->OnDisplay)
        return true;
    return callHandler([&] {
        QString msg = line;
        q->OnDisplay(msg);
    });
}

bool TFtpClientPrivate::send(const QString &command) {
    control_->write(toBytes8(command) + "\r\n");
    ++commandsSent_;
    restartTimer();
    return display(commandTraceLine(command));
}

void TFtpClientPrivate::restartTimer() {
    if (timer_ && q->Timeout > 0)
        timer_->start(q->Timeout * 1000);
}

void TFtpClientPrivate::controlConnected() {
    sessionConnected_ = true;
    step_ = FtpStep::Greeting;
    restartTimer();
    if (q->OnSessionConnected)
        callHandler([&] { q->OnSessionConnected(0); });
}

void TFtpClientPrivate::controlReadable() {
    restartTimer();
    replies_.feed(control_->readAll());
    processReplies();
}

// Handles every complete reply; false when the request ended meanwhile.
bool TFtpClientPrivate::processReplies() {
    while (std::optional<FtpReply> reply = replies_.takeReply()) {
        for (const QByteArray &line : reply->lines) {
            if (!display(QStringLiteral("< ") + fromBytes8(line)))
                return false;
        }
        const quint64 generation = generation_;
        const quint64 sent = commandsSent_;
        QPointer<TFtpClient> alive(q);
        handleReply(*reply);
        if (!alive || generation != generation_ || !busy())
            return false;
        // A reply that was already here before the next command went out cannot answer it.
        if (sent != commandsSent_ && step_ != FtpStep::Quit && replies_.hasReply()) {
            finish(ftpErrProtocol,
                   QCoreApplication::translate("TFtpClient", "Unexpected reply from the server: %1")
                       .arg(lastLineOf(*replies_.takeReply())));
            return false;
        }
    }
    if (replies_.failed()) {
        finish(ftpErrProtocol, replies_.error());
        return false;
    }
    return true;
}

void TFtpClientPrivate::controlFailed() {
    const QAbstractSocket::SocketError error = control_->error();
    const QString text = control_->errorString();
    // A reply that came with the close (421, the answer to QUIT) still counts.
    if (control_->bytesAvailable() > 0) {
        replies_.feed(control_->readAll());
        if (!processReplies())
            return;
    }
    if (step_ == FtpStep::Quit) {
        finish(result_, resultText_);
        return;
    }
    // No return to the clear: a handshake that fails ends the request.
    if (step_ == FtpStep::TlsHandshake)
        return finish(
            ftpErrTls,
            !tlsRefusal_.isEmpty()
                ? tlsRefusal_
                : QCoreApplication::translate("TFtpClient", "TLS handshake failed: %1").arg(text));
    if (step_ == FtpStep::Connecting && q->OnSessionConnected) {
        const quint16 code =
            error == QAbstractSocket::HostNotFoundError ? ftpErrHostLookup : ftpErrSocket;
        if (!callHandler([&] { q->OnSessionConnected(code); }))
            return;
    }
    if (error == QAbstractSocket::HostNotFoundError)
        finish(ftpErrHostLookup,
               QCoreApplication::translate("TFtpClient", "DNS lookup: %1").arg(text));
    else if (error == QAbstractSocket::RemoteHostClosedError && replies_.insideReply())
        finish(ftpErrProtocol,
               QCoreApplication::translate("TFtpClient", "Connection closed inside a reply."));
    else if (error == QAbstractSocket::RemoteHostClosedError)
        finish(ftpErrSocket,
               QCoreApplication::translate("TFtpClient", "Connection closed by the server."));
    else
        finish(ftpErrSocket, text);
}

FtpRequestPlan TFtpClientPrivate::plan() const {
    FtpRequestPlan plan;
    plan.listing = request_ != ftpReceiveAsync;
    plan.passive = q->Passive;
    plan.binary = q->Binary;
    plan.userName = q->UserName;
    plan.password = q->PassWord;
    plan.directory = q->HostDirName;
    plan.fileName = q->HostFileName;
    plan.restartAt = restartAt_;
    plan.tls = q->Tls.mode;
    return plan;
}

// Carries out what the step table decides for the reply.
void TFtpClientPrivate::handleReply(const FtpReply &reply) {
    if (step_ == FtpStep::Transfer && reply.code / 100 == 1)
        transferStarted_ = true;
    const FtpDecision decision = nextFtpStep(step_, plan(), reply);
    if (!decision.note.isEmpty() && !display(decision.note))
        return;
    switch (decision.action) {
    case FtpDecision::Action::Wait:
        return;
    case FtpDecision::Action::Send:
        step_ = decision.next;
        send(decision.command);
        return;
    case FtpDecision::Action::ListenActive:
        return openActivePort();
    case FtpDecision::Action::ConnectPassive:
        return connectPassive(decision.port, decision.namedAddress);
    case FtpDecision::Action::TransferAnswered:
        transferAnswered_ = true;
        return completeIfDone();
    case FtpDecision::Action::Quit:
        // A server that cuts a transfer it had begun (1xx) closes the data connection and
        // then replies (426, 451); its bytes may still wait to be read, so the failure waits
        // for their end. A refusal before the start (425, 550) ends at once.
        if (step_ == FtpStep::Transfer && transferStarted_ && dataStillDelivers()) {
            failureAfterData_.emplace(decision.error, decision.text);
            return restartTimer();
        }
        // 425: the server could not open the data connection.
        return quitWith(decision.error, decision.error == 425
                                            ? withDataConnectionHint(decision.text)
                                            : decision.text);
    case FtpDecision::Action::End:
        return finish(decision.error, decision.text);
    case FtpDecision::Action::QuitAnswered:
        return finish(result_, resultText_);
    case FtpDecision::Action::StartTls:
        return startTls();
    }
}

void TFtpClientPrivate::startTls() {
    // Bytes that came in the clear after the 234 are no reply of the encrypted session.
    if (replies_.hasReply() || replies_.insideReply() || control_->bytesAvailable() > 0)
        return finish(ftpErrProtocol,
                      QCoreApplication::translate(
                          "TFtpClient", "Unexpected bytes from the server after its reply to "
                                        "AUTH TLS; the session ends before the login."));
    const SysValue<QSslConfiguration> configuration = tls_.controlConfiguration();
    if (!configuration)
        return finish(ftpErrTls, configuration.errorText());
    QString why;
    QSslSocket *secure = takeOverControl(why);
    if (!secure)
        return finish(
            ftpErrTls,
            QCoreApplication::translate("TFtpClient", "TLS handshake failed: %1").arg(why));
    step_ = FtpStep::TlsHandshake;
    secure->setSslConfiguration(*configuration);
    secure->setPeerVerifyName(tls_.peerName());
    connect(secure, &QSslSocket::sslErrors, this, &TFtpClientPrivate::controlSslErrors);
    connect(secure, &QSslSocket::encrypted, this, &TFtpClientPrivate::controlEncrypted);
    if (!display(QStringLiteral("! ") +
                 QCoreApplication::translate("TFtpClient", "TLS handshake with %1...")
                     .arg(tls_.peerName())))
        return;
    restartTimer();
    secure->startClientEncryption();
}

// The encrypted socket on the plain one's connection: its descriptor is duplicated before
// the plain socket closes its own, so the connection stays up (closing one of two
// descriptors sends nothing). Nothing is left unread: startTls made sure of that. Null, and
// why, when that fails.
QSslSocket *TFtpClientPrivate::takeOverControl(QString &why) {
    const int descriptor =
        ::fcntl(static_cast<int>(control_->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    auto *secure = new QSslSocket;
    if (!secure->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState)) {
        why = secure->errorString();
        ::close(descriptor);
        delete secure;
        return nullptr;
    }
    releaseLater(control_);
    control_ = secure;
    watchControl(secure);
    return secure;
}

// The plain and the encrypted control socket are read and watched alike.
void TFtpClientPrivate::watchControl(QTcpSocket *socket) {
    socket->setReadBufferSize(kControlReadBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TFtpClientPrivate::controlReadable);
    connect(socket, &QTcpSocket::errorOccurred, this, &TFtpClientPrivate::controlFailed);
}

// A certificate that does not verify passes only when it is pinned; otherwise the handshake
// fails, and the request ends with the reason kept here.
void TFtpClientPrivate::controlSslErrors(const QList<QSslError> &errors) {
    QSslSocket *secure = secureControl();
    const QSslCertificate leaf = secure->peerCertificate();
    const QList<QSslError> ignored = tls_.errorsToIgnore(leaf, errors);
    if (!ignored.isEmpty()) {
        secure->ignoreSslErrors(ignored);
        return;
    }
    tlsRefusal_ = tls_.refusal(leaf, errors);
}

void TFtpClientPrivate::controlEncrypted() {
    QSslSocket *secure = secureControl();
    const QSslCertificate leaf = secure->peerCertificate();
    if (const QString refusal = tls_.refusalAfterHandshake(leaf); !refusal.isEmpty())
        return finish(ftpErrTls, refusal);
    tlsCertificate_ = leaf;
    restartTimer();
    if (!display(QStringLiteral("! ") + tls_.protectionLine(*secure)))
        return;
    const FtpDecision decision = ftpAfterTlsHandshake();
    step_ = decision.next;
    send(decision.command);
}

// Once the control connection is encrypted, so is every data connection, in the control
// connection's TLS session (PROT P).
void TFtpClientPrivate::encryptData() {
    if (!tlsCertificate_)
        return;
    data_->useTls({secureControl()->sslConfiguration(), tls_.peerName(), *tlsCertificate_});
}

// The data connection goes to the control connection's peer, whatever the server named:
// the address of a PASV reply is the server's claim (a private address behind NAT, or a
// third host a hostile server wants the client to reach).
void TFtpClientPrivate::connectPassive(quint16 port, const QHostAddress &named) {
    const QHostAddress peer = control_->peerAddress();
    if (!named.isNull() && !named.isEqual(peer, QHostAddress::TolerantConversion) &&
        !display(QStringLiteral("! ") +
                 QCoreApplication::translate("TFtpClient",
                                             "Ignoring the address %1 of the PASV reply; using %2")
                     .arg(named.toString(), peer.toString())))
        return;
    data_ = new FtpDataConnection(buffers_);
    encryptData();
    watchDataConnection();
    step_ = FtpStep::DataConnect;
    activeData_ = false;
    passiveTarget_ = peer.protocol() == QAbstractSocket::IPv6Protocol
                         ? QStringLiteral("[%1]:%2").arg(peer.toString()).arg(port)
                         : QStringLiteral("%1:%2").arg(peer.toString()).arg(port);
    restartTimer();
    data_->connectTo(peer, port);
}

void TFtpClientPrivate::openActivePort() {
    // Active mode on the control connection's own local address: the server accepts no
    // other, and the data connection must come from the control connection's peer.
    const QHostAddress local = control_->localAddress();
    data_ = new FtpDataConnection(buffers_);
    encryptData();
    if (const SysResult listening = data_->listen(local, control_->peerAddress()); !listening) {
        const QString text =
            QCoreApplication::translate("TFtpClient", "Cannot open a data port: %1")
                .arg(listening.errorText());
        releaseLater(data_);
        return quitWith(ftpErrDataConnection, text);
    }
    watchDataConnection();
    activeData_ = true;
    data_->onRefused = [this](const QHostAddress &from) {
        display(QStringLiteral("! ") +
                QCoreApplication::translate("TFtpClient", "Refused data connection from %1")
                    .arg(from.toString()));
    };
    step_ = FtpStep::Port;
    send(dataPortCommand(local, data_->port()));
}

void TFtpClientPrivate::watchDataConnection() {
    data_->onAccepted = [this] {
        dataAccepted();
    };
    data_->onData = [this](const ReceiveBuffer &piece) {
        dataArrived(piece);
    };
    data_->onEnd = [this] {
        dataEnded();
    };
    data_->onError = [this](const QString &text) {
        const bool connecting = step_ == FtpStep::DataConnect;
        releaseLater(data_);
        file_.abandon();
        if (failureAfterData_) // the server's own reply says more than the socket's error
            return quitWith(failureAfterData_->first, failureAfterData_->second);
        if (connecting)
            return quitWith(ftpErrDataConnection,
                            QCoreApplication::translate(
                                "TFtpClient", "Cannot open the data connection: the server's data "
                                              "port %1 cannot be reached (passive mode): %2")
                                .arg(passiveTarget_, text));
        quitWith(ftpErrSocket,
                 QCoreApplication::translate("TFtpClient", "Data connection: %1").arg(text));
    };
}

void TFtpClientPrivate::sendTransferCommand() {
    const FtpDecision decision = ftpTransferStart(plan());
    step_ = decision.next;
    send(decision.command);
}

void TFtpClientPrivate::dataAccepted() {
    dataConnected_ = true;
    restartTimer();
    // Passive mode: the transfer command goes out once the data connection is up.
    if (step_ == FtpStep::DataConnect)
        sendTransferCommand();
}

// The local file is made when the first byte arrives, or empty at the end of a successful
// empty transfer, so that a refused RETR leaves no file behind (some servers connect the
// data port before they answer RETR).
bool TFtpClientPrivate::createLocalFile() {
    if (fileCreated_)
        return true;
    fileCreated_ = true;
    const qint64 restartAt = plan().restartAt;
    if (q->LocalFileHandle >= 0) {
        const SysResult attached = file_.attach(q->LocalFileHandle, q->LocalFileName, restartAt);
        if (!attached)
            quitWith(ftpErrLocalFile, attached.errorText());
        return attached.ok();
    }
    if (q->LocalFileName.isEmpty()) {
        file_.discard();
        return true;
    }
    const SysResult created = restartAt > 0 ? file_.continueAt(q->LocalFileName, restartAt)
                                            : file_.create(q->LocalFileName);
    if (!created)
        quitWith(ftpErrLocalFile, created.errorText());
    return created.ok();
}

void TFtpClientPrivate::dataArrived(const ReceiveBuffer &piece) {
    const qsizetype size = piece.size();
    if (aborted_ || !createLocalFile())
        return;
    restartTimer();
    if (request_ == ftpDirectoryAsync && count_ + size > kMaxListingBytes) {
        releaseLater(data_);
        file_.abandon();
        return quitWith(
            ftpErrListingTooLarge,
            QCoreApplication::translate("TFtpClient", "The listing is larger than %1 bytes.")
                .arg(kMaxListingBytes));
    }
    if (q->ByteLimit >= 0 && count_ + size > q->ByteLimit) {
        releaseLater(data_);
        file_.abandon();
        return quitWith(ftpErrTooMuchData, QCoreApplication::translate(
                                               "TFtpClient", "The server sent more than %1 bytes.")
                                               .arg(q->ByteLimit));
    }
    if (const SysResult written = file_.write(piece.data(), size); !written) {
        releaseLater(data_);
        file_.abandon();
        return quitWith(ftpErrLocalFile, written.errorText());
    }
    count_ += size;
    if (q->OnDataReceived && !callHandler([&] { q->OnDataReceived(piece); }))
        return;
    bool abort = false;
    if (q->OnProgress && !callHandler([&] { q->OnProgress(count_, abort); }))
        return;
    if (abort)
        abortTransfer();
}

bool TFtpClientPrivate::dataStillDelivers() const {
    return data_ && !dataDone_ && !aborted_ &&
           (dataConnected_ || (activeData_ && data_->hasWaitingPeer()));
}

void TFtpClientPrivate::dataEnded() {
    restartTimer();
    releaseLater(data_);
    dataDone_ = true;
    if (failureAfterData_)
        return quitWith(failureAfterData_->first, failureAfterData_->second);
    if (const SysResult closed = file_.close(); !closed)
        return quitWith(ftpErrLocalFile, closed.errorText());
    completeIfDone();
}

void TFtpClientPrivate::abortTransfer() {
    // Closing the data connection early makes the server end the transfer: a failure
    // reply (426, 451) fails the request, a success reply (226) completes it.
    aborted_ = true;
    releaseLater(data_);
    file_.abandon();
    restartTimer();
    if (!display(QStringLiteral("! ") +
                 QCoreApplication::translate("TFtpClient", "Abort requested")))
        return;
    completeIfDone();
}

void TFtpClientPrivate::completeIfDone() {
    if (!transferAnswered_ || !(dataDone_ || aborted_))
        return;
    if (!aborted_ && !fileCreated_ && !createLocalFile())
        return;
    if (const SysResult closed = file_.close(); !closed)
        return quitWith(ftpErrLocalFile, closed.errorText());
    quitWith(0, QString());
}

// Ends the session politely: the request's outcome is kept while QUIT is answered.
void TFtpClientPrivate::quitWith(quint16 error, const QString &text) {
    releaseLater(data_);
    file_.abandon();
    result_ = error;
    resultText_ = text;
    step_ = FtpStep::Quit;
    send(QStringLiteral("QUIT"));
}

void TFtpClientPrivate::timedOut() {
    if (step_ == FtpStep::Quit)
        return finish(result_, resultText_);
    if (failureAfterData_)
        return finish(failureAfterData_->first, failureAfterData_->second);
    finish(ftpErrTimeout, timeoutText());
}

// What the timeout means: the server's data port cannot be reached (passive mode), the
// server's data connection never came (active mode), or the server went silent.
QString TFtpClientPrivate::timeoutText() const {
    if (step_ == FtpStep::DataConnect)
        return QCoreApplication::translate("TFtpClient",
                                           "Timeout: the server's data port %1 cannot be reached "
                                           "(passive mode); no answer for %2 seconds.")
            .arg(passiveTarget_, QString::number(q->Timeout));
    if (step_ == FtpStep::Transfer && activeData_ && !dataConnected_)
        return withDataConnectionHint(
            QCoreApplication::translate(
                "TFtpClient",
                "Timeout: the server did not open the data connection for %1 seconds.")
                .arg(q->Timeout));
    return QCoreApplication::translate("TFtpClient",
                                       "Timeout: no response from the server for %1 seconds.")
        .arg(q->Timeout);
}

// In active mode the server connects back to the client; a firewall or NAT on the way often
// drops that connection although every command is answered. The text then says so, and
// suggests passive mode unless the server refused it.
QString TFtpClientPrivate::withDataConnectionHint(const QString &text) const {
    if (step_ != FtpStep::Transfer || !activeData_ || dataConnected_)
        return text;
    if (q->Passive)
        return QCoreApplication::translate("TFtpClient",
                                           "%1 In active mode the server connects back to this "
                                           "computer, and a firewall or NAT may block that.")
            .arg(text);
    return QCoreApplication::translate("TFtpClient",
                                       "%1 In active mode the server connects back to this "
                                       "computer, and a firewall or NAT may block that; passive "
                                       "mode may work.")
        .arg(text);
}

void TFtpClientPrivate::release() {
    releaseLater(timer_);
    releaseLater(data_);
    releaseLater(control_);
    file_.abandon();
}

// The request's end: everything is closed and the component idle before the events run.
void TFtpClientPrivate::finish(quint16 error, const QString &text) {
    release();
    step_ = FtpStep::Idle;
    ++generation_;
    errorMessage_ = text;
    const TFtpRequest request = request_;
    if (sessionConnected_ && q->OnSessionClosed) {
        sessionConnected_ = false;
        if (!callHandler([&] { q->OnSessionClosed(0); }))
            return;
    }
    if (q->OnRequestDone) {
        const EventScope running;
        q->OnRequestDone(request, error);
    }
}

TFtpClient::TFtpClient(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<TFtpClientPrivate>(this)) {}

TFtpClient::~TFtpClient() = default;

QString TFtpClient::ErrorMessage() const {
    return d->errorMessage();
}

int TFtpClient::eventsRunning() {
    return eventsRunningHere;
}

bool TFtpClient::Busy() const {
    return d->busy();
}

const ReceiveBufferPool &TFtpClient::receiveBuffers() const {
    return d->buffers();
}

void TFtpClient::DirectoryAsync() {
    d->start(ftpDirectoryAsync);
}

void TFtpClient::ReceiveAsync() {
    d->start(ftpReceiveAsync);
}

void TFtpClient::Abort() {
    d->abort();
}
