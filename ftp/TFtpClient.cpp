/*
 * Runs one FTP request at a time, a directory listing or a file download, and writes what arrives
 * to a local file. A request moves from step to step: each reply on the control connection selects
 * the next command, while the data connection delivers the bytes. The transfer succeeds only when
 * the server's success reply and the end of the data, or a requested stop, have both been seen, in
 * either order. Most outcomes are stored while QUIT is answered; timeouts, lost control
 * connections and protocol errors end the request directly. Event handlers may abort, restart or
 * destroy the client, so code that goes on after one first checks that its request still exists.
 */
#include "ftp/TFtpClient.h"

#include "common/MwError.h"
#include "common/Text8.h"
#include "ftp/FtpCommands.h"
#include "ftp/FtpDataConnection.h"
#include "ftp/FtpEndpoint.h"
#include "ftp/FtpLocalFile.h"
#include "ftp/FtpPassiveReply.h"
#include "ftp/FtpRelease.h"
#include "ftp/FtpReplyAssembler.h"
#include "ftp/ListingParser.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// What the control socket buffers at most between two reads; replies past what the reply
// assembler holds are a protocol error.
constexpr qint64 kControlReadBufferBytes = 64 * 1024;

// The reply must hold at least one line. Of a multi-line reply only the final line becomes the
// error text.
QString lastLineOf(const FtpReply &reply) {
    return fromBytes8(reply.lines.constLast());
}

} // namespace

// One request at a time: the steps of the session, driven by the server's replies, the
// data connection and the no-progress timer.
class TFtpClientPrivate : public QObject {
public:
    // A passive download with a password and a directory takes Connecting, Greeting, User, Pass,
    // Cwd, Type, Epsv, DataConnect, Transfer, Quit. Active mode has Port in place of Epsv and
    // DataConnect. Pass, Cwd and Type are left out when the login, the directory or the kind of
    // request does not need them.
    enum class Step {
        Idle,
        Connecting,
        Greeting,
        User,
        Pass,
        Cwd,
        Type,
        Epsv,
        Pasv,
        DataConnect,
        Port,
        Transfer,
        Quit
    };

    explicit TFtpClientPrivate(TFtpClient *owner)
        : q(owner) {}
    // The sockets and the timer are created without a parent, so they have to be let go here when
    // the client is destroyed in the middle of a request.
    ~TFtpClientPrivate() override { release(); }

    void start(TFtpRequest request);
    void abort();
    bool busy() const { return step_ != Step::Idle; }
    const QString &errorMessage() const { return errorMessage_; }

private:
    // Runs an event handler; false when the handler ended this request (Abort, a new
    // request, or the component destroyed). The caller then returns at once.
    template <typename F> bool callHandler(F &&handler) {
        QPointer<TFtpClient> alive(q);
        // Taken before the handler runs: start(), abort() and finish() each raise generation_, so
        // a changed number means the request that called the handler is over, even if a new one is
        // already running.
        const quint64 generation = generation_;
        handler();
        // The pointer has to be tested first. Once the client is destroyed this object is gone
        // with it, and generation_ may no longer be read.
        return alive && generation == generation_;
    }
    bool display(const QString &line);
    bool send(const QString &command);

    void checkArguments() const;
    void controlConnected();
    void controlReadable();
    void controlFailed();
    bool processReplies();
    void handleReply(const FtpReply &reply);
    void afterLogin();
    void afterDirectory();
    void openDataPort();
    void passiveReply(const FtpReply &reply);
    void connectPassive(quint16 port);
    void openActivePort();
    void watchDataConnection();
    void sendTransferCommand();
    void dataAccepted();
    bool createLocalFile();
    void dataArrived(const char *data, qsizetype size);
    void dataEnded();
    void abortTransfer();
    void completeIfDone();
    void failWithReply(const FtpReply &reply);
    void quitWith(quint16 error, const QString &text);
    void timedOut();
    void restartTimer();
    void finish(quint16 error, const QString &text);
    void release();

