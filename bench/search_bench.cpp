// Replace-all over a 5 MB script in a real editor: the plain and the regular-expression engine,
// in a bare editor and in the program editor with its SQL highlighter, as an editor tab has it.
// Each run must leave one undo step; the goal is under a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <memory>

#include "workbench/code_editor.h"
#include "workbench/editor_support.h"
#include "workbench/plain_text_search_editor.h"

namespace {

constexpr int kTextBytes = 5 * 1024 * 1024;

// About 80,000 lines, one occurrence of "customers" in each.
QString scriptText() {
    const QString line =
        QStringLiteral("select c.name, c.city from customers c where c.id = 42 and 1 = 1;\n");
    QString text;
    text.reserve(kTextBytes + line.size());
    while (text.size() < kTextBytes) text += line;
    return text;
}

void replaceAll(benchmark::State& state, QPlainTextEdit& editor, const QString& search,
                bool regularExpression) {
    const QString text = scriptText();
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.setPlainText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        PlainTextSearchEditor target(editor);
        SearchOptions options;
        options.replace = true;
        options.entireScope = true;
        options.regularExpression = regularExpression;
        replaced = SearchReplace(target, search, QStringLiteral("clients"), options,
                                 [](const QString&, const QString&, int) {
                                     return ReplaceAction::ReplaceAll;
                                 });
        QApplication::processEvents();
        state.PauseTiming();
        editor.undo();
        if (editor.document()->isUndoAvailable() || editor.toPlainText().size() != text.size())
            state.SkipWithError("the replace is not one undo step");
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
    state.counters["MB"] = static_cast<double>(text.size()) / (1024 * 1024);
}

void BM_ReplaceAllPlainEditor(benchmark::State& state) {
    QPlainTextEdit editor;
    editor.resize(800, 600);
    editor.show();
    replaceAll(state, editor, QStringLiteral("customers"), state.range(0) != 0);
}
BENCHMARK(BM_ReplaceAllPlainEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAllHighlightedEditor(benchmark::State& state) {
    CodeEditor editor;
    SqlEditorSupport support(editor);
    support.LoadNames();
    editor.resize(800, 600);
    editor.show();
    replaceAll(state, editor, state.range(0) ? QStringLiteral("\\bcustomers\\b")
                                              : QStringLiteral("customers"),
               state.range(0) != 0);
}
BENCHMARK(BM_ReplaceAllHighlightedEditor)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
