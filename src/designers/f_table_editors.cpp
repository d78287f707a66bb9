// The table designer's SQL editors: the check clause, the trigger body and the script are the
// editor tab's code editor with its highlighter, in colours of their own, and its completion
// popup. One popup serves the editor of the page shown and offers the designed table's columns
// from the column grid.
#include <QFont>
#include <utility>

#include "designers/f_table.h"
#include "designers/table_design_completion.h"
#include "foundation/globals.h"
#include "workbench/code_editor.h"
#include "workbench/editor_support.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"

namespace {

// The designer's editors keep a palette of their own, apart from the editor tab's: the words
// keep their styles and take these colours, and table names are bold.
void useDesignerColours(TSynSQLSyn& highlighter) {
    const struct {
        AttributeRole role;
        const char* colour;
    } colours[] = {{AttributeRole::Comment, "clGray"},   {AttributeRole::DataType, "clOlive"},
                   {AttributeRole::Function, "clOlive"}, {AttributeRole::Key, "clBlue"},
                   {AttributeRole::Number, "clMaroon"},  {AttributeRole::String, "clRed"},
                   {AttributeRole::TableName, "clGreen"}, {AttributeRole::Variable, "clTeal"}};
    for (const auto& c : colours) {
        TokenAttribute attribute = highlighter.attribute(c.role);
        attribute.foreground = c.colour;
        if (c.role == AttributeRole::TableName) attribute.bold = true;
        highlighter.setAttribute(c.role, attribute);
    }
}

// The check and trigger editors paint the script editor's words: its dialect and attributes,
// the dialect's words with the extra ones of sys.ini, and the database's names. The source
// has shown its problems with extra words already.
void takeWords(const TSynSQLSyn& source, TSynSQLSyn& target) {
    target.Assign(source);
    SqlSyntax& words = target.syntax();
    words.RebuildKeywords();
    words.setTableNames(source.syntax().TableNames());
    words.setFunctionNames(source.syntax().FunctionNames());
    words.setProcedureNames(source.syntax().ProcedureNames());
}

}  // namespace

CodeEditor* TF_table::makeSqlEditor(QWidget* parent, const char* name) {
    auto* editor = makeChild<CodeEditor>(parent, name);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    editor->setFont(font);
    editor->setTabStopDistance(2 * editor->fontMetrics().horizontalAdvance(QChar(' ')));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}

void TF_table::buildCompletion() {
    m_sql = std::make_unique<SqlEditorSupport>(*edt_text);
    m_sql->setDialect(TSQLDialect::sqlInterbase6);
    useDesignerColours(m_sql->highlighter());
    m_sql->setDatabase(db_rec);
    m_sql->popup().OnGetObjectItems = [this](const QString& word, TtkTokenKind kind,
                                             const QString& text) {
        return GetObjectItems(word, kind, text);
    };
    m_checkWords = new TSynSQLSyn(mem_check->document());
    m_triggerWords = new TSynSQLSyn(edt_trigger_sql->document());
    for (TSynSQLSyn* words : {m_checkWords, m_triggerWords})
        if (HasSysIni()) words->setOnGetExtraKeywords(ExtraKeywordsFromIni(SysIni()));
}

// The dialect's words and the database's names with NEW and OLD, in all three editors and in
// the popup's lists.
void TF_table::loadEditorWords() {
    m_sql->LoadNames();
    // Painting anew changes no text, but the editors report it as a change of their text,
    // which the check and trigger panels must not take for an edit.
    const bool busy = std::exchange(panel_busy, true);
    takeWords(m_sql->highlighter(), *m_checkWords);
    takeWords(m_sql->highlighter(), *m_triggerWords);
    panel_busy = busy;
}

// The popup moves to the editor and offers the designed table's columns beside the words.
void TF_table::completeIn(CodeEditor* editor) {
    CompletionPopup& popup = m_sql->popup();
    popup.setEditor(editor);
    popup.lists().paramList.assign(ItemListFromText(toQString(m_design->own_entries)));
}

// The popup's request: a table's columns (the designed table's from the grid, NEW and OLD
// being it), a procedure's parameters otherwise. The designer always lets the cache answer.
QString TF_table::GetObjectItems(const QString& word, TtkTokenKind kind, const QString&) {
    return toQString(
        ResolveCompletionTable(*m_design, db_rec, fromQString(word), kind == tkTableName));
}
