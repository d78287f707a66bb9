// The C library's locale switched for one test and put back afterwards.
#pragma once

#include <clocale>
#include <string>

namespace testing_support {

// Locales that break text produced with the C library's defaults: German writes a decimal
// comma, and in Turkish 'I' and 'i' are not each other's case. scripts/setup.sh generates both.
inline constexpr const char* kTestLocales[] = {"de_DE.UTF-8", "tr_TR.UTF-8"};

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
        : m_previous(std::setlocale(LC_ALL, nullptr)),
          m_active(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // False when the locale is not installed; the previous one then still applies.
    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active;
};

}  // namespace testing_support
