// Word reports: each line's identifier and variable words are kept, so an edit reports only
// the difference between a line's old and new words.
#include "workbench/sqledit/word_reports.h"

#include <QTextBlock>
#include <QTextDocument>

#include "workbench/sqledit/sql_scanner.h"
#include "workbench/sqledit/sql_syntax.h"

WordReports::WordReports(const SqlSyntax& syntax, Sink added, Sink removed)
    : m_syntax(syntax), m_added(std::move(added)), m_removed(std::move(removed)) {}

WordReports::LineWords WordReports::scan(const std::u16string& text, std::uint8_t range) const {
    LineWords result;
    SqlLineScanner scanner(m_syntax, text, range);
    SqlToken token;
    while (scanner.next(token))
        if (token.kind == tkIdentifier || token.kind == tkVariable)
            ++result.words[text.substr(token.start, token.length)];
    result.rangeAfter = scanner.range();
    return result;
}

std::uint8_t WordReports::rangeBefore(int line) const {
    return line > 0 ? m_lines[line - 1].rangeAfter : std::uint8_t{0};
}

// Both maps are ordered by word, so one merged walk finds every difference.
void WordReports::report(const WordCounts& before, const WordCounts& after, int line) const {
    auto b = before.begin(), a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            if (m_removed) m_removed(QString::fromStdU16String(b->first), line, b->second);
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            if (m_added) m_added(QString::fromStdU16String(a->first), line, a->second);
            ++a;
        } else {
            int difference = a->second - b->second;
            QString word = QString::fromStdU16String(a->first);
            if (difference > 0 && m_added) m_added(word, line, difference);
            if (difference < 0 && m_removed) m_removed(word, line, -difference);
            ++a;
            ++b;
        }
    }
}

// Repainting marks lines changed without changing them.
bool WordReports::unchanged(int first, int oldCount,
                            const std::vector<std::u16string>& newLines) const {
    if (oldCount != static_cast<int>(newLines.size())) return false;
    for (int i = 0; i < oldCount; ++i)
        if (m_texts[first + i] != newLines[i]) return false;
    return true;
}

void WordReports::reset(const std::vector<std::u16string>& lines) {
    m_lines.clear();
    m_texts.clear();
    replaceLines(0, 0, lines);
}

void WordReports::replaceLines(int first, int oldCount,
                               const std::vector<std::u16string>& newLines) {
    if (unchanged(first, oldCount, newLines)) return;
    // What the replaced lines held leaves as one lump, reported at the first line.
    WordCounts before;
    for (int i = first; i < first + oldCount; ++i)
        for (const auto& [word, count] : m_lines[i].words) before[word] += count;
    std::uint8_t rangeAfterOld =
        oldCount > 0 ? m_lines[first + oldCount - 1].rangeAfter : rangeBefore(first);
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + first + oldCount);
    m_texts.erase(m_texts.begin() + first, m_texts.begin() + first + oldCount);

    WordCounts after;
    std::uint8_t range = rangeBefore(first);
    for (std::size_t i = 0; i < newLines.size(); ++i) {
        LineWords words = scan(newLines[i], range);
        range = words.rangeAfter;
        for (const auto& [word, count] : words.words) after[word] += count;
        m_lines.insert(m_lines.begin() + first + static_cast<int>(i), std::move(words));
        m_texts.insert(m_texts.begin() + first + static_cast<int>(i), newLines[i]);
    }
    report(before, after, first);

    // A comment opened or closed by the edit changes the words of the lines below it, until
    // a line starts in the range it started in before.
    std::uint8_t oldStart = rangeAfterOld, newStart = range;
    for (int line = first + static_cast<int>(newLines.size());
         line < lineCount() && oldStart != newStart; ++line) {
        LineWords words = scan(m_texts[line], newStart);
        oldStart = m_lines[line].rangeAfter;
        newStart = words.rangeAfter;
        report(m_lines[line].words, words.words, line);
        m_lines[line] = std::move(words);
    }
}

DocumentWordReports::DocumentWordReports(QTextDocument* document, const SqlSyntax& syntax,
                                         WordReports::Sink added, WordReports::Sink removed)
    : QObject(document),
      m_document(document),
      m_reports(syntax, std::move(added), std::move(removed)) {
    std::vector<std::u16string> lines;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdU16String());
    m_reports.reset(lines);
    connect(document, &QTextDocument::contentsChange, this, &DocumentWordReports::contentsChanged);
}

void DocumentWordReports::contentsChanged(int position, int /*removed*/, int added) {
    QTextBlock firstBlock = m_document->findBlock(position);
    QTextBlock lastBlock = m_document->findBlock(position + added);
    if (!lastBlock.isValid()) lastBlock = m_document->lastBlock();
    int first = firstBlock.blockNumber();
    int newCount = lastBlock.blockNumber() - first + 1;
    int oldCount = newCount + m_reports.lineCount() - m_document->blockCount();
    std::vector<std::u16string> lines;
    for (QTextBlock b = firstBlock; b.isValid() && b.blockNumber() <= lastBlock.blockNumber();
         b = b.next())
        lines.push_back(b.text().toStdU16String());
    m_reports.replaceLines(first, oldCount, lines);
}
