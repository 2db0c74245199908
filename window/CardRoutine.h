#pragma once

#include <functional>

class QWidget;

// Runs one card routine; a failure is shown in the error box over parent and
// ends the caller's work there. Returns whether the routine succeeded.
bool RunCardRoutine(const std::function<void()>& routine, QWidget* parent);
