// What the SQL highlighter knows without a document: its dialect, the keyword table built
// from the dialect's lists, the extra words and the database's object names.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/ini_file.h"
#include "workbench/sqledit/keyword_lists.h"
#include "workbench/sqledit/keyword_table.h"

class SqlSyntax {
public:
    // (dialect name, token-kind name) -> extra words, comma-separated; "" for none.
    using ExtraKeywordsHandler =
        std::function<std::string(const std::string& dialectName, const std::string& kindName)>;

    // sqlStandard, with its words loaded.
    SqlSyntax();

    TSQLDialect dialect() const { return m_dialect; }
    // The scanner's characters change at once; the keyword table only with RebuildKeywords.
    void setDialect(TSQLDialect dialect) { m_dialect = dialect; }
    bool isIdentifierChar(char16_t c) const { return IsIdentifierChar(m_dialect, c); }

    void setExtraKeywordsHandler(ExtraKeywordsHandler handler) { m_extra = std::move(handler); }
    // The dialect's list of the kind, extended by the extra words.
    QString GetDialectKeywords(TtkTokenKind kind) const;
    // Empties the table and loads kinds tkComment to tkNonReserved. A word the table holds
    // already is skipped, and the rest still load; the result has one message per skipped
    // word ("Keyword "select" already in list") for the caller to show.
    std::vector<std::string> RebuildKeywords();

    // Each name not yet in the table (letter case ignored) is added with tkTableName,
    // tkFunction or tkProcedure; a present name keeps its kind. Names never raise.
    void setTableNames(const QStringList& names);
    void setFunctionNames(const QStringList& names);
    void setProcedureNames(const QStringList& names);
    const QStringList& TableNames() const { return m_tableNames; }
    const QStringList& FunctionNames() const { return m_functionNames; }
    const QStringList& ProcedureNames() const { return m_procedureNames; }

    // The kind of the word at the start of text (letter case ignored); tkIdentifier when the
    // table does not hold it.
    TtkTokenKind KeywordKind(std::u16string_view text) const;
    // tkDatatype, tkDefaultPackage, tkException, tkFunction, tkKey or tkPLSQL.
    bool IsListedKeyword(std::u16string_view text) const;

    const KeywordTable& keywords() const { return m_table; }

    // Called after the table changed (rebuild, names), so views can repaint.
    std::function<void()> onChanged;

private:
    void addNames(QStringList& list, const QStringList& names, TtkTokenKind kind);
    void changed() const;

    TSQLDialect m_dialect = TSQLDialect::sqlStandard;
    KeywordTable m_table;
    ExtraKeywordsHandler m_extra;
    QStringList m_tableNames, m_functionNames, m_procedureNames;
};

// The editor tab's answer for extra words: the value of the key named after the kind in the
// section named after the dialect; nothing when either name is empty.
SqlSyntax::ExtraKeywordsHandler ExtraKeywordsFromIni(const rtl::IniFile& ini);
