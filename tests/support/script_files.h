// Files a Python script beside the tests writes, such as workbooks made as other programs make
// them: the script runs once per folder of this test run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_database.h"

namespace testing_support {

// Runs "/usr/bin/python3 SCRIPT 'FOLDER' ARGUMENTS" the first time `folder` is asked for, in a
// folder of that name of this run; the folder's path, or "" when the script failed.
inline std::string ScriptFolder(const std::string& script, const std::string& folder,
                                const std::string& arguments = {}) {
    static std::map<std::string, std::string> made;
    const auto found = made.find(folder);
    if (found != made.end()) return found->second;
    const std::string path = runDirectory() + "/" + folder;
    std::filesystem::create_directories(path);
    const std::string command = "/usr/bin/python3 " + script + " '" + path + "'" +
                                (arguments.empty() ? "" : " ") + arguments;
    const bool ok = std::system(command.c_str()) == 0;
    return made[folder] = ok ? path : std::string();
}

}  // namespace testing_support
