#pragma once

#include <QPalette>

// The colours the reminder window draws with on its light paper, whatever
// the desktop's scheme: every role of every group is set, so neither the
// desktop's scheme nor a change of it reaches the window or its controls.
QPalette PaperPalette();