    TFtpClient *q;
    Step step_ = Step::Idle;
    TFtpRequest request_ = ftpNone;
    quint64 generation_ = 0;
    // Lets processReplies() tell whether handling a reply sent a new command.
    quint64 commandsSent_ = 0;
    // These objects have no parent and are held through QPointer, which becomes null when its
    // object is deleted; release() lets go of all three.
    QPointer<QTcpSocket> control_;
    QPointer<FtpDataConnection> data_;
    QPointer<QTimer> timer_;
    FtpReplyAssembler replies_;
    FtpLocalFile file_;
    QString errorMessage_;
    // Set once the control connection is up, so that OnSessionClosed follows only a session that
    // really opened.
    bool sessionConnected_ = false;
    // The outcome kept while QUIT runs.
    quint16 result_ = 0;
    QString resultText_;
    // The transfer.
    bool transferAnswered_ = false; // 226/250 seen
    bool dataDone_ = false;         // the data connection ended after all its bytes
    bool aborted_ = false;          // OnProgress asked to stop
    bool fileCreated_ = false;      // the local file was made (or its making failed)
    // Bytes written to the local file so far, the number OnProgress receives.
    qint64 count_ = 0;
};

// Most of these values become part of a command line that CR LF ends. A directory of "a", CR LF,
// "QUIT" would otherwise go out as two commands, and the replies would no longer match the steps.
// The local name is never sent, so only a NUL is refused there.
void TFtpClientPrivate::checkArguments() const {
    const std::pair<const char *, const QString *> arguments[] = {
        {"host name", &q->HostName},     {"directory", &q->HostDirName},
        {"file name", &q->HostFileName}, {"user name", &q->UserName},
        {"password", &q->PassWord},      {"port", &q->Port},
    };
    for (const auto &[what, value] : arguments) {
        if (hasLineBreakOrNul(*value))
            throw MwError(QStringLiteral("Invalid FTP %1: it holds a line break or NUL.")
                              .arg(QLatin1String(what)));
    }
    if (q->LocalFileName.contains(QChar(0)))
        throw MwError(QStringLiteral("Invalid local file name: it holds a NUL."));
}

// The checks come before the first change of state, so a call they refuse throws and leaves a
// running request, or the last error message, as it was. Success only means that connecting has
// begun; the outcome comes through OnRequestDone.
void TFtpClientPrivate::start(TFtpRequest request) {
    if (busy())
        throw MwError(QStringLiteral("The FTP client is busy with another request."));
    if (q->HostName.trimmed().isEmpty())
        throw MwError(QStringLiteral("DNS lookup: invalid host name."));
    checkArguments();
    const FtpEndpoint endpoint = parseFtpEndpoint(q->HostName, q->Port);

    ++generation_;
    request_ = request;
    errorMessage_.clear();
    // A fresh assembler, so that half a reply left from an earlier session cannot run into this
    // one's greeting.
    replies_ = FtpReplyAssembler((q->Options & ftpAcceptLF) != 0);
    sessionConnected_ = false;
    result_ = 0;
    resultText_.clear();
    transferAnswered_ = dataDone_ = aborted_ = fileCreated_ = false;
    count_ = 0;
    step_ = Step::Connecting;

    timer_ = new QTimer;
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TFtpClientPrivate::timedOut);
    control_ = new QTcpSocket;
    control_->setReadBufferSize(kControlReadBufferBytes);
    connect(control_, &QTcpSocket::connected, this, &TFtpClientPrivate::controlConnected);
    connect(control_, &QTcpSocket::readyRead, this, &TFtpClientPrivate::controlReadable);
    connect(control_, &QTcpSocket::errorOccurred, this, &TFtpClientPrivate::controlFailed);
    restartTimer();
    control_->connectToHost(endpoint.host, endpoint.port);
}

// Ends the request at once, without QUIT and without OnSessionClosed or OnRequestDone. Raising
// generation_ tells a handler call still on the stack that its request is over.
void TFtpClientPrivate::abort() {
    if (!busy())
        return;
    release();
    ++generation_;
    step_ = Step::Idle;
}

bool TFtpClientPrivate::display(const QString &line) {
    if (!q->OnDisplay)
        return true;
    return callHandler([&] {
        QString msg = line;
        q->OnDisplay(msg);
    });
}

