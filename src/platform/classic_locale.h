// The "C" locale for the calling thread while a C library works inside our process. The GUI
// sets the user's locale; under it, libraries that format numbers or fold case with the C
// library misbehave: Firebird's embedded engine writes "1,5" for casts under German and, under
// Turkish, its configuration parser no longer knows "$(dir_plugins)"; unixODBC's keyword match
// no longer sees "Driver" as "DRIVER".
#pragma once

#include <clocale>
#include <locale.h>

class ClassicLocale {
public:
    ClassicLocale() : m_previous(uselocale(classic())) {}
    ~ClassicLocale() { uselocale(m_previous); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    static locale_t classic() {
        static const locale_t instance = newlocale(LC_ALL_MASK, "C", locale_t{});
        return instance;
    }
    locale_t m_previous;
};
