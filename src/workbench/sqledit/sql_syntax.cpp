// The keyword table of a dialect: rebuilding it from the lists and the extra words, and
// adding the database's object names.
#include "workbench/sqledit/sql_syntax.h"

namespace {

constexpr TtkTokenKind kLastListedKind = tkNonReserved;

// Splits at every character that is not an identifier character of the dialect.
template <class Visit>
void forEachWord(TSQLDialect dialect, std::u16string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && !IsIdentifierChar(dialect, text[start])) ++start;
        std::size_t end = start;
        while (end < text.size() && IsIdentifierChar(dialect, text[end])) ++end;
        if (end > start) visit(text.substr(start, end - start));
        start = end;
    }
}

}  // namespace

SqlSyntax::SqlSyntax() { RebuildKeywords(); }

QString SqlSyntax::GetDialectKeywords(TtkTokenKind kind) const {
    std::string_view fixed = DialectKeywordList(m_dialect, kind);
    QString list = QString::fromLatin1(fixed.data(), static_cast<qsizetype>(fixed.size()));
    if (!m_extra) return list;
    QString extra = QString::fromStdString(m_extra(DialectName(m_dialect), TokenKindName(kind)));
    if (extra.isEmpty()) return list;
    return list.isEmpty() ? extra : list + "," + extra;
}

std::vector<std::string> SqlSyntax::RebuildKeywords() {
    m_table.clear();
    std::vector<std::string> problems;
    for (int k = tkComment; k <= kLastListedKind; ++k) {
        auto kind = static_cast<TtkTokenKind>(k);
        std::u16string list = GetDialectKeywords(kind).toStdU16String();
        forEachWord(m_dialect, list, [&](std::u16string_view word) {
            try {
                m_table.add(word, kind);
            } catch (const KeywordExistsError& e) {
                problems.push_back(e.what());
            }
        });
    }
    changed();
    return problems;
}

void SqlSyntax::addNames(QStringList& list, const QStringList& names, TtkTokenKind kind) {
    list = names;
    for (const QString& name : names) {
        std::u16string word = name.toStdU16String();
        if (word.empty() || m_table.find(word)) continue;
        m_table.add(word, kind);
    }
    changed();
}

void SqlSyntax::setTableNames(const QStringList& names) {
    addNames(m_tableNames, names, tkTableName);
}
void SqlSyntax::setFunctionNames(const QStringList& names) {
    addNames(m_functionNames, names, tkFunction);
}
void SqlSyntax::setProcedureNames(const QStringList& names) {
    addNames(m_procedureNames, names, tkProcedure);
}

TtkTokenKind SqlSyntax::KeywordKind(std::u16string_view text) const {
    int length = KeywordLength(m_dialect, text);
    if (length == 0) return tkIdentifier;
    const KeywordEntry* entry = m_table.find(text.substr(0, length));
    return entry ? entry->kind : tkIdentifier;
}

bool SqlSyntax::IsListedKeyword(std::u16string_view text) const {
    switch (KeywordKind(text)) {
        case tkDatatype:
        case tkDefaultPackage:
        case tkException:
        case tkFunction:
        case tkKey:
        case tkPLSQL:
            return true;
        default:
            return false;
    }
}

void SqlSyntax::changed() const {
    if (onChanged) onChanged();
}

SqlSyntax::ExtraKeywordsHandler ExtraKeywordsFromIni(const rtl::IniFile& ini) {
    return [&ini](const std::string& dialectName, const std::string& kindName) -> std::string {
        if (dialectName.empty() || kindName.empty()) return {};
        return ini.readString(dialectName, kindName, "");
    };
}