// Callers set step_ before sending and do nothing afterwards: the display handler runs in here and
// may abort or start another request, whose state a later assignment would overwrite.
bool TFtpClientPrivate::send(const QString &command) {
    control_->write(toBytes8(command) + "\r\n");
    ++commandsSent_;
    restartTimer();
    return display(commandTraceLine(command));
}

// Starting a running single-shot timer begins its interval again, so Timeout limits the silence
// and not the whole transfer. With Timeout 30, each call allows another 30,000 ms; zero or less
// starts no timer.
void TFtpClientPrivate::restartTimer() {
    if (timer_ && q->Timeout > 0)
        timer_->start(q->Timeout * 1000);
}

// Nothing is sent yet: USER waits for the server's greeting, which arrives through
// controlReadable().
void TFtpClientPrivate::controlConnected() {
    sessionConnected_ = true;
    step_ = Step::Greeting;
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
        // The handling may have destroyed the client, replaced the request or finished it. In each
        // case replies_ no longer belongs to this loop.
        if (!alive || generation != generation_ || !busy())
            return false;
        // A reply that was already here before the next command went out cannot answer it.
        if (sent != commandsSent_ && step_ != Step::Quit && replies_.hasReply()) {
            // For example, 220 and 331 arrive in one read: the 220 makes USER go out, but the 331
            // was there already and cannot be its answer. Accepting it would shift each later
            // reply by one step. After QUIT this does not matter, as the outcome is already
            // stored.
            finish(ftpErrProtocol, QStringLiteral("Unexpected reply from the server: ") +
                                       lastLineOf(*replies_.takeReply()));
            return false;
        }
    }
    // Looked at only after the loop, so complete replies received ahead of the malformed part are
    // still acted on.
    if (replies_.failed()) {
        finish(ftpErrProtocol, replies_.error());
        return false;
    }
    return true;
}

void TFtpClientPrivate::controlFailed() {
    // Both are copied first, because processing the remaining replies can finish the request and
    // release the socket.
    const QAbstractSocket::SocketError error = control_->error();
    const QString text = control_->errorString();
    // A reply that came with the close (421, the answer to QUIT) still counts.
    if (control_->bytesAvailable() > 0) {
        replies_.feed(control_->readAll());
        if (!processReplies())
            return;
    }
    // The outcome was settled before QUIT, so a server that closes without answering does not turn
    // a finished download into a failure.
    if (step_ == Step::Quit) {
        finish(result_, resultText_);
        return;
    }
    // A failed connection is reported to OnSessionConnected with its error code. No
    // OnSessionClosed follows, since sessionConnected_ is still false.
    if (step_ == Step::Connecting && q->OnSessionConnected) {
        const quint16 code =
            error == QAbstractSocket::HostNotFoundError ? ftpErrHostLookup : ftpErrSocket;
        if (!callHandler([&] { q->OnSessionConnected(code); }))
            return;
    }
    if (error == QAbstractSocket::HostNotFoundError)
        finish(ftpErrHostLookup, QStringLiteral("DNS lookup: %1").arg(text));
    else if (error == QAbstractSocket::RemoteHostClosedError && replies_.insideReply())
        finish(ftpErrProtocol, QStringLiteral("Connection closed inside a reply."));
    else if (error == QAbstractSocket::RemoteHostClosedError)
        finish(ftpErrSocket, QStringLiteral("Connection closed by the server."));
    else
        finish(ftpErrSocket, text);
}

