#pragma once

// A label whose text changes while it is shown, such as a byte counter. A screen reader
// reads what it shows: its accessible name is its visible text (what it counts while it
// shows nothing), and it offers the text interface, so the text can be read in parts.

#include <QLabel>

class CounterLabel : public QLabel {
    Q_OBJECT
public:
    // `counts` says what the label counts: its accessible description, and its name while
    // it shows nothing.
    CounterLabel(const QString &counts, QWidget *parent);

    // Shows `exact` while it fits the label's width at its own font, else `shorter`: the
    // font is never made smaller to fit.
    void showFitting(const QString &exact, const QString &shorter);
};
