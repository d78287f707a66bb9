// What the headless tools share: result rows written to stdout and the environment's settings.
#pragma once

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "platform/dataset/data_set.h"

namespace console {

// A header line of field names, then one line per row, tab-separated.
inline void PrintRows(const dataset::DataSet& rows) {
    const int fields = rows.fieldCount();
    for (int f = 0; f < fields; ++f) std::cout << (f ? "\t" : "") << rows.fieldDef(f).name;
    std::cout << '\n';
    auto& cursor = const_cast<dataset::DataSet&>(rows);
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        for (int f = 0; f < fields; ++f) std::cout << (f ? "\t" : "") << rows.value(f).toText();
        std::cout << '\n';
    }
}

// main() of a tool taking two file arguments: the usage on a wrong count (exit 2), the run's
// own status, or the message of an error that escapes it (exit 1).
inline int RunTool(int argc, char** argv, const char* usage,
                   int (*run)(const char* first, const char* second)) {
    if (argc != 3) {
        std::cerr << "usage: " << usage << '\n';
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}

inline std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace console