void TFtpClientPrivate::handleReply(const FtpReply &reply) {
    const int code = reply.code;
    // The first digit gives the class: 226 / 100 is 2, success; 150 / 100 is 1, more to come; 4
    // and 5 are failures.
    const int kind = code / 100;
    if (code == 421) { // the server is closing: stop, no QUIT
        finish(421, lastLineOf(reply));
        return;
    }
    switch (step_) {
    case Step::Greeting:
        if (kind == 1)
            return; // 120: ready in a while, the 220 follows
        if (kind != 2)
            return failWithReply(reply);
        step_ = Step::User;
        send(QStringLiteral("USER ") + q->UserName);
        return;
    case Step::User:
        // 331 asks for a password. A 2xx such as 230 means the user name was enough, and PASS is
        // skipped. Any other code, 332 included, fails the request.
        if (code == 331) {
            step_ = Step::Pass;
            send(QStringLiteral("PASS ") + q->PassWord);
        } else if (kind == 2) {
            afterLogin();
        } else {
            failWithReply(reply);
        }
        return;
    case Step::Pass:
        if (kind == 2)
            return afterLogin();
        return failWithReply(reply);
    case Step::Cwd:
        if (kind == 2)
            return afterDirectory();
        return failWithReply(reply);
    case Step::Type:
        if (kind == 2)
            return openDataPort();
        return failWithReply(reply);
    case Step::Epsv:
    case Step::Pasv:
        return passiveReply(reply);
    case Step::Port:
        if (kind != 2)
            return failWithReply(reply);
        return sendTransferCommand();
    case Step::Transfer:
        // A preliminary reply such as 150 only announces the data; the final reply is still to
        // come.
        if (kind == 1)
            return;
        if (kind == 2) {
            transferAnswered_ = true;
            return completeIfDone();
        }
        return failWithReply(reply);
    // The first reply here ends the request, even if it is a late answer to the transfer command,
    // because result_ already holds the outcome.
    case Step::Quit:
        finish(result_, resultText_);
        return;
    case Step::Idle:
    case Step::Connecting:
    // No command is waiting for an answer while the data connection is being opened, so a reply
    // here means the two sides are out of step. The request then ends without QUIT.
    case Step::DataConnect:
        break;
    }
    finish(ftpErrProtocol,
           QStringLiteral("Unexpected reply from the server: ") + lastLineOf(reply));
}

void TFtpClientPrivate::afterLogin() {
    if (q->HostDirName.isEmpty())
        return afterDirectory();
    step_ = Step::Cwd;
    send(QStringLiteral("CWD ") + q->HostDirName);
}

// Only a download sets the transfer type; a listing goes straight to the data port.
void TFtpClientPrivate::afterDirectory() {
    if (request_ != ftpReceiveAsync)
        return openDataPort();
    step_ = Step::Type;
    send(q->Binary ? QStringLiteral("TYPE I") : QStringLiteral("TYPE A"));
}

void TFtpClientPrivate::openDataPort() {
    if (!q->Passive)
        return openActivePort();
    step_ = Step::Epsv;
    send(QStringLiteral("EPSV"));
}

// EPSV first, PASV when EPSV is refused, active mode when both are.
void TFtpClientPrivate::passiveReply(const FtpReply &reply) {
    const bool extended = step_ == Step::Epsv;
    // Only a 5xx counts as a refusal. A 500 to EPSV leads to PASV, and a 502 to that leads to
    // active mode; a 425 ends the request instead of trying the next mode.
    if (reply.code / 100 == 5) {
        if (extended) {
            step_ = Step::Pasv;
            send(QStringLiteral("PASV"));
            return;
        }
        if (!display(QStringLiteral("! The server refuses passive mode; using active mode")))
            return;
        return openActivePort();
    }
    if (reply.code != (extended ? 229 : 227))
        return failWithReply(reply);
    const QByteArray text = reply.lines.join('\n');
    if (extended) {
        if (const std::optional<quint16> port = extendedPassivePort(text))
            return connectPassive(*port);
    } else if (const std::optional<FtpPassiveTarget> target = passiveTarget(text)) {
        // Only the port is used: the address is the server's claim (a private address
        // behind NAT, or a third host a hostile server wants the client to reach).
        const QHostAddress peer = control_->peerAddress();
        // The tolerant comparison treats an IPv4 address and its IPv4-mapped IPv6 form as equal,
        // so a dual-stack socket causes no needless notice. The mismatch alone does not stop the
        // transfer.
        if (!target->address.isEqual(peer, QHostAddress::TolerantConversion) &&
            !display(QStringLiteral("! Ignoring the address %1 of the PASV reply; using %2")
                         .arg(target->address.toString(), peer.toString())))
            return;
        return connectPassive(target->port);
    }
    // Reached when the code was right but no usable port could be read from the text.
    quitWith(ftpErrProtocol, QStringLiteral("Invalid reply from the server: ") + lastLineOf(reply));
}

