// The keyword table: hashing, insertion in length order, and case-blind lookup.
#include "workbench/sqledit/keyword_table.h"

#include <QString>
#include <cstdint>

namespace {

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool sameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::u16string lowered(std::u16string_view word) {
    std::u16string text(word);
    for (char16_t& c : text) c = lowerAscii(c);
    return text;
}

}  // namespace

KeywordExistsError::KeywordExistsError(const std::u16string& word)
    : UserError("Keyword \"" + QString::fromStdU16String(word).toStdString() +
                "\" already in list") {}

int KeywordLength(TSQLDialect dialect, std::u16string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsIdentifierChar(dialect, text[n])) {
        if (text[n] == u'-' && n + 1 < text.size() && text[n + 1] == u'-') break;
        ++n;
    }
    return static_cast<int>(n);
}

int KeywordHash(std::u16string_view word) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char16_t c : word) {
        hash ^= lowerAscii(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash % kKeywordBuckets);
}

KeywordTable::~KeywordTable() { clear(); }

void KeywordTable::clear() {
    // Chains are unlinked one entry at a time: a long chain freed by recursion could
    // exhaust the stack.
    for (auto& head : m_buckets)
        while (head) head = std::move(head->next);
    m_count = 0;
}

void KeywordTable::add(std::u16string_view word, TtkTokenKind kind) {
    std::unique_ptr<KeywordEntry>* link = &m_buckets[KeywordHash(word)];
    for (KeywordEntry* e = link->get(); e; e = e->next.get())
        if (sameNoCase(e->word, word)) throw KeywordExistsError(lowered(word));
    while (*link && (*link)->word.size() <= word.size()) link = &(*link)->next;
    auto entry = std::make_unique<KeywordEntry>(KeywordEntry{lowered(word), kind, nullptr});
    entry->next = std::move(*link);
    *link = std::move(entry);
    ++m_count;
}

const KeywordEntry* KeywordTable::find(std::u16string_view word) const {
    const KeywordEntry* e = m_buckets[KeywordHash(word)].get();
    for (; e && e->word.size() <= word.size(); e = e->next.get())
        if (e->word.size() == word.size() && sameNoCase(e->word, word)) return e;
    return nullptr;
}
