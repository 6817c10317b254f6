#pragma once

// The steps of an FTP session as a table: given the current step, what the request asks
// for and one complete reply, what the client does next. No sockets, timers or files: the
// client carries the decision out.

#include "common/core/TlsSettings.h"
#include "ftpclient/FtpReplyAssembler.h"

#include <QHostAddress>
#include <QString>

enum class FtpStep {
    Idle,
    Connecting,
    Greeting,
    TlsFeat,      // the features asked for before the login, for AUTH TLS
    AuthTls,      // AUTH TLS sent
    TlsHandshake, // the control connection's TLS handshake runs
    Pbsz,         // PBSZ 0 sent
    Prot,         // PROT P sent
    User,
    Pass,
    Feat, // the server's features, asked for after the login
    Opts, // OPTS UTF8 ON, sent when the features list UTF8
    Cwd,
    Type,
    Epsv,
    Pasv,
    DataConnect, // passive mode: the data connection is being opened
    Port,
    Rest, // REST sent: the transfer command follows its 350
    Transfer,
    Quit
};

// What a request asks for, as far as the steps depend on it.
struct FtpRequestPlan {
    bool listing = false; // LIST; otherwise TYPE and RETR fileName
    bool passive = true;  // EPSV, then PASV, then active mode; otherwise active mode
    bool binary = true;   // TYPE I; otherwise TYPE A
    QString userName;
    QString password;
    QString directory;    // CWD target; empty: no CWD
    QString fileName;     // RETR argument
    qint64 restartAt = 0; // > 0: REST restartAt right before RETR (a resumed download)
    // Off: USER right after the greeting. Otherwise FEAT first, then AUTH TLS, the handshake,
    // PBSZ 0 and PROT P before USER, as far as the server offers them and the mode allows.
    FtpTlsMode tls = FtpTlsMode::Off;
};

struct [[nodiscard]] FtpDecision {
    enum class Action {
        Wait,             // a preliminary reply: the final one follows
        Send,             // send command and go to next
        ListenActive,     // listen on a data port, send PORT/EPRT naming it, go to Port
        ConnectPassive,   // connect to the control peer's port, go to DataConnect
        TransferAnswered, // the transfer's control side succeeded; the data side may follow
        Quit,             // send QUIT; the request ends with error and text once it is answered
        End,              // end at once with error and text, no QUIT
        QuitAnswered,     // the answer to QUIT: end with the outcome kept
        StartTls,         // start the control connection's TLS handshake, go to TlsHandshake
    };

    Action action = Action::Wait;
    FtpStep next = FtpStep::Idle; // Send
    QString command;              // Send
    quint16 port = 0;             // ConnectPassive
    // ConnectPassive after PASV: the address the server named, which is not used (null
    // after EPSV, which names none).
    QHostAddress namedAddress;
    quint16 error = 0; // Quit, End
    QString text;      // Quit, End
    QString note;      // a trace line to show before acting (empty: none)

    static FtpDecision wait() { return {}; }
    static FtpDecision send(FtpStep next, const QString &command);
    static FtpDecision listenActive(const QString &note = QString());
    static FtpDecision connectPassive(quint16 port, const QHostAddress &named = QHostAddress());
    static FtpDecision transferAnswered();
    static FtpDecision quit(quint16 error, const QString &text);
    static FtpDecision end(quint16 error, const QString &text);
    static FtpDecision quitAnswered();
    static FtpDecision startTls();

    bool operator==(const FtpDecision &) const = default;
};

// What the client does on reply in step. A 421 ends the session at any step without QUIT;
// a code outside 100 to 599, or a reply in a step that waits for none, is a protocol error.
FtpDecision nextFtpStep(FtpStep step, const FtpRequestPlan &plan, const FtpReply &reply);

// What follows the control connection's TLS handshake: PBSZ 0.
FtpDecision ftpAfterTlsHandshake();

// LIST or RETR, sent once the data connection can take the transfer.
QString ftpTransferCommand(const FtpRequestPlan &plan);
// What goes out once the data connection can take the transfer: REST (RFC 3659) for a
// resumed download, which must come right before its RETR, or the transfer command.
FtpDecision ftpTransferStart(const FtpRequestPlan &plan);