// The data connection goes to the control connection's peer, whatever the server named.
void TFtpClientPrivate::connectPassive(quint16 port) {
    data_ = new FtpDataConnection;
    watchDataConnection();
    step_ = Step::DataConnect;
    restartTimer();
    data_->connectTo(control_->peerAddress(), port);
}

void TFtpClientPrivate::openActivePort() {
    // Active mode on the control connection's own local address: the server accepts no
    // other, and the data connection must come from the control connection's peer.
    const QHostAddress local = control_->localAddress();
    data_ = new FtpDataConnection;
    if (!data_->listen(local, control_->peerAddress())) {
        // The text is taken before the data connection that holds it is released.
        const QString text = QStringLiteral("Cannot open a data port: ") + data_->listenError();
        releaseLater(data_);
        return quitWith(ftpErrDataConnection, text);
    }
    watchDataConnection();
    // A refused peer is only shown; the step stays as it is and the request goes on waiting for
    // the server's own connection.
    data_->onRefused = [this](const QHostAddress &from) {
        display(QStringLiteral("! Refused data connection from ") + from.toString());
    };
    step_ = Step::Port;
    send(dataPortCommand(local, data_->port()));
}

void TFtpClientPrivate::watchDataConnection() {
    data_->onAccepted = [this] {
        dataAccepted();
    };
    data_->onData = [this](const char *bytes, qsizetype size) {
        dataArrived(bytes, size);
    };
    data_->onEnd = [this] {
        dataEnded();
    };
    data_->onError = [this](const QString &text) {
        // Read before quitWith() changes step_: it separates a connection that never opened
        // (ftpErrDataConnection) from one that broke later (ftpErrSocket).
        const bool connecting = step_ == Step::DataConnect;
        releaseLater(data_);
        file_.close();
        if (connecting)
            return quitWith(ftpErrDataConnection,
                            QStringLiteral("Cannot open the data connection: ") + text);
        quitWith(ftpErrSocket, QStringLiteral("Data connection: ") + text);
    };
}

void TFtpClientPrivate::sendTransferCommand() {
    step_ = Step::Transfer;
    send(request_ == ftpDirectoryAsync ? QStringLiteral("LIST")
                                       : QStringLiteral("RETR ") + q->HostFileName);
}

void TFtpClientPrivate::dataAccepted() {
    restartTimer();
    // Passive mode: the transfer command goes out once the data connection is up.
    if (step_ == Step::DataConnect)
        sendTransferCommand();
}

// The local file is made when the first byte arrives, or empty at the end of a successful
// empty transfer, so that a refused RETR leaves no file behind (some servers connect the
// data port before they answer RETR).
bool TFtpClientPrivate::createLocalFile() {
    if (fileCreated_)
        return true;
    // Set before the attempt, so the file is created at most once per request and a later call
    // cannot start it over.
    fileCreated_ = true;
    if (file_.create(q->LocalFileName))
        return true;
    quitWith(ftpErrLocalFile, file_.errorText());
    return false;
}

void TFtpClientPrivate::dataArrived(const char *bytes, qsizetype size) {
    if (aborted_ || !createLocalFile())
        return;
    restartTimer();
    // Checked before writing, so the file never grows past the limit; a listing of exactly
    // kMaxListingBytes is accepted.
    if (request_ == ftpDirectoryAsync && count_ + size > kMaxListingBytes) {
        releaseLater(data_);
        file_.close();
        return quitWith(
            ftpErrListingTooLarge,
            QStringLiteral("The listing is larger than %1 bytes.").arg(kMaxListingBytes));
    }
    if (!file_.write(bytes, size)) {
        releaseLater(data_);
        file_.close();
        return quitWith(ftpErrLocalFile, file_.errorText());
    }
    count_ += size;
    // The bytes are written and counted before the handlers see them. Each handler may end the
    // request, so nothing of it is touched after a false result.
    if (q->OnDataReceived && !callHandler([&] { q->OnDataReceived(bytes, size); }))
        return;
    bool abort = false;
    if (q->OnProgress && !callHandler([&] { q->OnProgress(count_, abort); }))
        return;
    if (abort)
        abortTransfer();
}

