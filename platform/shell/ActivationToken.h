#pragma once

#include <QString>

// Hands an activation token to the window the program raises next, so a
// compositor that gives the keyboard only with one gives it. An empty token
// is no token.
void UseActivationToken(const QString& token);
