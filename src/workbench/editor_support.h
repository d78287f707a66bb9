// The SQL editing aids of an editor: the highlighter painting its document and the completion
// popup watching its keys, both fed with a dialect's words and a database's catalog. The editor
// tab and the table designer attach them the same way.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "workbench/sqledit/keyword_lists.h"
#include "workbench/sqledit/token_kind.h"

class CompletionPopup;
class QPlainTextEdit;
class TSynSQLSyn;
class Tdatabase_rec;

// sqlMSSQL2K for a program (type 1), sqlInterbase6 for a script and for no type yet.
TSQLDialect DialectOfSqlType(std::int8_t sqlType);

class SqlEditorSupport {
public:
    // The editor must outlive this object. Extra words come from sys.ini when it is open.
    explicit SqlEditorSupport(QPlainTextEdit& editor);
    ~SqlEditorSupport();
    SqlEditorSupport(const SqlEditorSupport&) = delete;
    SqlEditorSupport& operator=(const SqlEditorSupport&) = delete;

    TSynSQLSyn& highlighter() { return *m_highlighter; }
    CompletionPopup& popup() { return *m_popup; }

    // Takes effect for the words with the next LoadNames.
    void setDialect(TSQLDialect dialect);
    // The database whose columns the popup offers and whose names LoadNames paints.
    void setDatabase(Tdatabase_rec* database) { m_database = database; }
    Tdatabase_rec* database() const { return m_database; }

    // The dialect's words, then the database's object names with "NEW" and "OLD"; without a
    // database the words alone, so an unbound editor still paints its dialect.
    void LoadNames();

private:
    // The popup's request for the columns of a table or the parameters of a procedure.
    QString objectItems(const QString& name, TtkTokenKind kind, const QString& text) const;

    // The popup, declared last, goes first: it stops watching the editor before the
    // highlighter leaves the document.
    std::unique_ptr<TSynSQLSyn> m_highlighter;
    std::unique_ptr<CompletionPopup> m_popup;
    Tdatabase_rec* m_database = nullptr;
};
