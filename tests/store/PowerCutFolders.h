#pragma once

#include <string>

// Where the power-cut tests' program keeps its files, in a tree in memory.
namespace cutfolders
{

inline const std::string Home = "/home/user";
inline const std::string DataFolder = Home + "/.local/share";
inline const std::string ProgramFolder = DataFolder + "/olm/tindalor";
inline const std::string CardPath = ProgramFolder + "/cards.txt";
inline const std::string ReminderPath = ProgramFolder + "/reminders.txt";
inline const std::string StateFolder = Home + "/.local/state/olm/tindalor";
inline const std::string BasePath = StateFolder + "/cards.base";
inline const std::string KeptFolder = StateFolder + "/merged";

} // namespace cutfolders
