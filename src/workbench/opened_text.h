// The text an editor tab was opened with, kept so that saving it unchanged gives back the very
// bytes it came with: the editor holds lines without their breaks, so CR LF comes back as LF,
// and it cannot hold bytes that are not UTF-8.
#pragma once

#include <string>

class OpenedText {
public:
    OpenedText() = default;
    // The bytes as they came (a stored program's text, a file's contents) and the editor's
    // text right after it showed them.
    OpenedText(std::string original, std::string shown);

    // The editor's text as it is saved to its file: the original bytes while the editor's
    // text is what it showed; else the editor's lines joined by the original's line break
    // (that of its first line), behind the original's UTF-8 byte order mark if it had one.
    std::string toFile(const std::string& editorText) const;
    // The editor's text as a UTF-8 column stores it: the text shown, never a byte order mark
    // or GB18030 bytes, with the line breaks it was opened with (the original itself while it
    // is UTF-8 without a mark and the editor's text is what it showed).
    std::string toColumn(const std::string& editorText) const;

private:
    std::string withOriginalBreaks(const std::string& editorText) const;

    std::string m_original;
    std::string m_shown;
    bool m_crlf = false;
    bool m_byteOrderMark = false;
    bool m_utf8 = true;
};
