// The completion popup's six word lists, what fills them (the keyword table, the catalog,
// the variables of the text) and the per-database cache of column and parameter entries.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class SqlSyntax;
class TSynSQLSyn;
class Tdatabase_rec;
namespace dataset {
class DataSet;
}

// Entries kept in order of their texts compared without regard to (ASCII) case, markup
// included; an entry equal to one held is ignored. Each entry has a count (paramList's use
// count; 0 for entries added without one).
class SortedEntryList {
public:
    // False when an equal entry is held already (nothing changes then).
    bool add(const QString& entry, int count = 0);
    int indexOf(const QString& entry) const;  // -1 when absent
    bool contains(const QString& entry) const { return indexOf(entry) >= 0; }
    void removeAt(int index);
    void clear();
    // Copies the entries (counts 0), sorted, duplicates dropped.
    void assign(const QStringList& entries);

    int count() const { return static_cast<int>(m_entries.size()); }
    const QString& at(int index) const { return m_entries.at(index); }
    int countAt(int index) const { return m_counts.at(index); }
    void setCountAt(int index, int count) { m_counts[index] = count; }
    const QStringList& entries() const { return m_entries; }

private:
    int lowerBound(const QString& entry) const;

    QStringList m_entries;
    std::vector<int> m_counts;
};

struct CompletionLists {
    QStringList ItemList;  // the items of one object, in the order answered
    SortedEntryList KeyList;
    SortedEntryList tableList;
    SortedEntryList procedureList;
    SortedEntryList functionlist;
    SortedEntryList paramList;  // variables of the text with their use counts

    // The editor's word reports. syntax is the editor's SQL highlighter, null for another
    // one: with it a word is taken only when it ends with "$" in sqlInterbase6 and begins
    // with "@" in the other dialects. "", "$" and "@" are never taken.
    void ParamWordAdded(const QString& word, const SqlSyntax* syntax, int count);
    // The count goes down; at zero or below the word leaves the list.
    void ParamWordRemoved(const QString& word, const SqlSyntax* syntax, int count);
};

// An items text (entries separated by CR, LF or CRLF) as a list, one item per line.
QStringList ItemListFromText(const QString& itemsText);

// Text as plain markup text: each "\" doubled, so a name cannot start a command. Line
// breaks, which would split the entry, become the visible "\r" and "\n" (as doubled
// backslashes) in the name.
QString EscapeCompletionMarkup(const QString& text);
// The entry of a keyword-table word: "\color{" colour "}" word "\" (word escaped), or the
// bare escaped word when the kind has no colour.
QString KeywordListEntry(const QString& word, const std::string& colorName);

// Empties the keyword, table, procedure and function lists and refills them from the
// highlighter's keyword table; with no highlighter they stay empty.
void FillListsFromHighlighter(CompletionLists& lists, const TSynSQLSyn* highlighter);

// The completion_cache name of an object: upper case (ASCII), without a leading "#", with
// "%", "=", CR and LF written as %25, %3D, %0D and %0A so no name can break the name=value
// line.
std::string CompletionCacheKey(std::string_view objectName);

// The items text of a table's columns (columns true) or a procedure's parameters, entries
// "NAME\column{}\color{clTeal}\HINT{TYPE}" separated by CR. Answered from the record's
// completion_cache unless refresh; otherwise read from the catalog, or from designerColumns
// (the table designer's rows: field_name, field_type, field_length, field_prec) when given,
// and cached under the name (an empty text is never cached). Empty without a record, and
// without a connection when nothing is cached. Catalog errors (fb::Error) reach the caller.
std::string BuildCompletionList(Tdatabase_rec* rec, const std::string& objectName, bool refresh,
                                dataset::DataSet* designerColumns, bool columns);

// The trimmed, upper-cased "obj_name" of every row; the current row is kept.
void CollectObjectNames(dataset::DataSet& catalog, QStringList& names);

// Rebuilds the highlighter's keywords, gives it the record's tables and views (then "NEW"
// and "OLD" when asked), external functions, procedures and stored programs from the open
// catalog datasets, and refills the lists. Does nothing when any of the three is missing or
// the record is not a registered database (the script library's record).
void LoadHighlighterNames(Tdatabase_rec* rec, CompletionLists* lists, bool addNewOld,
                          TSynSQLSyn* highlighter);
