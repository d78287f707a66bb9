// Loading Qt's own translation for the language that lang_nm selects.
#include "workbench/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "workbench/qt_text.h"

namespace {

struct LanguageLocale {
    const char* code;
    const char* locale;
};

// Codes of lang.ini that are not locale names; "en" is listed as Qt's texts are English.
constexpr LanguageLocale kLanguageLocales[] = {
    {"ch", "zh_CN"},
    {"en", ""},
};

// A locale's name only: the code comes from sys.ini and becomes part of a file name.
bool isLocaleName(const QString& name) {
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-') return false;
    return true;
}

}  // namespace

// INI section names, and so the codes, ignore case.
QString QtTranslationLocale(const std::string& languageCode) {
    const QString code = toQString(languageCode);
    for (const LanguageLocale& known : kLanguageLocales)
        if (code.compare(QLatin1String(known.code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known.locale);
    return isLocaleName(code) ? code : QString();
}

std::unique_ptr<QTranslator> InstallQtTranslation(const std::string& languageCode) {
    const QString locale = QtTranslationLocale(languageCode);
    if (locale.isEmpty()) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the widgets' texts; the catalogue "qt" would only add modules we do not use.
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}
