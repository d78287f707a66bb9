// The SQL highlighter of the editors: paints a QTextDocument line by line from SqlSyntax,
// keeping the scanner's range state as each block's state.
#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/sqledit/keyword_lists.h"
#include "workbench/sqledit/sql_syntax.h"
#include "workbench/sqledit/token_attributes.h"
#include "workbench/sqledit/token_kind.h"

class QTextDocument;

class TSynSQLSyn : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // sqlStandard with its words; a QTextDocument parent is the document painted, otherwise
    // attach one with setDocument().
    explicit TSynSQLSyn(QObject* parent = nullptr);

    SqlSyntax& syntax() { return m_syntax; }
    const SqlSyntax& syntax() const { return m_syntax; }

    TSQLDialect SQLDialect() const { return m_syntax.dialect(); }
    // Repaints with the new characters; the keyword table waits for RebuildKeywords.
    void setSQLDialect(TSQLDialect dialect);
    // Takes the source's attributes and dialect; like setSQLDialect the keyword table and the
    // object names stay until the next RebuildKeywords.
    void Assign(const TSynSQLSyn& source);

    void setOnGetExtraKeywords(SqlSyntax::ExtraKeywordsHandler handler) {
        m_syntax.setExtraKeywordsHandler(std::move(handler));
    }
    // Reloads the dialect's words; skipped extra words are reported in one warning through
    // the dialog service. The object names are not put back.
    void RebuildKeywords();

    void setTableNames(const QStringList& names) { m_syntax.setTableNames(names); }
    void setFunctionNames(const QStringList& names) { m_syntax.setFunctionNames(names); }
    void setProcedureNames(const QStringList& names) { m_syntax.setProcedureNames(names); }

    TtkTokenKind KeywordKind(std::u16string_view text) const { return m_syntax.KeywordKind(text); }
    bool IsListedKeyword(std::u16string_view text) const { return m_syntax.IsListedKeyword(text); }

    // The attribute painting a kind; null for kinds painted with none.
    const TokenAttribute* tokenAttribute(TtkTokenKind kind) const;
    const TokenAttribute& attribute(AttributeRole role) const;
    // Forms may recolour: the text is painted again.
    void setAttribute(AttributeRole role, const TokenAttribute& attribute);

protected:
    void highlightBlock(const QString& text) override;

private:
    void rebuildFormats();

    SqlSyntax m_syntax;
    std::array<TokenAttribute, kAttributeCount> m_attributes;
    std::array<QTextCharFormat, kAttributeCount> m_formats;
};

// One warning box listing the words that RebuildKeywords skipped; nothing for none.
void ShowKeywordProblems(const std::vector<std::string>& problems);
