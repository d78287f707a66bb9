// Which table, view or procedure a word before "." stands for, or whose columns typing after a
// clause keyword offers: read from the statement around the caret, backwards to its clause
// keyword and forwards through its table list. No widgets: it reads lines through TextLines.
#pragma once

#include <QString>
#include <QStringList>

#include "workbench/sqledit/token_kind.h"

// The editor's text, line by line (0-based), read without copying the whole document.
class TextLines {
public:
    virtual ~TextLines() = default;
    virtual int lineCount() const = 0;
    virtual QString line(int index) const = 0;
};

// Lines held in a list (tests, the benchmark).
class StringLines final : public TextLines {
public:
    explicit StringLines(QStringList lines) : m_lines(std::move(lines)) {}
    int lineCount() const override { return int(m_lines.size()); }
    QString line(int index) const override { return m_lines.at(index); }

private:
    QStringList m_lines;
};

// What a word is: the highlighter's identifier characters and keyword table.
class WordKinds {
public:
    virtual ~WordKinds() = default;
    virtual bool isIdentifierChar(char16_t c) const = 0;
    // The kind of a lower-case word; tkIdentifier when the keyword table does not hold it.
    virtual TtkTokenKind KeywordKind(const QString& lowerWord) const = 0;
};

class SqlSyntax;

// The words of the SQL highlighter's dialect and keyword table.
class SyntaxWordKinds final : public WordKinds {
public:
    explicit SyntaxWordKinds(const SqlSyntax& syntax) : m_syntax(syntax) {}
    bool isIdentifierChar(char16_t c) const override;
    TtkTokenKind KeywordKind(const QString& lowerWord) const override;

private:
    const SqlSyntax& m_syntax;
};

// A place in the text: column counted from 1 in UTF-16 units, line from 0.
struct TextPlace {
    int column = 0;
    int line = 0;
    bool operator==(const TextPlace&) const = default;
};

// The resolution's answer: an object name (lower case, as written, "#" kept) with its kind,
// "." for "offer the variables", or empty for "nothing found".
struct AliasResolution {
    QString name;
    TtkTokenKind kind = tkComment;
    bool operator==(const AliasResolution&) const = default;
};

// Resolves from place (the character before the typed one) with word, the part of the word
// already typed, and typed, the character being typed (null for none: a request by shortcut).
// "." asks what word names; any other character asks for the statement's table at the caret.
AliasResolution ResolveAliasTable(const TextLines& lines, const WordKinds& kinds, TextPlace place,
                                  const QString& word, QChar typed);
