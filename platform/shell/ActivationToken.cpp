#include "platform/shell/ActivationToken.h"

void UseActivationToken(const QString& token)
{
    // WORKAROUND: Qt 6.4 offers no public call for the token; it hands this
    // variable to the compositor when a window next asks to be activated,
    // then clears it.
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}
