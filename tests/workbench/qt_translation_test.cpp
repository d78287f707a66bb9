// Qt's own dialogs in the language that sys.ini's lang_nm selects, loaded as start-up loads it.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "foundation/globals.h"
#include "foundation/startup.h"
#include "support/temp_database.h"
#include "workbench/qt_translation.h"

namespace {

namespace fs = std::filesystem;

// The box is made for the one button and destroyed on return, so each call reads the translations
// installed at that moment.
QString buttonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

// The non-native dialog builds Qt's own widgets, among them the label named lookInLabel; an empty
// string when no such label is found.
QString lookInLabel() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* label = dialog.findChild<QLabel*>("lookInLabel");
    return label ? label->text() : QString();
}

// sys.ini is written under root/ini while the application path points into root/bin, the layout
// InitAppPathsFrom is given.
TEST(QtTranslationTest, LangNmChoosesTheLanguageOfQtsOwnTexts) {
    const fs::path root = fs::path(testing_support::runDirectory()) / "qt_translation";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "ini");
    // Qt speaks English by itself.
    ASSERT_EQ(buttonText(QDialogButtonBox::Cancel), "Cancel");

    const struct {
        const char* lang_nm;
        const char* open;
        const char* cancel;
        const char* lookIn;
    } cases[] = {
        {"ch", "打开", "取消", "查找范围："},
        {"CH", "打开", "取消", "查找范围："},
        {"en", "Open", "Cancel", "Look in:"},
        {"../../ch", "Open", "Cancel", "Look in:"},
    };
    // "ch" and "CH" both choose the translation, "en" installs none, and a value that climbs out
    // of the folder is not followed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang_nm);
        // The temporary stream is closed at the end of this statement, before InitAppPathsFrom
        // reads the file.
        std::ofstream(root / "ini" / "sys.ini") << "[SYS]\nlang_nm=" << c.lang_nm << "\n";
        InitAppPathsFrom((root / "bin" / "velmora").string());
        {
            // Scoped to the block, so the translator is destroyed before the check after it; null
            // when no translation is installed.
            const std::unique_ptr<QTranslator> translator = InstallQtTranslation(LanguageCode);
            EXPECT_EQ(translator != nullptr, QString::fromUtf8(c.cancel) != "Cancel");
            EXPECT_EQ(buttonText(QDialogButtonBox::Open), QString::fromUtf8(c.open));
            EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), QString::fromUtf8(c.cancel));
            EXPECT_EQ(lookInLabel(), QString::fromUtf8(c.lookIn));
        }
        // Gone with its translator: the other tests see Qt's own English again.
        EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), "Cancel");
    }
    // Frees the globals that InitAppPathsFrom set.
    FreeGlobals();
}

}  // namespace
