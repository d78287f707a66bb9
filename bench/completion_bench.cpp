// Keystroke latency of the completion popup open over 5,000 entries, offscreen: a key event
// into the editor, the window's filtering and its repaint. Goal: well under 50 ms a keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"

namespace {

constexpr int kEntries = 5000;

QString manyColumns() {
    QStringList items;
    for (int i = 0; i < kEntries; ++i)
        items << QStringLiteral("COL%1\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}")
                     .arg(i, 4, 10, QChar('0'));
    return items.join(u'\r');
}

struct Fixture {
    Fixture() {
        highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
        highlighter.RebuildKeywords();
        highlighter.setTableNames({"WIDE"});
        popup.setSyntax(&highlighter.syntax());
        popup.setEditor(&editor);
        FillListsFromHighlighter(popup.lists(), &highlighter);
        popup.OnGetObjectItems = [items = manyColumns()](const QString&, TtkTokenKind,
                                                         const QString&) { return items; };
        editor.resize(600, 400);
        editor.show();
        editor.setPlainText("select * from wide w where w");
        editor.moveCursor(QTextCursor::End);
    }

    QPlainTextEdit editor;
    TSynSQLSyn highlighter{&editor};
    CompletionPopup popup;
};

// Typing "c" (every entry still matches) and Backspace, each painted before the next.
void BM_KeystrokeWithPopupOpen(benchmark::State& state) {
    Fixture f;
    QTest::keyClick(&f.editor, '.');
    if (!f.popup.isOpen() || f.popup.form()->shownEntries().size() < kEntries) {
        state.SkipWithError("the popup did not open over the entries");
        return;
    }
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(&f.editor, 'c');
        QApplication::processEvents();
        QTest::keyClick(&f.editor, Qt::Key_Backspace);
        QApplication::processEvents();
    }
    // One iteration is two keystrokes.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeystrokeWithPopupOpen)->Unit(benchmark::kMillisecond);

// The opening itself: the "." that resolves the alias, asks for the items and fills the window.
void BM_OpenOverEntries(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        QTest::keyClick(&f.editor, '.');
        QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(&f.editor, Qt::Key_Escape);
        QTest::keyClick(&f.editor, Qt::Key_Backspace);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOverEntries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
