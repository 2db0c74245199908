/*
 * Runs the action and catches InOutError alone; any other exception reaches the caller.
 */
#include "tests/platform/io/ErrorCode.h"

#include "platform/io/InOutError.h"

int CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const InOutError& error) {
        return error.code();
    }
    return 0;
}
