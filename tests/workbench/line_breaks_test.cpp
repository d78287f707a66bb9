// The breaks a text editor turned into LF come back where the user left the lines alone.
#include "workbench/line_breaks.h"

#include <gtest/gtest.h>

#include "workbench/qt_text.h"

namespace {

TEST(LineBreaksTest, UntouchedBreaksKeepTheirKind) {
    struct Case {
        const char* what;
        const char* original;
        const char* edited;  // as the editor gives it back: every break one LF
        const char* restored;
    };
    const Case cases[] = {
        {"appended to the last line", "l1\r\nl2", "l1\nl2!", "l1\r\nl2!"},
        {"changed first line", "l1\r\nl2", "l1!\nl2", "l1!\r\nl2"},
        {"mixed, changed in the middle", "a\nb\r\nc\rd", "a\nb\nXc\nd", "a\nb\r\nXc\rd"},
        {"mixed, edits at both ends", "a\nb\r\nc\rd\r\ne", "A\nb\nc\nd\nE", "A\nb\r\nc\rd\r\nE"},
        {"mixed, edits on two inner lines", "a\r\nb\nc\rd\ne\r\nf", "a\nB\nc\nd\nE\nf",
         "a\r\nB\nc\rd\nE\r\nf"},
        {"a new line takes the first kind", "a\r\nb\nc", "a\nnew\nb\nc", "a\r\nnew\r\nb\nc"},
        {"a joined line keeps the break after it", "a\r\nb\nc", "ab\nc", "ab\nc"},
        {"a text without breaks gets LF", "one", "one\ntwo", "one\ntwo"},
        {"a break at the end", "a\r\n", "a!\n", "a!\r\n"},
        {"lone CR lines and an empty line", "x\r\ry", "x\n\ny!", "x\r\ry!"},
        {"the paragraph separator", "p\xE2\x80\xA9q", "p\nq!", "p\xE2\x80\xA9q!"},
        {"everything removed", "a\r\nb", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(fromQString(RestoreLineBreaks(QString::fromUtf8(k.original),
                                                QString::fromUtf8(k.edited))),
                  k.restored);
    }
}

}  // namespace
