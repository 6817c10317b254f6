/*
 * Works out what an FTP session does next from the current step, the request plan and one complete
 * reply, and returns it as an FtpDecision. nextFtpStep switches on the step, and small helpers
 * chain the stages: optional TLS, login, features, directory, type, data port, transfer. Nothing
 * is kept between calls, so the caller holds the step and moves it on as each decision says. Two
 * transitions start without a reply: ftpAfterTlsHandshake once the handshake is done, and
 * ftpTransferStart once the data connection can take the transfer.
 */
#include "ftpclient/FtpSteps.h"

#include "common/core/Text8.h"
#include "ftpclient/FtpErrors.h"
#include "ftpclient/FtpPassiveReply.h"

#include <QCoreApplication>

namespace {

// The last line of a multi-line reply is the one that closes it with code and text. constLast must
// not be called on an empty list, hence the check.
QString lastLineOf(const FtpReply &reply) {
    return reply.lines.isEmpty() ? QString() : fromBytes8(reply.lines.constLast());
}

// The server's own code becomes the error: a 550 to CWD ends the request with error 550 and the
// reply's last line. The cast loses nothing, because nextFtpStep has already turned away codes
// outside 100 to 599.
FtpDecision failWith(const FtpReply &reply) {
    return FtpDecision::quit(static_cast<quint16>(reply.code), lastLineOf(reply));
}

// Reports ftpErrProtocol instead of the reply's code, since even a 2xx is an error in a step that
// waits for no reply. Unlike failWith it ends without QUIT.
FtpDecision unexpected(const FtpReply &reply) {
    return FtpDecision::end(ftpErrProtocol, QCoreApplication::translate(
                                                "FtpSteps", "Unexpected reply from the server: %1")
                                                .arg(lastLineOf(reply)));
}

FtpDecision openDataPort(const FtpRequestPlan &plan) {
    if (!plan.passive)
        return FtpDecision::listenActive();
    return FtpDecision::send(FtpStep::Epsv, QStringLiteral("EPSV"));
}

// A listing goes straight to the data port. A download sends TYPE first, and the 2xx to it leads
// to openDataPort as well, so both paths meet there.
FtpDecision afterDirectory(const FtpRequestPlan &plan) {
    if (plan.listing)
        return openDataPort(plan);
    return FtpDecision::send(FtpStep::Type,
                             plan.binary ? QStringLiteral("TYPE I") : QStringLiteral("TYPE A"));
}

// After the login and the features: CWD, or what follows it when no directory is asked for.
FtpDecision changeDirectory(const FtpRequestPlan &plan) {
    if (plan.directory.isEmpty())
        return afterDirectory(plan);
    return FtpDecision::send(FtpStep::Cwd, QStringLiteral("CWD ") + plan.directory);
}

// True when a FEAT reply lists UTF8 (RFC 2640): one feature a line between the first and
// the last, each line starting with a space.
bool listsUtf8(const FtpReply &reply) {
    // Skips the first and last lines: of three lines only index 1 is looked at, and a reply of one
    // line or none never enters the loop.
    for (qsizetype i = 1; i + 1 < reply.lines.size(); ++i)
        if (reply.lines[i].trimmed().compare("UTF8", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when a FEAT reply offers AUTH TLS (RFC 4217): a line "AUTH" with "TLS" among its
// mechanisms, which are separated by semicolons ("AUTH TLS;TLS-C;SSL").
bool offersAuthTls(const FtpReply &reply) {
    for (qsizetype i = 1; i + 1 < reply.lines.size(); ++i) {
        const QByteArray line = reply.lines[i].trimmed();
        // The size test has to come first, because first(5) and sliced(5) need at least five
        // bytes. A bare "AUTH" is four bytes long and is passed over.
        if (line.size() < 5 || !line.first(5).toUpper().startsWith("AUTH "))
            continue;
        // Whole mechanisms are compared: "AUTH TLS;TLS-C;SSL" is cut to "TLS;TLS-C;SSL" and
        // matches at its first part, while a line with only "TLS-C" does not match.
        for (const QByteArray &mechanism : line.sliced(5).split(';'))
            if (mechanism.trimmed().compare("TLS", Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The note travels in the same decision as the command, so the trace can show why the session is
// unencrypted before USER goes out.
FtpDecision sendUser(const FtpRequestPlan &plan, const QString &note = QString()) {
    FtpDecision d = FtpDecision::send(FtpStep::User, QStringLiteral("USER ") + plan.userName);
    d.note = note;
    return d;
}

// The server offers no encryption or refuses it: the clear in auto, the end in require.
FtpDecision withoutTls(const FtpRequestPlan &plan, const QString &autoNote,
                       const QString &requireText) {
    // Reached before USER is sent, so in require mode neither the user name nor the password has
    // gone out in the clear.
    if (plan.tls == FtpTlsMode::Require)
        return FtpDecision::quit(ftpErrTls, requireText);
    return sendUser(plan, QStringLiteral("! ") + autoNote);
}

// A refusal of PBSZ or PROT: the session is encrypted but its data connections could not
// be, so it ends before the login in every mode.
FtpDecision dataProtectionRefused(const FtpReply &reply) {
    return FtpDecision::quit(
        ftpErrTls, QCoreApplication::translate(
                       "FtpSteps", "The server refuses to encrypt the data connections (%1); the "
                                   "session ends before the login.")
                       .arg(lastLineOf(reply)));
}

// EPSV first, PASV when EPSV is refused, active mode when both are.
FtpDecision passiveReply(bool extended, const FtpReply &reply) {
    // Any 5xx counts as a refusal of the command and moves on to the next way of opening a data
    // connection. A 4xx, such as 425, does not: it fails the request below.
    if (reply.code / 100 == 5) {
        if (extended)
            return FtpDecision::send(FtpStep::Pasv, QStringLiteral("PASV"));
        return FtpDecision::listenActive(
            QStringLiteral("! ") +
            QCoreApplication::translate("FtpSteps",
                                        "The server refuses passive mode; using active mode"));
    }
    // Another 2xx is no substitute: a 200 to EPSV ends the request too, as only 229 and 227
    // announce a port.
    if (reply.code != (extended ? 229 : 227))
        return failWith(reply);
    // The lines are joined so that the parsers find the port on whichever line it stands. When
    // they find none, control falls through to the quit at the end.
    const QByteArray text = reply.lines.join('\n');
    if (extended) {
        if (const std::optional<quint16> port = extendedPassivePort(text))
            return FtpDecision::connectPassive(*port);
    } else if (const std::optional<FtpPassiveTarget> target = passiveTarget(text)) {
        return FtpDecision::connectPassive(target->port, target->address);
    }
    // The code was a success here, so it cannot serve as the error; ftpErrProtocol takes its
    // place.
    return FtpDecision::quit(
        ftpErrProtocol, QCoreApplication::translate("FtpSteps", "Invalid reply from the server: %1")
                            .arg(lastLineOf(reply)));
}

} // namespace

// next is the step in which the reply to command will be judged. The caller has to enter it when
// it sends, or the reply meets the wrong case of nextFtpStep.
FtpDecision FtpDecision::send(FtpStep next, const QString &command) {
    FtpDecision d;
    d.action = Action::Send;
    d.next = next;
    d.command = command;
    return d;
}

// command stays empty and next stays Idle: PORT or EPRT has to name the listening port, which is
// known only once the caller listens.
FtpDecision FtpDecision::listenActive(const QString &note) {
    FtpDecision d;
    d.action = Action::ListenActive;
    d.note = note;
    return d;
}

FtpDecision FtpDecision::connectPassive(quint16 port, const QHostAddress &named) {
    FtpDecision d;
    d.action = Action::ConnectPassive;
    d.port = port;
    d.namedAddress = named;
    return d;
}

FtpDecision FtpDecision::transferAnswered() {
    FtpDecision d;
    d.action = Action::TransferAnswered;
    return d;
}

// The caller has to keep error and text until QUIT is answered, because quitAnswered carries
// neither.
FtpDecision FtpDecision::quit(quint16 error, const QString &text) {
    FtpDecision d;
    d.action = Action::Quit;
    d.error = error;
    d.text = text;
    return d;
}

FtpDecision FtpDecision::end(quint16 error, const QString &text) {
    FtpDecision d;
    d.action = Action::End;
    d.error = error;
    d.text = text;
    return d;
}

FtpDecision FtpDecision::startTls() {
    FtpDecision d;
    d.action = Action::StartTls;
    d.next = FtpStep::TlsHandshake;
    return d;
}

FtpDecision FtpDecision::quitAnswered() {
    FtpDecision d;
    d.action = Action::QuitAnswered;
    return d;
}

// The checks ahead of the switch hold for every step, so the cases can count on a code from 100 to
// 599 other than 421. kind is the first digit: 331 gives 3. Where a case returns wait, the step
// stays the same and the next reply is judged by that same case.
FtpDecision nextFtpStep(FtpStep step, const FtpRequestPlan &plan, const FtpReply &reply) {
    const int code = reply.code;
    const int kind = code / 100;
    if (code < 100 || code > 599) // the reply assembler lets none through; a safeguard
        return FtpDecision::end(ftpErrProtocol, QCoreApplication::translate(
                                                    "FtpSteps", "Invalid reply from the server: %1")
                                                    .arg(lastLineOf(reply)));
    // This must precede the switch: several steps take an unknown code as a mere refusal, so in
    // AuthTls a 421 would otherwise lead to USER in auto mode.
    if (code == 421) // the server is closing: stop, no QUIT
        return FtpDecision::end(421, lastLineOf(reply));
    switch (step) {
    case FtpStep::Greeting:
        if (kind == 1)
            return FtpDecision::wait(); // 120: ready in a while, the 220 follows
        if (kind != 2)
            return failWith(reply);
        if (plan.tls != FtpTlsMode::Off)
            return FtpDecision::send(FtpStep::TlsFeat, QStringLiteral("FEAT"));
        return sendUser(plan);
    case FtpStep::TlsFeat:
        if (kind == 1)
            return FtpDecision::wait();
        // A FEAT that fails and one that does not list AUTH TLS are treated alike: both go to
        // withoutTls.
        if (kind == 2 && offersAuthTls(reply))
            return FtpDecision::send(FtpStep::AuthTls, QStringLiteral("AUTH TLS"));
        return withoutTls(
            plan,
            QCoreApplication::translate(
                "FtpSteps", "The server offers no encryption; this session is not encrypted."),
            QCoreApplication::translate("FtpSteps",
                                        "The server offers no encryption (AUTH TLS is not among "
                                        "its features), and ftp_tls = require asks for it; the "
                                        "session ends before the login."));
    case FtpStep::AuthTls:
        if (kind == 1)
            return FtpDecision::wait();
        // Only 234 starts the handshake; any other final reply, even another 2xx, is handled as a
        // refusal.
        if (code == 234)
            return FtpDecision::startTls();
        return withoutTls(
            plan,
            QCoreApplication::translate(
                "FtpSteps", "The server refuses encryption (%1); this session is not encrypted.")
                .arg(lastLineOf(reply)),
            QCoreApplication::translate("FtpSteps",
                                        "The server refuses AUTH TLS (%1), and ftp_tls = require "
                                        "asks for encryption; the session ends before the login.")
                .arg(lastLineOf(reply)));
    // PBSZ has to be accepted before PROT may be sent, and USER follows only after both.
    case FtpStep::Pbsz:
        if (kind == 2)
            return FtpDecision::send(FtpStep::Prot, QStringLiteral("PROT P"));
        return dataProtectionRefused(reply);
    case FtpStep::Prot:
        if (kind == 2)
            return sendUser(plan);
        return dataProtectionRefused(reply);
    case FtpStep::User:
        // A 2xx to USER means that the server wants no password, so PASS is skipped. Any other
        // code, such as 332, fails the login.
        if (code == 331)
            return FtpDecision::send(FtpStep::Pass, QStringLiteral("PASS ") + plan.password);
        if (kind == 2)
            return FtpDecision::send(FtpStep::Feat, QStringLiteral("FEAT"));
        return failWith(reply);
    case FtpStep::Pass:
        if (kind == 2)
            return FtpDecision::send(FtpStep::Feat, QStringLiteral("FEAT"));
        return failWith(reply);
    case FtpStep::Feat:
        // A server that does not know FEAT (500, 502) or refuses it is used as it is.
        if (kind == 1)
            return FtpDecision::wait();
        if (kind == 2 && listsUtf8(reply))
            return FtpDecision::send(FtpStep::Opts, QStringLiteral("OPTS UTF8 ON"));
        return changeDirectory(plan);
    case FtpStep::Opts:
        // Refused or not, the session goes on: names are taken from the listing and sent
        // back as the server's bytes, whichever encoding they are in.
        if (kind == 1)
            return FtpDecision::wait();
        return changeDirectory(plan);
    case FtpStep::Cwd:
        if (kind == 2)
            return afterDirectory(plan);
        return failWith(reply);
    case FtpStep::Type:
        if (kind == 2)
            return openDataPort(plan);
        return failWith(reply);
    case FtpStep::Epsv:
    case FtpStep::Pasv:
        return passiveReply(step == FtpStep::Epsv, reply);
    // In active mode the server connects only after the transfer command, so the transfer starts
    // here without waiting for a data connection.
    case FtpStep::Port:
        if (kind != 2)
            return failWith(reply);
        return ftpTransferStart(plan);
    case FtpStep::Rest:
        if (code == 350)
            return FtpDecision::send(FtpStep::Transfer, ftpTransferCommand(plan));
        return failWith(reply); // 502/504: the server cannot resume
    case FtpStep::Transfer:
        // A transfer is usually answered twice: a 150 keeps the step at Transfer, and the 226 that
        // follows ends it.
        if (kind == 1)
            return FtpDecision::wait();
        if (kind == 2)
            return FtpDecision::transferAnswered();
        return failWith(reply);
    // Any reply will do, even a refusal, because the outcome was settled before QUIT was sent.
    case FtpStep::Quit:
        return FtpDecision::quitAnswered();
    // No command is outstanding in these steps, so a reply leaves the switch and is reported as
    // unexpected. Naming them instead of using a default lets a compiler warn about a new step
    // without a case.
    case FtpStep::Idle:
    case FtpStep::Connecting:
    case FtpStep::TlsHandshake:
    case FtpStep::DataConnect:
        break;
    }
    return unexpected(reply);
}

FtpDecision ftpAfterTlsHandshake() {
    return FtpDecision::send(FtpStep::Pbsz, QStringLiteral("PBSZ 0"));
}

// With restartAt at 1000 a download sends "REST 1000", and its 350 brings RETR through the Rest
// case. A listing ignores restartAt, and zero means a download from the start.
FtpDecision ftpTransferStart(const FtpRequestPlan &plan) {
    if (!plan.listing && plan.restartAt > 0)
        return FtpDecision::send(FtpStep::Rest, QStringLiteral("REST %1").arg(plan.restartAt));
    return FtpDecision::send(FtpStep::Transfer, ftpTransferCommand(plan));
}

QString ftpTransferCommand(const FtpRequestPlan &plan) {
    // LIST needs no argument, as CWD has already chosen the directory.
    return plan.listing ? QStringLiteral("LIST") : QStringLiteral("RETR ") + plan.fileName;
}
