#pragma once

#include <functional>

// The code of the InOutError that action throws; 0 when it throws none.
int CodeOf(const std::function<void()>& action);
