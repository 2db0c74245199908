#pragma once

#include <QString>

// The program a desktop test drives: the one TINDALOR_BINARY in the
// environment names, such as an installed copy, or else the one built
// beside the test.
inline QString ProgramUnderTest()
{
    return qEnvironmentVariable("TINDALOR_BINARY", QStringLiteral(TINDALOR_BINARY));
}
