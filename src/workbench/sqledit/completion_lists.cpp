// The completion popup's sorted lists, the counted variables of the text and the keyword
// entries taken from the highlighter.
#include "workbench/sqledit/completion_lists.h"

#include <QRegularExpression>
#include <algorithm>

#include "workbench/sqledit/sql_highlighter.h"

namespace {

// Only A–Z are folded; accented and other non-ASCII letters keep their code.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// Case blind in ASCII only, so the order never depends on the user's locale.
int compareNoCase(const QString& a, const QString& b) {
    // After folding, characters compare by UTF-16 code, so "_" sorts before "a", and a prefix
    // sorts first ("ab" before "abc").
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = lowerAscii(a[i].unicode());
        char16_t y = lowerAscii(b[i].unicode());
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A word of the text that names a variable of the dialect.
bool isParamWord(const QString& word, const SqlSyntax* syntax) {
    // A lone "$" or "@" is never a variable. With no syntax, any non-empty word counts.
    if (word.isEmpty() || word == u"$" || word == u"@") return false;
    if (!syntax) return true;
    // InterBase 6 variables end with '$'; in every other dialect they start with '@'.
    if (syntax->dialect() == TSQLDialect::sqlInterbase6) return word.endsWith(u'$');
    return word.startsWith(u'@');
}

// Every kind other than table, procedure and function goes to KeyList.
SortedEntryList& listFor(CompletionLists& lists, TtkTokenKind kind) {
    switch (kind) {
        case tkTableName:
            return lists.tableList;
        case tkProcedure:
            return lists.procedureList;
        case tkFunction:
            return lists.functionlist;
        default:
            return lists.KeyList;
    }
}

}  // namespace

// This binary search relies on m_entries staying sorted by compareNoCase, which add keeps true.
int SortedEntryList::lowerBound(const QString& entry) const {
    auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), entry,
        [](const QString& a, const QString& b) { return compareNoCase(a, b) < 0; });
    return static_cast<int>(it - m_entries.begin());
}

bool SortedEntryList::add(const QString& entry, int count) {
    int at = lowerBound(entry);
    // A case-blind duplicate is refused and the first spelling and count stay, so "Abc" is not
    // added after "ABC".
    if (at < this->count() && compareNoCase(m_entries[at], entry) == 0) return false;
    m_entries.insert(at, entry);
    // m_counts is kept parallel to m_entries, index for index.
    m_counts.insert(m_counts.begin() + at, count);
    return true;
}

int SortedEntryList::indexOf(const QString& entry) const {
    int at = lowerBound(entry);
    return at < count() && compareNoCase(m_entries[at], entry) == 0 ? at : -1;
}

void SortedEntryList::removeAt(int index) {
    m_entries.removeAt(index);
    m_counts.erase(m_counts.begin() + index);
}

void SortedEntryList::clear() {
    m_entries.clear();
    m_counts.clear();
}

// Entries pass through add, so the list comes out sorted and case-blind duplicates are dropped.
void SortedEntryList::assign(const QStringList& entries) {
    clear();
    for (const QString& e : entries) add(e);
}

// Counts record how often a variable occurs in the text, and "@A" adds to an existing "@a".
void CompletionLists::ParamWordAdded(const QString& word, const SqlSyntax* syntax, int count) {
    if (!isParamWord(word, syntax)) return;
    int at = paramList.indexOf(word);
    if (at < 0)
        paramList.add(word, count);
    else
        paramList.setCountAt(at, paramList.countAt(at) + count);
}

void CompletionLists::ParamWordRemoved(const QString& word, const SqlSyntax* syntax, int count) {
    if (!isParamWord(word, syntax)) return;
    int at = paramList.indexOf(word);
    if (at < 0) return;
    // With a count of 3, removing 2 leaves 1; removing 3 or more drops the entry. An unknown word
    // is ignored.
    int left = paramList.countAt(at) - count;
    if (left <= 0)
        paramList.removeAt(at);
    else
        paramList.setCountAt(at, left);
}

QStringList ItemListFromText(const QString& itemsText) {
    if (itemsText.isEmpty()) return {};
    // "\r\n" is tried first, so "a\r\nb" gives two items, not three.
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    QStringList items = itemsText.split(lineBreak);
    // A text ending in a line break has no empty last item.
    if (items.size() > 1 && items.last().isEmpty()) items.removeLast();
    return items;
}

// Line breaks are escaped so that a name stays inside one '\r'-separated entry.
QString EscapeCompletionMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            escaped += u"\\\\";
        else if (c == u'\r')
            escaped += u"\\\\r";
        else if (c == u'\n')
            escaped += u"\\\\n";
        else
            escaped += c;
    }
    return escaped;
}

QString KeywordListEntry(const QString& word, const std::string& colorName) {
    // Without a colour name, the entry is just the escaped word; otherwise it is wrapped in colour
    // markup ending with a backslash.
    if (colorName.empty()) return EscapeCompletionMarkup(word);
    return "\\color{" + QString::fromStdString(colorName) + "}" + EscapeCompletionMarkup(word) +
           "\\";
}

void FillListsFromHighlighter(CompletionLists& lists, const TSynSQLSyn* highlighter) {
    // All four lists are cleared even when highlighter is null, so they end empty then.
    lists.tableList.clear();
    lists.procedureList.clear();
    lists.functionlist.clear();
    lists.KeyList.clear();
    if (!highlighter) return;
    highlighter->syntax().keywords().forEach([&](const KeywordEntry& e) {
        // A kind with no attribute gets an uncoloured entry, and words repeated in the keyword
        // table are dropped by add.
        const TokenAttribute* attribute = highlighter->tokenAttribute(e.kind);
        QString word = QString::fromStdU16String(e.word);
        listFor(lists, e.kind).add(KeywordListEntry(word, attribute ? attribute->foreground : ""));
    });
}
