#pragma once

// Records every beep sounded through PlayBeep while it lives.

#include "common/formkit/WindowHelpers.h"

#include <vector>

class BeepRecorder {
public:
    BeepRecorder() {
        SetBeepObserver([this](quint16 soundType) { heard.push_back(soundType); });
    }
    ~BeepRecorder() { SetBeepObserver(nullptr); }
    BeepRecorder(const BeepRecorder &) = delete;
    BeepRecorder &operator=(const BeepRecorder &) = delete;

    std::vector<quint16> heard; // sound types, in order
};
