#pragma once

// The log that stays after a dialog has closed: every run appends what its dialogs showed
// in their session logs (passwords masked, as on screen), under a line with the time stamp
// and the program, and ends with a line that says how the run ended. The file is
// $XDG_STATE_HOME/marblewing/update.log (by default ~/.local/state/marblewing/update.log),
// in a directory only the user may change, with mode 0600, and keeps the last MiB.

#include "common/core/SysResult.h"

#include <QString>
#include <QStringList>

enum class RunEnd {
    UpdateStarted, // a verified update was started
    Refused,       // the settings, the update's name or its signature were refused
    Failed,        // a request or the update's start failed
    Cancelled,     // the user cancelled or closed the dialog before an update started
};

class RunLog {
public:
    // The file is kept to this many bytes, whole lines only.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    explicit RunLog(QString program, QString path = defaultPath());
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;
    // Saves the run, unless save() did already.
    ~RunLog();

    void add(const QString &line);
    void add(const QStringList &lines);
    // How the run has ended so far; a run no one marks was cancelled.
    void setEnd(RunEnd end) { end_ = end; }
    RunEnd end() const { return end_; }

    // Appends the run to the file once and cuts the file to its last kMaxBytes.
    SysResult save();

    // $XDG_STATE_HOME/marblewing/update.log, or ~/.local/state/… when it is not an
    // absolute path.
    static QString defaultPath();
    // The run's last line: "Run ended: update started." and the like.
    static QString endLine(RunEnd end);

private:
    QString program_;
    QString path_;
    QStringList lines_;
    RunEnd end_ = RunEnd::Cancelled;
    bool saved_ = false;
};
