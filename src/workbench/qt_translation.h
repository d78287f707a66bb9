// Qt's own texts (the file dialog's labels, the standard buttons) in the program's language.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>
#include <string>

// The locale of Qt's translation files for a language code of lang.ini: "ch" is zh_CN; English
// needs none (empty); any other code is taken as a locale's name ("de", "zh_TW").
QString QtTranslationLocale(const std::string& languageCode);

// Loads Qt's translation for the language code from Qt's translations folder and installs it
// in the application until the translator is destroyed. Null when Qt has none for it.
std::unique_ptr<QTranslator> InstallQtTranslation(const std::string& languageCode);
