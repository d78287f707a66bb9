// The SQL editing aids of an editor.
#include "workbench/editor_support.h"

#include <QPlainTextEdit>

#include "foundation/globals.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"

namespace {

// The refresh item of the popup asks with this text to bypass the column cache.
constexpr const char* kRefreshRequest = "rest=yes";

}  // namespace

TSQLDialect DialectOfSqlType(std::int8_t sqlType) {
    return sqlType == 1 ? TSQLDialect::sqlMSSQL2K : TSQLDialect::sqlInterbase6;
}

SqlEditorSupport::SqlEditorSupport(QPlainTextEdit& editor)
    : m_highlighter(std::make_unique<TSynSQLSyn>()), m_popup(std::make_unique<CompletionPopup>()) {
    if (HasSysIni()) m_highlighter->setOnGetExtraKeywords(ExtraKeywordsFromIni(SysIni()));
    m_highlighter->setDocument(editor.document());
    m_popup->setSyntax(&m_highlighter->syntax());
    m_popup->setEditor(&editor);
    m_popup->OnGetObjectItems = [this](const QString& name, TtkTokenKind kind,
                                       const QString& text) {
        return objectItems(name, kind, text);
    };
}

SqlEditorSupport::~SqlEditorSupport() = default;

void SqlEditorSupport::setDialect(TSQLDialect dialect) { m_highlighter->setSQLDialect(dialect); }

void SqlEditorSupport::LoadNames() {
    if (m_database) {
        LoadHighlighterNames(m_database, &m_popup->lists(), true, m_highlighter.get());
        return;
    }
    m_highlighter->RebuildKeywords();
    FillListsFromHighlighter(m_popup->lists(), m_highlighter.get());
}

QString SqlEditorSupport::objectItems(const QString& name, TtkTokenKind kind,
                                      const QString& text) const {
    const bool refresh = text == QLatin1String(kRefreshRequest);
    return toQString(
        BuildCompletionList(m_database, fromQString(name), refresh, nullptr, kind == tkTableName));
}
