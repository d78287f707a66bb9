// Timings of the SQL editor support: scanning and painting a 5 MB script (the goal is to open
// one in under a second), the word reports of such a script, feeding the completion lists
// from a catalog of 5,000 tables, and reading one table's columns from a real database.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "support/temp_database.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/sql_highlighter.h"
#include "workbench/sqledit/sql_scanner.h"
#include "workbench/sqledit/word_reports.h"

namespace {

constexpr std::size_t kScriptBytes = 5 * 1024 * 1024;
constexpr int kTables = 5000;

// A script of the usual mix: statements, strings, comments over several lines, numbers.
const QString& script() {
    static const QString text = [] {
        const char* const lines[] = {
            "select o.id, o.name, sum(o.amount) as total from orders o",
            "  where o.created >= '2024-01-01' and o.state in (1, 2, 3) -- open ones",
            "  group by o.id, o.name having count(*) > 1;",
            "/* a longer note about the next statement,",
            "   spanning two lines */",
            "update customers set credit = credit * 1.05 where region = 'north';",
            "insert into audit_log (id, msg) values (gen_id(g_audit, 1), 'done: ''ok''');",
            "execute procedure sp_recalc(:p_from, :p_to);",
        };
        QString out;
        while (static_cast<std::size_t>(out.size()) < kScriptBytes)
            for (const char* line : lines) out += QString::fromLatin1(line) + '\n';
        return out;
    }();
    return text;
}

std::vector<std::u16string> scriptLines() {
    std::vector<std::u16string> lines;
    for (const QString& line : script().split('\n')) lines.push_back(line.toStdU16String());
    return lines;
}

void ScanScript(benchmark::State& state) {
    SqlSyntax syntax;
    syntax.setDialect(TSQLDialect::sqlInterbase6);
    syntax.RebuildKeywords();
    std::vector<std::u16string> lines = scriptLines();
    for (auto _ : state) {
        std::uint8_t range = rsNone;
        std::size_t tokens = 0;
        for (const std::u16string& line : lines) {
            SqlLineScanner scanner(syntax, line, range);
            SqlToken token;
            while (scanner.next(token)) ++tokens;
            range = scanner.range();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * script().size());
}
BENCHMARK(ScanScript)->Unit(benchmark::kMillisecond);

// What opening a file in an editor tab costs: the text set into a document with the plain-text
// layout while the highlighter paints every line.
void OpenScriptInDocument(benchmark::State& state) {
    for (auto _ : state) {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        TSynSQLSyn highlighter(&document);
        highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
        highlighter.RebuildKeywords();
        document.setPlainText(script());
        benchmark::DoNotOptimize(document.lastBlock().userState());
    }
    state.SetBytesProcessed(state.iterations() * script().size());
}
BENCHMARK(OpenScriptInDocument)->Unit(benchmark::kMillisecond);

// Qt's own share of opening: the same text without a highlighter.
void OpenScriptWithoutHighlighter(benchmark::State& state) {
    for (auto _ : state) {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(script());
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(OpenScriptWithoutHighlighter)->Unit(benchmark::kMillisecond);

// The completion popup attaching to that editor: every word of the text reported once.
void ReportWordsOfScript(benchmark::State& state) {
    SqlSyntax syntax;
    syntax.setDialect(TSQLDialect::sqlMSSQL2K);
    syntax.RebuildKeywords();
    std::vector<std::u16string> lines = scriptLines();
    for (auto _ : state) {
        CompletionLists lists;
        WordReports reports(
            syntax, [&](const QString& w, int, int n) { lists.ParamWordAdded(w, &syntax, n); },
            [&](const QString& w, int, int n) { lists.ParamWordRemoved(w, &syntax, n); });
        reports.reset(lines);
        benchmark::DoNotOptimize(lists.paramList.count());
    }
}
BENCHMARK(ReportWordsOfScript)->Unit(benchmark::kMillisecond);

void fillCatalog(dataset::DataSet& catalog, const char* prefix, int rows) {
    fb::FieldDef name;
    name.name = "obj_name";
    name.type = fb::DataType::String;
    name.size = 31;
    catalog.createDataSet({name});
    for (int i = 0; i < rows; ++i) {
        catalog.append();
        catalog.setValue(0, fb::Value::text(prefix + std::to_string(i)));
        catalog.post();
    }
}

// LoadHighlighterNames over generated catalog rows: 5,000 tables, 500 views, 1,000
// procedures and 100 functions.
void LoadNamesOfLargeCatalog(benchmark::State& state) {
    Tdatabase_rec& rec = GetDatabaseRec("bench_catalog", 0);
    fillCatalog(rec.dataset(CatalogCategory::Tables), "TABLE_", kTables);
    fillCatalog(rec.dataset(CatalogCategory::Views), "VIEW_", kTables / 10);
    fillCatalog(rec.dataset(CatalogCategory::Procedures), "SP_", kTables / 5);
    fillCatalog(rec.dataset(CatalogCategory::Functions), "FN_", kTables / 50);
    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    CompletionLists lists;
    for (auto _ : state) {
        LoadHighlighterNames(&rec, &lists, true, &highlighter);
        benchmark::DoNotOptimize(lists.tableList.count());
    }
    state.counters["tableList"] = lists.tableList.count();
    FreeDatabaseRecs();
}
BENCHMARK(LoadNamesOfLargeCatalog)->Unit(benchmark::kMillisecond);

// The two halves of that load: the names into the keyword table, the table into the lists.
void AddTableNames(benchmark::State& state) {
    QStringList names;
    for (int i = 0; i < kTables; ++i) names << "TABLE_" + QString::number(i);
    SqlSyntax syntax;
    syntax.setDialect(TSQLDialect::sqlInterbase6);
    for (auto _ : state) {
        syntax.RebuildKeywords();
        syntax.setTableNames(names);
    }
}
BENCHMARK(AddTableNames)->Unit(benchmark::kMillisecond);

void FillListsOfLargeTable(benchmark::State& state) {
    QStringList names;
    for (int i = 0; i < kTables; ++i) names << "TABLE_" + QString::number(i);
    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    highlighter.RebuildKeywords();
    highlighter.setTableNames(names);
    CompletionLists lists;
    for (auto _ : state) FillListsFromHighlighter(lists, &highlighter);
}
BENCHMARK(FillListsOfLargeTable)->Unit(benchmark::kMillisecond);

// A cached answer among 5,000 cached tables: what each opening of the popup pays.
void CachedColumnsAmongManyTables(benchmark::State& state) {
    Tdatabase_rec& rec = GetDatabaseRec("bench_cache", 0);
    for (int i = 0; i < kTables; ++i)
        rec.completion_cache.setValue("TABLE_" + std::to_string(i),
                                      "ID\\column{}\\color{clTeal}\\HINT{INTEGER}");
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildCompletionList(&rec, "table_4999", false, nullptr, true));
    FreeDatabaseRecs();
}
BENCHMARK(CachedColumnsAmongManyTables)->Unit(benchmark::kMicrosecond);

// One catalog read of a 40-column table through the embedded engine (refresh skips the cache).
void ReadColumnsFromCatalog(benchmark::State& state) {
    std::string ddl = "create table WIDE (C0 integer";
    for (int i = 1; i < 40; ++i)
        ddl += ", C" + std::to_string(i) + (i % 2 ? " varchar(40)" : " numeric(18,2)");
    testing_support::TempDatabase db(ddl + ")");
    Tdatabase_rec& rec = GetDatabaseRec("bench_columns", 0);
    std::string error;
    ConnectDbExpress(rec.connection, "", db.file(), db.user(), db.password(), error);
    if (!error.empty()) state.SkipWithError(error.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildCompletionList(&rec, "WIDE", true, nullptr, true));
    FreeDatabaseRecs();
}
BENCHMARK(ReadColumnsFromCatalog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
