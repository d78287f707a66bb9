// A per-test folder for the password key file: XDG_CONFIG_HOME points into it for one test
// and is put back afterwards, so tests never touch the user's own key.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_database.h"

namespace testing_support {

class ScopedKeyFolder {
public:
    ScopedKeyFolder()
        : m_folder(std::filesystem::path(runDirectory()) / "config" /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                    "." + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        if (const char* previous = std::getenv("XDG_CONFIG_HOME")) m_previous = previous;
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~ScopedKeyFolder() {
        if (m_previous)
            ::setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ScopedKeyFolder(const ScopedKeyFolder&) = delete;
    ScopedKeyFolder& operator=(const ScopedKeyFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path keyFile() const { return m_folder / "velmora" / "secret.key"; }

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_previous;
};

}  // namespace testing_support
