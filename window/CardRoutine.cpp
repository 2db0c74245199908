/*
 * Turns a std::exception thrown by a routine into an error box and a false result.
 */
#include "window/CardRoutine.h"

#include "platform/dialogs/ErrorBox.h"

#include <exception>

bool RunCardRoutine(const std::function<void()>& routine, QWidget* parent)
{
    try {
        routine();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(error, parent);
        return false;
    }
}
