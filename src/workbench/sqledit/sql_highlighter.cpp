// The SQL highlighter on a QTextDocument: each block is scanned from the range its previous
// block ended with, and keeps its own end range as its state.
#include "workbench/sqledit/sql_highlighter.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>

#include "workbench/dialogs.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/sql_scanner.h"

TSynSQLSyn::TSynSQLSyn(QObject* parent) : QSyntaxHighlighter(parent) {
    for (int r = 0; r < kAttributeCount; ++r)
        m_attributes[r] = DefaultTokenAttribute(static_cast<AttributeRole>(r));
    rebuildFormats();
    m_syntax.onChanged = [this] { rehighlight(); };
    // QSyntaxHighlighter attaches itself only to a QTextEdit parent.
    if (auto* document = qobject_cast<QTextDocument*>(parent)) setDocument(document);
}

void TSynSQLSyn::setSQLDialect(TSQLDialect dialect) {
    if (dialect == m_syntax.dialect()) return;
    m_syntax.setDialect(dialect);
    rehighlight();
}

void TSynSQLSyn::Assign(const TSynSQLSyn& source) {
    if (&source == this) return;
    m_attributes = source.m_attributes;
    rebuildFormats();
    m_syntax.setDialect(source.SQLDialect());
    rehighlight();
}

void TSynSQLSyn::RebuildKeywords() { ShowKeywordProblems(m_syntax.RebuildKeywords()); }

const TokenAttribute* TSynSQLSyn::tokenAttribute(TtkTokenKind kind) const {
    std::optional<AttributeRole> role = AttributeRoleOf(kind);
    return role ? &m_attributes[static_cast<std::size_t>(*role)] : nullptr;
}

const TokenAttribute& TSynSQLSyn::attribute(AttributeRole role) const {
    return m_attributes[static_cast<std::size_t>(role)];
}

void TSynSQLSyn::setAttribute(AttributeRole role, const TokenAttribute& attribute) {
    m_attributes[static_cast<std::size_t>(role)] = attribute;
    rebuildFormats();
    rehighlight();
}

void TSynSQLSyn::rebuildFormats() {
    for (int r = 0; r < kAttributeCount; ++r) {
        const TokenAttribute& a = m_attributes[r];
        QTextCharFormat format;
        if (std::optional<std::uint32_t> rgb = ColorNameToRgb(a.foreground))
            format.setForeground(QColor::fromRgb(*rgb));
        if (a.bold) format.setFontWeight(QFont::Bold);
        if (a.italic) format.setFontItalic(true);
        m_formats[r] = format;
    }
}

void TSynSQLSyn::highlightBlock(const QString& text) {
    int previous = previousBlockState();
    auto range = static_cast<std::uint8_t>(previous < 0 ? rsNone : previous);
    std::u16string_view line(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size()));
    SqlLineScanner scanner(m_syntax, line, range);
    SqlToken token;
    // Qt copies a format per character: plain tokens are left to the editor's own format.
    while (scanner.next(token)) {
        std::optional<AttributeRole> role = AttributeRoleOf(token.kind);
        if (!role) continue;
        const QTextCharFormat& format = m_formats[static_cast<std::size_t>(*role)];
        if (format.propertyCount() > 0) setFormat(token.start, token.length, format);
    }
    setCurrentBlockState(scanner.range());
}

void ShowKeywordProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    ShowMessageDialog(DialogType::Warning, toQString(text), {DialogButton::Ok});
}
