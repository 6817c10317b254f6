#pragma once

// The system's FTP client component: asynchronous and single-threaded, working on the
// caller's event loop. A request is started with DirectoryAsync or ReceiveAsync and returns
// at once; its progress and end arrive through the On* events, always from the event loop
// and never from inside the call that started the request (even a connection that fails
// at once reports later), so a caller may finish setting up after the call. The component
// knows nothing of dialogs.

#include "ftpclient/FtpErrors.h"
#include "ftpclient/FtpTlsPolicy.h"
#include "ftpclient/ReceiveBuffer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

enum TFtpRequest : int {
    ftpNone = 0,
    ftpReceiveAsync = 6,
    ftpDirectoryAsync = 11,
};

enum TFtpOption : unsigned {
    ftpAcceptLF = 1u << 0, // accept replies whose lines end in LF alone
};

class TFtpClientPrivate;

class TFtpClient : public QObject {
    Q_OBJECT
public:
    explicit TFtpClient(QObject *parent = nullptr);
    // Destroying the component mid-request emits nothing and closes every socket and file.
    ~TFtpClient() override;

    // Properties set before a request.
    QString HostName;     // host, host:port or [v6address]:port
    QString HostDirName;  // CWD target; empty: no CWD
    QString HostFileName; // RETR argument for ReceiveAsync
    QString LocalFileName;
    // When >= 0, the request writes into this open descriptor instead of LocalFileName; the
    // caller owns it: the component neither creates, truncates nor closes it. With no
    // descriptor and an empty LocalFileName the bytes are only passed to OnDataReceived.
    int LocalFileHandle = -1;
    // When >= 0, a transfer ends with ftpErrTooMuchData as soon as more bytes arrive than
    // this; nothing of the data that passed the limit is written.
    qint64 ByteLimit = -1;
    QString UserName = QStringLiteral("anonymous");
    QString PassWord;
    QString Port = QStringLiteral("ftp"); // "ftp" means 21
    int Timeout = 15;                     // seconds without progress before a request fails
    // ReceiveAsync: > 0 resumes a download. REST RestartAt goes out right before RETR (a
    // reply other than 350 ends the request with the server's error), and the bytes continue
    // LocalFileName at that offset: the file must exist with at least RestartAt bytes and is
    // cut to exactly RestartAt (nothing is created; no symbolic link is followed).
    // OnProgress then counts from RestartAt. DirectoryAsync ignores it.
    qint64 RestartAt = 0;
    bool Binary = true;
    // Passive mode (EPSV, then PASV; active mode when the server refuses both), or active
    // mode (PORT/EPRT) when false.
    bool Passive = true;
    unsigned Options = ftpAcceptLF;
    // Encryption (explicit TLS, RFC 4217): off by default. In auto and require, FEAT before
    // USER; when the server offers AUTH TLS, the handshake on the control connection (its
    // certificate checked as FtpTlsPolicy.h says; one not trusted ends the request with
    // ftpErrTls before the login), PBSZ 0 and PROT P, then the login; every data connection
    // is encrypted too, resuming the control connection's TLS session. No return to the
    // clear after a failed handshake.
    FtpTlsOptions Tls;

    // The text of the last error (socket, protocol, or the server's reply).
    QString ErrorMessage() const;
    // True while a request runs.
    bool Busy() const;
    // How many of the components' events run on this thread now. Each is called from a
    // socket or timer handler of its component, so 0 means no such handler is on the stack:
    // code that waits for the user (a modal dialog, a pause) belongs where this is 0.
    static int eventsRunning();
    // The buffers the data connections receive into, kept from one request to the next.
    const ReceiveBufferPool &receiveBuffers() const;

    // Connect, USER, PASS (when asked), FEAT, OPTS UTF8 ON (when FEAT lists UTF8), CWD
    // (unless HostDirName is empty), EPSV/PASV or PORT/EPRT (see Passive), LIST into
    // LocalFileName, QUIT. Completes with ftpDirectoryAsync;
    // a listing that passes kMaxListingBytes ends with ftpErrListingTooLarge, the file
    // holding no more than the bytes before the chunk that passed it.
    // Raises MwError("DNS lookup: invalid host name.") for an empty HostName, and MwError for
    // an argument holding CR, LF or NUL; nothing is sent then.
    void DirectoryAsync();
    // The same login, features and CWD, TYPE I, EPSV/PASV or PORT/EPRT, RETR HostFileName
    // into LocalFileName, QUIT. Completes with ftpReceiveAsync. Raises as DirectoryAsync does.
    void ReceiveAsync();
    // Stops the request at once: both connections and the local file (as far as it was
    // written) are closed and the component is idle when it returns. No event runs during
    // the call, and none follows for the aborted request: OnRequestDone is not emitted.
    void Abort();

    // Events. Each is optional.
    std::function<void(QString &msg)> OnDisplay;
    std::function<void(qint64 count, bool &abort)> OnProgress;
    // The bytes of a download as they were written to LocalFileName, just before the
    // OnProgress that counts them; for a digest of the file that needs no second read. The
    // piece is the buffer the bytes were received into: a handler may keep it (on any
    // thread) instead of copying it, and the buffer is reused once the last handle goes.
    std::function<void(const ReceiveBuffer &piece)> OnDataReceived;
    std::function<void(TFtpRequest rqType, quint16 error)> OnRequestDone;
    std::function<void(quint16 error)> OnSessionConnected;
    std::function<void(quint16 error)> OnSessionClosed;

private:
    friend class TFtpClientPrivate;
    std::unique_ptr<TFtpClientPrivate> d;
};
