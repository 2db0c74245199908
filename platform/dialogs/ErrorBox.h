#pragma once

#include <exception>

class QWidget;

// The default error box: the error's message followed by a full stop, the
// application title as caption, the stop icon, one OK button. Returns once closed.
void ShowErrorBox(const std::exception& error, QWidget* parent = nullptr);
