#include "platform/shell/TrayHostWatch.h"

// Windows always has its notification area: the tray is there from the
// start, and nothing needs watching.
TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent), found_(true) {}

TrayHostWatch::~TrayHostWatch() = default;