void TFtpClientPrivate::dataEnded() {
    restartTimer();
    releaseLater(data_);
    dataDone_ = true;
    // A failed close fails the download, even if the server has reported success or does so later.
    if (!file_.close())
        return quitWith(ftpErrLocalFile, file_.errorText());
    completeIfDone();
}

void TFtpClientPrivate::abortTransfer() {
    // Closing the data connection early makes the server end the transfer: a failure
    // reply (426, 451) fails the request, a success reply (226) completes it.
    aborted_ = true;
    releaseLater(data_);
    file_.close();
    restartTimer();
    if (!display(QStringLiteral("! Abort requested")))
        return;
    // The success reply may have come before the last bytes were read. No further reply would then
    // arrive to complete the request, so it is completed here.
    completeIfDone();
}

// Called from each side, as the 226 and the end of the data can come in either order; the first
// call returns and the second completes. After a requested stop, no empty file is created.
void TFtpClientPrivate::completeIfDone() {
    if (!transferAnswered_ || !(dataDone_ || aborted_))
        return;
    if (!aborted_ && !fileCreated_ && !createLocalFile())
        return;
    if (!file_.close())
        return quitWith(ftpErrLocalFile, file_.errorText());
    quitWith(0, QString());
}

// The server's code becomes the request's error unchanged: a 550 to RETR reaches OnRequestDone as
// 550.
void TFtpClientPrivate::failWithReply(const FtpReply &reply) {
    quitWith(static_cast<quint16>(reply.code), lastLineOf(reply));
}

// Ends the session politely: the request's outcome is kept while QUIT is answered.
void TFtpClientPrivate::quitWith(quint16 error, const QString &text) {
    releaseLater(data_);
    file_.close();
    result_ = error;
    resultText_ = text;
    step_ = Step::Quit;
    send(QStringLiteral("QUIT"));
}

// A server that leaves QUIT unanswered only delays the end; the stored outcome is reported, not a
// timeout.
void TFtpClientPrivate::timedOut() {
    if (step_ == Step::Quit)
        return finish(result_, resultText_);
    finish(ftpErrTimeout,
           QStringLiteral("Timeout: no response from the server for %1 seconds.").arg(q->Timeout));
}

void TFtpClientPrivate::release() {
    releaseLater(timer_);
    releaseLater(data_);
    releaseLater(control_);
    file_.close();
}

// The request's end: everything is closed and the component idle before the events run.
void TFtpClientPrivate::finish(quint16 error, const QString &text) {
    release();
    step_ = Step::Idle;
    ++generation_;
    errorMessage_ = text;
    // Copied because OnSessionClosed may start another request. text can refer to resultText_,
    // which start() clears, so it is stored above and not used after the events.
    const TFtpRequest request = request_;
    if (sessionConnected_ && q->OnSessionClosed) {
        // Cleared before the call, so that one session reports its close only once.
        sessionConnected_ = false;
        if (!callHandler([&] { q->OnSessionClosed(0); }))
            return;
    }
    if (q->OnRequestDone)
        q->OnRequestDone(request, error);
}

TFtpClient::TFtpClient(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<TFtpClientPrivate>(this)) {}

// Defined here because destroying the unique_ptr needs the complete TFtpClientPrivate, whose
// destructor releases a request still running.
TFtpClient::~TFtpClient() = default;

QString TFtpClient::ErrorMessage() const {
    return d->errorMessage();
}

bool TFtpClient::Busy() const {
    return d->busy();
}

// Returns as soon as connecting has begun, and throws when a request is running or an argument is
// refused.
void TFtpClient::DirectoryAsync() {
    d->start(ftpDirectoryAsync);
}

void TFtpClient::ReceiveAsync() {
    d->start(ftpReceiveAsync);
}

void TFtpClient::Abort() {
    d->abort();
}
