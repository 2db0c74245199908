/*
 * Calls into Qt and exits with 0, as qVersion returns a non-null string.
 */
#include <QtGlobal>

int main()
{
    return qVersion() == nullptr;
}
