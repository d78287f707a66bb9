// The highlighter's keyword table: lower-case words with their token kinds, hashed into
// buckets whose chains are ordered by word length.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/user_error.h"
#include "workbench/sqledit/keyword_lists.h"
#include "workbench/sqledit/token_kind.h"

// A word that the table holds already, in any letter case: "Keyword "select" already in list".
class KeywordExistsError : public UserError {
public:
    explicit KeywordExistsError(const std::u16string& word);
};

struct KeywordEntry {
    std::u16string word;  // ASCII lower case
    TtkTokenKind kind;
    std::unique_ptr<KeywordEntry> next;  // the bucket's next entry, never shorter
};

inline constexpr int kKeywordBuckets = 1024;

// The length of the word at the start of text: its run of identifier characters, stopping
// before "--".
int KeywordLength(TSQLDialect dialect, std::u16string_view text);
// The bucket of a word, blind to ASCII case. Every character counts, digits included: catalog
// names often differ only in their digits (TABLE_1 ... TABLE_5000) and must not share a chain.
int KeywordHash(std::u16string_view word);

class KeywordTable {
public:
    KeywordTable() = default;
    KeywordTable(const KeywordTable&) = delete;
    KeywordTable& operator=(const KeywordTable&) = delete;
    ~KeywordTable();

    void clear();
    // Throws KeywordExistsError when the word is held already (letter case ignored).
    void add(std::u16string_view word, TtkTokenKind kind);
    // Null when the word is absent; letter case (ASCII) is ignored.
    const KeywordEntry* find(std::u16string_view word) const;
    int count() const { return m_count; }

    // Bucket by bucket, along each chain: the order the completion lists are filled in.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& head : m_buckets)
            for (const KeywordEntry* e = head.get(); e; e = e->next.get()) visit(*e);
    }

private:
    std::array<std::unique_ptr<KeywordEntry>, kKeywordBuckets> m_buckets;
    int m_count = 0;
};
