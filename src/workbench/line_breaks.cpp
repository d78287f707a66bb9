// Putting back the line breaks a text editor turned into LF, line by line.
#include "workbench/line_breaks.h"

#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The marks a rich text document puts around a frame: a plain text editor breaks lines at them
// as it does at LF.
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

// The middle lines that two texts do not share at their start or end are matched only up to
// this many pairs of lines; beyond it their breaks take the original's first kind.
constexpr std::size_t kMostMatchedPairs = 1 << 20;

// A text's lines and, for each line but the last, the break that ends it.
struct Lines {
    QStringList texts;
    QStringList breaks;
};

// Breaks as the editor reads them: CR LF, a lone CR, LF, and the paragraph separator.
Lines linesOf(const QString& text) {
    Lines lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar::ParagraphSeparator)
            continue;
        lines.texts.append(text.mid(start, at - start));
        const bool crLf =
            c == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n');
        lines.breaks.append(crLf ? QStringLiteral("\r\n") : QString(c));
        if (crLf) ++at;
        start = at + 1;
    }
    lines.texts.append(text.mid(start));
    return lines;
}

// The edited lines from `from` up to `editedTo` that stand unchanged among the original lines
// from `from` up to `originalTo`, by the longest common sequence of lines.
void matchMiddle(const QStringList& original, qsizetype from, qsizetype originalTo,
                 const QStringList& edited, qsizetype editedTo, std::vector<qsizetype>& match) {
    const auto rows = static_cast<std::size_t>(originalTo - from);
    const auto columns = static_cast<std::size_t>(editedTo - from);
    if (rows == 0 || columns == 0 || rows * columns > kMostMatchedPairs) return;
    auto same = [&](std::size_t i, std::size_t j) {
        return original[from + qsizetype(i)] == edited[from + qsizetype(j)];
    };
    // longest[i][j]: the longest common sequence of the lines from i and from j on.
    std::vector<std::uint32_t> longest((rows + 1) * (columns + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
        return longest[i * (columns + 1) + j];
    };
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = columns; j-- > 0;)
            at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < rows && j < columns;) {
        if (same(i, j)) {
            match[static_cast<std::size_t>(from) + j] = from + qsizetype(i);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

}  // namespace

QString RestoreLineBreaks(const QString& original, const QString& edited) {
    const Lines before = linesOf(original);
    const QStringList after = edited.split(QLatin1Char('\n'));
    const qsizetype n = before.texts.size();
    const qsizetype m = after.size();
    // match[j]: the original line that edited line j is, unchanged; -1 for a changed line.
    std::vector<qsizetype> match(static_cast<std::size_t>(m), -1);
    qsizetype same = 0;
    while (same < std::min(n, m) && before.texts[same] == after[same]) {
        match[static_cast<std::size_t>(same)] = same;
        ++same;
    }
    qsizetype sameEnd = 0;
    while (sameEnd < std::min(n, m) - same &&
           before.texts[n - 1 - sameEnd] == after[m - 1 - sameEnd]) {
        match[static_cast<std::size_t>(m - 1 - sameEnd)] = n - 1 - sameEnd;
        ++sameEnd;
    }
    matchMiddle(before.texts, same, n - sameEnd, after, m - sameEnd, match);

    const QString made = before.breaks.isEmpty() ? QStringLiteral("\n") : before.breaks.front();
    QString restored = after.front();
    for (std::size_t j = 0; j + 1 < match.size(); ++j) {
        // The break after an unchanged line, else the one before an unchanged line.
        if (match[j] >= 0 && match[j] < n - 1)
            restored += before.breaks[match[j]];
        else if (match[j + 1] > 0)
            restored += before.breaks[match[j + 1] - 1];
        else
            restored += made;
        restored += after[qsizetype(j) + 1];
    }
    return restored;
}

QString EditorShownText(const QString& text) {
    QString shown(text.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    for (const QChar* in = text.constBegin(); in != text.constEnd(); ++in) {
        switch (in->unicode()) {
            case u'\r':
                if (in + 1 != text.constEnd() && in[1] == u'\n') ++in;
                *out++ = u'\n';
                break;
            case QChar::ParagraphSeparator:
            case kFrameStart:
            case kFrameEnd:
                *out++ = u'\n';
                break;
            default:
                *out++ = *in;
        }
    }
    shown.truncate(out - shown.constData());
    return shown;
}

// Inside its raw text a document ends each line with a paragraph separator; a line cannot
// hold one of its own, since the editor breaks the line at it.
QString TypedText(const QTextDocument& document) {
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
