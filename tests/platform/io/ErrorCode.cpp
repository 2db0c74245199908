#include "ErrorCode.h"

#include "InOutError.h"

int CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const InOutError& error) {
        return error.code();
    }
    return 0;
}
