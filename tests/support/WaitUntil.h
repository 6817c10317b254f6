#pragma once

// Waiting for something the code under test does on the event loop.

#include <functional>

// Processes events until `condition` holds or `timeoutMs` has passed; the condition's value.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
