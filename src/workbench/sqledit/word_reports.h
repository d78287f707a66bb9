// The editor's word reports: which identifier and variable words each inserted, deleted or
// changed line adds to or removes from the text, with their counts.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QTextDocument;
class SqlSyntax;

// Widget-free: the host gives line texts before and after each edit.
class WordReports {
public:
    // (word, zero-based line, count)
    using Sink = std::function<void(const QString& word, int line, int count)>;

    // The syntax must outlive the reports.
    WordReports(const SqlSyntax& syntax, Sink added, Sink removed);

    // Forgets the old text and reports every word of these lines as added.
    void reset(const std::vector<std::u16string>& lines);
    // Lines first .. first+oldCount-1 became newLines. Each line's words are compared with
    // what it held; lines after the edit are scanned again while their start range changed
    // (an opened or closed comment).
    void replaceLines(int first, int oldCount, const std::vector<std::u16string>& newLines);

    int lineCount() const { return static_cast<int>(m_lines.size()); }

private:
    using WordCounts = std::map<std::u16string, int>;
    struct LineWords {
        WordCounts words;
        std::uint8_t rangeAfter = 0;
    };

    LineWords scan(const std::u16string& text, std::uint8_t range) const;
    std::uint8_t rangeBefore(int line) const;
    bool unchanged(int first, int oldCount, const std::vector<std::u16string>& newLines) const;
    void report(const WordCounts& before, const WordCounts& after, int line) const;

    const SqlSyntax& m_syntax;
    Sink m_added, m_removed;
    std::vector<LineWords> m_lines;
    std::vector<std::u16string> m_texts;
};

// Keeps WordReports in step with a document through its contentsChange signal, which a
// document sends only once it has a layout (an editor's document has one).
class DocumentWordReports : public QObject {
    Q_OBJECT

public:
    // Reports every line of the document's current text at once.
    DocumentWordReports(QTextDocument* document, const SqlSyntax& syntax, WordReports::Sink added,
                        WordReports::Sink removed);

private:
    void contentsChanged(int position, int removed, int added);

    QTextDocument* m_document;
    WordReports m_reports;
};
