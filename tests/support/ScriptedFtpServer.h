#pragma once

// A small scripted FTP server for tests, for the faults real servers will not produce on
// demand. It listens on a free port of 127.0.0.1, serves one control connection at a time,
// answers each command with raw reply bytes chosen by the test (sent in pieces when asked),
// and for the transfer commands (LIST, RETR) performs one data action: on the address of the
// client's PORT or EPRT command, or after EPSV or PASV on the connection the client makes to
// the server's passive port. It runs on the test's own event loop.
//
// Defaults give a working session: 220 greeting, USER 331, PASS 230, CWD 250, TYPE 200,
// EPSV 229 and PASV 227 naming the passive port (PASV with pasvAddress), PORT/EPRT 200,
// LIST/RETR 150, then the payload over the data connection, then 226; QUIT 221 and close.
// An entry in replies for EPSV or PASV replaces that answer (a refusal, a broken reply).
// Unknown commands get 502, REST among them unless replies holds an answer for it; after a
// 350 answer to REST n the next RETR sends the payload from byte n.
// cutTransfers > 0: that many transfers (counted over every session) send only cutAfter
// bytes of what they would send, close the data connection and answer cutReply instead of
// finalReply, as a server whose connection broke off does; with cutOnly set, only the RETR of
// that name is cut (and counted).
// unanswered[verb] = n: the first n commands with that verb get no answer at all, as over a
// link that went dead (the client's timeout ends its request).
//
// Use (Qt Network is needed by the test program, as for the FTP client itself):
//     ScriptedFtpServer server;
//     server.replies["CWD"] = ScriptedFtpServer::Reply("421 Closing.\r\n", true);
//     client.HostName = server.hostName();
//     ... run the client ...; server.commands() lists the command lines received.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtNetwork/QHostAddress>

class QTcpServer;
class QTcpSocket;

class ScriptedFtpServer : public QObject {
public:
    // Raw reply bytes, written piece by piece with a short pause between pieces; the
    // control connection is closed after the last piece when closeAfter is set.
    struct Reply {
        QList<QByteArray> pieces;
        bool closeAfter = false;
        Reply() = default;
        Reply(const char *bytes, bool close = false)
            : Reply(QByteArray(bytes), close) {}
        Reply(const QByteArray &bytes, bool close = false)
            : pieces{bytes}
            , closeAfter(close) {}
        Reply(QList<QByteArray> parts, bool close = false)
            : pieces(std::move(parts))
            , closeAfter(close) {}
    };

    // What happens on the data connection after the reply to LIST or RETR.
    enum class DataAction {
        Send,            // connect, send the payload, close; then send finalReply
        Stall,           // connect, send the payload, keep the connection open; finalReply
                         // follows when the client closes it
        NeverConnect,    // nothing; finalReply is never sent
        ForeignThenSend, // first connect from 127.0.0.2 with forged bytes, then as Send
        SendThenReset,   // connect, send the payload, end with a reset (RST) instead of a
                         // close; then send finalReply
    };

    ScriptedFtpServer();
    ~ScriptedFtpServer() override;

    quint16 port() const;
    QString hostName() const; // "127.0.0.1:<port>"
    // The passive data port, on 127.0.0.1, open for the server's life.
    quint16 passivePort() const;

    Reply greeting = "220 Scripted server ready.\r\n";
    QMap<QByteArray, Reply> replies; // by command verb in capitals
    DataAction dataAction = DataAction::Send;
    QByteArray payload = "scripted payload\r\n";
    // What RETR of a name sends instead of the payload.
    QMap<QByteArray, QByteArray> files;
    QByteArray forgedPayload = "forged bytes\r\n";
    Reply finalReply = "226 Transfer complete.\r\n";
    int cutTransfers = 0;
    qsizetype cutAfter = 0;
    Reply cutReply = "426 Connection closed; transfer aborted.\r\n";
    // The cut transfer answers cutReply first and sends its bytes a moment later: the order
    // a client meets when the reply overtakes the last data on the way.
    bool cutReplyFirst = false;
    QByteArray cutOnly;
    QMap<QByteArray, int> unanswered;
    // The address the 227 reply to PASV names (the port is always passivePort()).
    QHostAddress pasvAddress{QHostAddress::LocalHost};

    // The command lines received so far, without line ends, and the control connections.
    QStringList commands() const { return commands_; }
    int connections() const { return connections_; }

private:
    void acceptControl();
    void readCommands();
    void answer(const QByteArray &verb, const QByteArray &argument);
    void queue(const Reply &reply);
    void pump();
    void acceptPassive();
    void startData(bool foreign);
    void runData(QTcpSocket *socket, bool foreign);
    void dataClosed();

    QTcpServer *listener_;
    QTcpServer *passiveListener_;
    QPointer<QTcpSocket> passiveData_; // accepted, waiting for LIST or RETR
    bool passive_ = false;             // EPSV or PASV chose the passive port
    bool dataWanted_ = false;          // LIST or RETR came before the passive connection
    QPointer<QTcpSocket> control_;
    QPointer<QTcpSocket> data_;
    QByteArray received_;
    QList<std::pair<QByteArray, bool>> outgoing_; // piece, close after it
    bool pumping_ = false;
    QHostAddress dataAddress_;
    quint16 dataPort_ = 0;
    QStringList commands_;
    int connections_ = 0;
    qint64 restartAt_ = 0;  // the offset of a REST answered with 350, for the next RETR
    bool cut_ = false;      // the running transfer is cut short
    bool answered_ = false; // the running transfer's reply went out before its data ended
    QByteArray retrieved_;  // the argument of the running RETR (empty for LIST)
};
