// The search and replace engines over an in-memory editor: ranges, options, prompts, undo
// groups, regular expressions (bad ones and empty matches), the wrap-around of the main
// window's search, F3, the histories and the confirmation's place.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <deque>
#include <string>
#include <vector>

#include "platform/user_error.h"
#include "workbench/search_engine.h"

namespace {

// Keeps the text and selection in plain public fields that the tests read and set directly, and
// counts undo groups so the tests can check how the engine brackets its edits. Nothing is drawn
// and nothing is undone: a group is only a counter.
class MemoryEditor final : public SearchEditor {
public:
    explicit MemoryEditor(QString text, int anchor = 0, int caret = 0)
        : content(std::move(text)), anchorAt(anchor), caretAt(caret) {}

    QString text() const override { return content; }
    int anchor() const override { return anchorAt; }
    int caret() const override { return caretAt; }
    void setSelection(int anchor, int caret) override {
        anchorAt = anchor;
        caretAt = caret;
    }
    void replaceRange(int start, int end, const QString& text) override {
        // A replacement counts as outside a group whenever the open count is not exactly one, so
        // both an edit with no group open and an edit inside nested groups are counted.
        if (openGroups != 1) ++replacementsOutsideAGroup;
        content.replace(start, end - start, text);
        // The selection collapses at the end of the inserted text. For example, replacing 0..1 of
        // "a-a" with "xy" leaves anchor and caret at 2.
        caretAt = anchorAt = start + static_cast<int>(text.size());
    }
    void beginUndoGroup() override {
        ++openGroups;
        ++groupsBegun;
    }
    // Only the open count drops here, while groupsBegun keeps the running total, so a test can
    // still count the groups after every one has been closed.
    void endUndoGroup() override { --openGroups; }

    QString content;
    int anchorAt;
    int caretAt;
    // Open groups right now. It is zero before a search and must be zero again after it, even when
    // a prompt throws.
    int openGroups = 0;
    int groupsBegun = 0;
    int replacementsOutsideAGroup = 0;
};

// Each letter switches on one flag wherever it appears in the string, and repeated letters change
// nothing. All seven flags are always assigned, so "" turns every one of them off.
SearchOptions options(const char* flags) {
    SearchOptions o;
    const std::string f = flags;
    o.backwards = f.find('b') != std::string::npos;
    o.matchCase = f.find('c') != std::string::npos;
    o.entireScope = f.find('e') != std::string::npos;
    o.selectedOnly = f.find('s') != std::string::npos;
    o.wholeWord = f.find('w') != std::string::npos;
    o.regularExpression = f.find('r') != std::string::npos;
    o.replace = f.find('R') != std::string::npos;
    return o;
}

// One search without replacement: the starting selection, the expected return value, and the
// selection expected afterwards.
struct FindCase {
    const char* name;
    const char* text;
    int anchor, caret;
    const char* search;
    const char* flags;  // b backwards, c case, e entire scope, s selected only, w whole, r regex
    int found;
    int anchorAfter, caretAfter;
};

// On a miss the selection is left as it was. A backwards hit is selected with the anchor at the
// match end and the caret at its start: 11 then 8. The next backwards search starts from that
// caret. With the emoji, the two UTF-16 units plus the space put "ab" at 3..5.
const FindCase kFindCases[] = {
    {"forwards from the caret at the start", "xx abc yy abc", 0, 0, "abc", "", 1, 3, 6},
    {"forwards from the caret after the first", "xx abc yy abc", 3, 6, "abc", "", 1, 10, 13},
    {"nothing after the last", "xx abc yy abc", 10, 13, "abc", "", 0, 10, 13},
    {"entire scope ignores the caret", "xx abc yy abc", 13, 13, "abc", "e", 1, 3, 6},
    {"case ignored by default", "xx abc", 0, 0, "ABC", "", 1, 3, 6},
    {"case matched when asked", "xx abc", 0, 0, "ABC", "c", 0, 0, 0},
    {"whole words skip a part of a word", "abc ab", 0, 0, "ab", "w", 1, 4, 6},
    {"whole words: an underscore is part of a word", "a_b a", 0, 0, "a", "w", 1, 4, 5},
    {"backwards from the caret: caret at the start", "abc abc abc", 11, 11, "abc", "b", 1, 11, 8},
    {"backwards again from that caret", "abc abc abc", 11, 8, "abc", "b", 1, 7, 4},
    {"backwards before the first: nothing", "abc abc", 3, 0, "abc", "b", 0, 3, 0},
    {"selected only: inside the selection", "ab ab ab ab", 3, 8, "ab", "s", 1, 3, 5},
    {"selected only ignores the caret", "ab ab ab ab", 8, 3, "ab", "s", 1, 3, 5},
    {"selected only: not crossing its end", "abc", 0, 2, "abc", "s", 0, 0, 2},
    {"a regular expression", "x a12 b3", 0, 0, "[a-z]\\d+", "r", 1, 2, 5},
    {"regular expressions ignore case too", "x A12", 0, 0, "a\\d", "r", 1, 2, 4},
    {"^ anchors at each line", "ab\nba", 0, 0, "^b", "r", 1, 3, 4},
    {"an empty match is never a result", "abc", 0, 0, "^", "r", 0, 0, 0},
    {"empty matches are passed over", "abxxc", 0, 0, "x*", "r", 1, 2, 4},
    {"backwards regular expression: the last", "a1 a2 a3", 8, 8, "a\\d", "rb", 1, 8, 6},
    {"non-BMP text keeps positions", "\U0001F600 ab", 0, 0, "ab", "", 1, 3, 5},
    {"an empty search text finds nothing", "abc", 0, 0, "", "", 0, 0, 0},
};

// Searching alone must leave the text untouched and open no undo group, whatever the options.
TEST(SearchReplace, FindsOneOccurrenceAndSelectsIt) {
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor(QString::fromUtf8(c.text), c.anchor, c.caret);
        // An empty replacement text and no prompt, with replace mode off.
        EXPECT_EQ(SearchReplace(editor, QString::fromUtf8(c.search), {}, options(c.flags)),
                  c.found);
        EXPECT_EQ(editor.anchorAt, c.anchorAfter);
        EXPECT_EQ(editor.caretAt, c.caretAfter);
        EXPECT_EQ(editor.content, QString::fromUtf8(c.text));
        EXPECT_EQ(editor.groupsBegun, 0);
    }
}

// One replace run: the answers given to successive questions, the text expected afterwards, the
// count SearchReplace returns, and the number of questions asked.
struct ReplaceCase {
    const char* name;
    const char* text;
    int anchor, caret;
    const char* search;
    const char* replace;
    const char* flags;
    std::vector<ReplaceAction> answers;  // when they run out, every answer is Replace
    const char* after;
    int count;
    int prompts;
};

using RA = ReplaceAction;

// In "cancel stops", two occurrences are counted though only the first is replaced. A single
// ReplaceAll answer ends the questions, so prompts is 1. In the longer-texts case, the selection
// 2..5 holds the "a"s at 2 and 4, and both are replaced although the first edit lengthens the text
// by two.
const ReplaceCase kReplaceCases[] = {
    {"replace all at the first question", "a-a-a", 0, 0, "a", "bb", "e", {RA::ReplaceAll},
     "bb-bb-bb", 3, 1},
    {"replace, skip, replace", "a-a-a", 0, 0, "a", "X", "e", {RA::Replace, RA::Skip, RA::Replace},
     "X-a-X", 2, 3},
    {"cancel stops; the cancelled one counts", "a-a-a", 0, 0, "a", "X", "e",
     {RA::Replace, RA::Cancel}, "X-a-a", 2, 2},
    {"skipping everything counts nothing", "a-a", 0, 0, "a", "X", "e", {RA::Skip, RA::Skip},
     "a-a", 0, 2},
    {"from the caret forwards", "a-a-a", 2, 2, "a", "X", "", {RA::ReplaceAll}, "a-X-X", 2, 1},
    {"backwards from the caret", "a-a-a", 3, 3, "a", "X", "b", {RA::ReplaceAll}, "X-X-a", 2, 1},
    {"backwards asks from the end", "a1-a2", 5, 5, "a\\d", "X", "br", {RA::Skip, RA::Replace},
     "X-a2", 1, 2},
    {"inside the selection, shorter texts", "aa aa aa aa", 3, 8, "aa", "b", "s", {RA::ReplaceAll},
     "aa b b aa", 2, 1},
    {"inside the selection, longer texts", "a a a a", 2, 5, "a", "xyz", "s", {RA::ReplaceAll},
     "a xyz xyz a", 2, 1},
    {"the replacement holds the search text", "aaa", 0, 0, "a", "aa", "e", {RA::ReplaceAll},
     "aaaaaa", 3, 1},
    {"whole words only", "ab abc ab", 0, 0, "ab", "X", "ew", {RA::ReplaceAll}, "X abc X", 2, 1},
    {"groups of a regular expression", "x=1 y=2", 0, 0, "(\\w)=(\\d)", "$2=$1", "er",
     {RA::ReplaceAll}, "1=x 2=y", 2, 1},
    {"^ inserts at every line start", "a\nb\nc", 0, 0, "^", "-- ", "er", {RA::ReplaceAll},
     "-- a\n-- b\n-- c", 3, 1},
    {"$ appends at every line end", "a\nb", 0, 0, "$", ";", "er", {RA::ReplaceAll}, "a;\nb;", 2,
     1},
    {"case kept when asked", "A a", 0, 0, "a", "X", "ec", {RA::ReplaceAll}, "A X", 1, 1},
    {"nothing to replace", "abc", 0, 0, "z", "X", "e", {}, "abc", 0, 0},
};

// The prompt records the selected occurrence at each question. Afterwards the test checks that
// every group was closed and that each replacement sat in exactly one open group.
TEST(SearchReplace, ReplacesAfterEachAnswer) {
    for (const ReplaceCase& c : kReplaceCases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor(QString::fromUtf8(c.text), c.anchor, c.caret);
        // A deque, so answers can be taken from the front in the order the questions come.
        std::deque<ReplaceAction> answers(c.answers.begin(), c.answers.end());
        std::vector<QString> asked;
        const ReplacePrompt prompt = [&](const QString&, const QString&, int start) {
            // The occurrence is selected while the question is asked.
            EXPECT_EQ(editor.selectionStart(), start);
            // The recorded text is the selection at the moment of the question, which is the
            // occurrence about to be answered for.
            asked.push_back(editor.content.mid(start, editor.selectionEnd() - start));
            if (answers.empty()) return RA::Replace;
            const RA answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // Appending "R" switches on replace mode on top of the case's own flags.
        EXPECT_EQ(SearchReplace(editor, QString::fromUtf8(c.search), QString::fromUtf8(c.replace),
                                options((std::string(c.flags) + "R").c_str()), prompt),
                  c.count);
        EXPECT_EQ(editor.content, QString::fromUtf8(c.after));
        EXPECT_EQ(static_cast<int>(asked.size()), c.prompts);
        EXPECT_EQ(editor.openGroups, 0);
        EXPECT_EQ(editor.replacementsOutsideAGroup, 0);
    }
}

// Replacing every match of an expression that also matches the empty string ends, and gives
// what Qt's own replace gives.
TEST(SearchReplace, EmptyMatchesEndAsQtReplaceDoes) {
    // Each of these patterns can match the empty string somewhere in the text. The engine, called
    // with the entire scope and a ReplaceAll answer, has to finish and give the same result as
    // QRegularExpression with the multiline and case-insensitive options, which match the engine's
    // defaults of ^ per line and case ignored.
    for (const char* pattern : {"x*", "", "(?=b)", "\\b", "a*?", "$|^"}) {
        SCOPED_TRACE(pattern);
        const QString text = QStringLiteral("axb\nxxc b");
        MemoryEditor editor(text);
        SearchReplace(editor, QString::fromUtf8(pattern), QStringLiteral("-"), options("eRr"),
                      [](const QString&, const QString&, int) { return RA::ReplaceAll; });
        QString expected = text;
        // An empty pattern finds nothing in the engine, so the expected text stays unchanged and
        // Qt is not asked.
        if (*pattern) expected.replace(QRegularExpression(QString::fromUtf8(pattern),
                                                          QRegularExpression::MultilineOption |
                                                              QRegularExpression::CaseInsensitiveOption),
                                       QStringLiteral("-"));
        EXPECT_EQ(editor.content, expected);
    }
}

TEST(SearchReplace, ReplacementsAreUndoGroupsAndTheCaretFollowsTheLast) {
    MemoryEditor editor(QStringLiteral("a-a-a-a"));
    // Two single replacements, then ReplaceAll at the third occurrence, which covers the third and
    // fourth.
    std::deque<RA> answers{RA::Replace, RA::Replace, RA::ReplaceAll};
    SearchReplace(editor, QStringLiteral("a"), QStringLiteral("xy"), options("eR"),
                  [&](const QString&, const QString&, int) {
                      const RA a = answers.front();
                      answers.pop_front();
                      return a;
                  });
    EXPECT_EQ(editor.content, QStringLiteral("xy-xy-xy-xy"));
    // One group per answered replacement, one for all the rest.
    EXPECT_EQ(editor.groupsBegun, 3);
    // 11 is the length of "xy-xy-xy-xy", the end of the last replacement.
    EXPECT_EQ(editor.anchorAt, 11);
    EXPECT_EQ(editor.caretAt, 11);

    // Going backwards from 5, the last occurrence replaced is the one at 0. replaceRange would
    // leave the caret at 2 after it, yet the caret is expected at 0, that occurrence's start. The
    // whole run forms one group.
    MemoryEditor backwards(QStringLiteral("a-a-a"), 5, 5);
    SearchReplace(backwards, QStringLiteral("a"), QStringLiteral("xy"), options("bR"),
                  [](const QString&, const QString&, int) { return RA::ReplaceAll; });
    EXPECT_EQ(backwards.content, QStringLiteral("xy-xy-xy"));
    EXPECT_EQ(backwards.groupsBegun, 1);
    EXPECT_EQ(backwards.caretAt, 0);
}

TEST(SearchReplace, NoPromptReplacesEverything) {
    MemoryEditor editor(QStringLiteral("a a"));
    // With no prompt argument, every occurrence is replaced without asking, and the return value
    // is the count.
    EXPECT_EQ(SearchReplace(editor, QStringLiteral("a"), QStringLiteral("b"), options("eR")), 2);
    EXPECT_EQ(editor.content, QStringLiteral("b b"));
}

// A group opened before a throwing prompt is still closed.
TEST(SearchReplace, AThrowingPromptLeavesNoGroupOpen) {
    MemoryEditor editor(QStringLiteral("a a a"));
    int asked = 0;
    EXPECT_THROW(SearchReplace(editor, QStringLiteral("a"), QStringLiteral("b"), options("eR"),
                               [&](const QString&, const QString&, int) {
                                   // It throws at the second question, after the first "a" has
                                   // already been replaced, and after the group for the second one
                                   // may have been opened.
                                   if (++asked == 2) throw UserError("stop");
                                   return RA::Replace;
                               }),
                 UserError);
    EXPECT_EQ(editor.openGroups, 0);
    EXPECT_EQ(editor.content, QStringLiteral("b a a"));
}

// A pattern that fails to compile, with the exact text of the error it must raise.
struct BadExpressionCase {
    const char* pattern;
    const char* message;
};

// The character number is one past the zero-based error offset: "(ab" fails at offset 3, the end
// of the pattern, and is reported as 4, while "*a" fails at 0 and is reported as 1. The regular
// expression library's own error text follows the colon.
const BadExpressionCase kBadExpressions[] = {
    {"(ab", "正则表达式有误(第4个字符): missing closing parenthesis"},
    {"a[b", "正则表达式有误(第4个字符): missing terminating ] for character class"},
    {"*a", "正则表达式有误(第1个字符): quantifier does not follow a repeatable item"},
};

TEST(SearchReplace, ARegularExpressionThatDoesNotCompileIsReported) {
    for (const BadExpressionCase& c : kBadExpressions) {
        SCOPED_TRACE(c.pattern);
        // Both find mode and replace mode must report the error and leave the text unchanged.
        for (const char* flags : {"r", "rR"}) {
            MemoryEditor editor(QStringLiteral("(ab a[b"));
            try {
                SearchReplace(editor, QString::fromUtf8(c.pattern), QStringLiteral("x"),
                              options(flags));
                ADD_FAILURE() << "no error";
            } catch (const UserError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(editor.content, QStringLiteral("(ab a[b"));
        }
    }
    // The same text as plain text is just text.
    MemoryEditor editor(QStringLiteral("x(ab"));
    // Without the regex flag, "(ab" is searched literally and found at 1..4.
    EXPECT_EQ(SearchReplace(editor, QStringLiteral("(ab"), {}, options("")), 1);
}

// --- the main window's search ---

struct Beeps {
    int count = 0;
    // The callback captures this, so the Beeps object has to outlive every search that is given
    // it.
    std::function<void()> beep() {
        return [this] { ++count; };
    }
};

TEST(SearchInEditor, OptionsComeFromTheState) {
    // The caret starts at 9, the end of the text. Going backwards with case and whole words on,
    // "ab" inside "abc" fails the whole-word test and "Ab" at 0 fails the case test, which leaves
    // only 3..5.
    MemoryEditor editor(QStringLiteral("Ab ab abc"), 9, 9);
    SearchState state;
    state.searchText = QStringLiteral("ab");
    state.caseSensitive = true;
    state.wholeWords = true;
    state.backwards = true;
    state.fromCursor = true;
    Beeps beeps;
    SearchInEditor(state, editor, false, {}, beeps.beep());
    EXPECT_EQ(editor.selectionStart(), 3);
    EXPECT_EQ(editor.selectionEnd(), 5);
    EXPECT_TRUE(state.foundBefore);
    EXPECT_EQ(beeps.count, 0);
}

TEST(SearchInEditor, WrapsAroundOnceAfterAnEarlierHit) {
    // The selection 3..5 is the last "ab". Searching forwards from the cursor finds nothing after
    // 5. Because there was an earlier hit, the search beeps once, clears fromCursor and searches
    // again from the start, selecting 0..2.
    MemoryEditor editor(QStringLiteral("ab ab"), 3, 5);
    SearchState state;
    state.searchText = QStringLiteral("ab");
    state.fromCursor = true;
    state.foundBefore = true;
    Beeps beeps;
    SearchInEditor(state, editor, false, {}, beeps.beep());
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(editor.anchorAt, 0);
    EXPECT_EQ(editor.caretAt, 2);
    EXPECT_TRUE(state.foundBefore);
    EXPECT_FALSE(state.fromCursor);
}

// A search that finds nothing: the starting selection and direction, the number of beeps expected,
// and the single position both ends should collapse to.
struct MissCase {
    const char* name;
    bool foundBefore;
    bool backwards;
    int anchor, caret;
    int beeps;
    int collapsedAt;
};

// Forwards, the selection collapses to its end, not to the caret: 1..3 and 3..1 both give 3.
// Backwards, it collapses to its start, 1. In every case foundBefore ends false.
const MissCase kMisses[] = {
    {"forwards: collapses to the end", false, false, 1, 3, 0, 3},
    {"backwards: collapses to the start", false, true, 1, 3, 0, 1},
    {"found before: one beep, then collapses", true, false, 3, 1, 1, 3},
};

TEST(SearchInEditor, NothingFoundCollapsesTheSelectionSilently) {
    for (const MissCase& c : kMisses) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor(QStringLiteral("abcdef"), c.anchor, c.caret);
        SearchState state;
        state.searchText = QStringLiteral("zz");
        state.foundBefore = c.foundBefore;
        state.backwards = c.backwards;
        Beeps beeps;
        SearchInEditor(state, editor, false, {}, beeps.beep());
        EXPECT_EQ(beeps.count, c.beeps);
        EXPECT_EQ(editor.anchorAt, c.collapsedAt);
        EXPECT_EQ(editor.caretAt, c.collapsedAt);
        EXPECT_FALSE(state.foundBefore);
    }
}

TEST(SearchInEditor, ReplaceUsesTheStateTexts) {
    MemoryEditor editor(QStringLiteral("a b a"));
    SearchState state;
    state.searchText = QStringLiteral("a");
    state.replaceText = QStringLiteral("c");
    Beeps beeps;
    // With replace on, the prompt is given the state's search and replace texts, and both
    // occurrences are replaced.
    SearchInEditor(state, editor, true,
                   [](const QString& s, const QString& r, int) {
                       EXPECT_EQ(s, QStringLiteral("a"));
                       EXPECT_EQ(r, QStringLiteral("c"));
                       return RA::Replace;
                   },
                   beeps.beep());
    EXPECT_EQ(editor.content, QStringLiteral("c b c"));
    EXPECT_TRUE(state.foundBefore);
}

TEST(SearchNextInEditor, TheOneLineSelectionIsTheSearchTextAndTheSearchGoesOn) {
    // The one-line selection 3..5, "cd", replaces the stored "ab" as the search text, and the
    // search goes on from the caret to the next "cd" at 9..11.
    MemoryEditor editor(QStringLiteral("ab cd ab cd"), 3, 5);
    SearchState state;
    state.searchText = QStringLiteral("ab");
    Beeps beeps;
    SearchNextInEditor(state, editor, beeps.beep());
    EXPECT_EQ(state.searchText, QStringLiteral("cd"));
    EXPECT_TRUE(state.fromCursor);
    EXPECT_EQ(editor.anchorAt, 9);
    EXPECT_EQ(editor.caretAt, 11);
    // At the last one: a beep and the first one again.
    SearchNextInEditor(state, editor, beeps.beep());
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(editor.anchorAt, 3);
    EXPECT_EQ(editor.caretAt, 5);
}

TEST(OneLineSelection, OnlyANonEmptySelectionOnOneLine) {
    const struct {
        int anchor, caret;
        const char* expected;
    } cases[] = {{0, 2, "ab"}, {2, 0, "ab"}, {1, 1, ""}, {0, 4, ""}, {3, 5, "cd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        MemoryEditor editor(QStringLiteral("ab\ncd"), c.anchor, c.caret);
        EXPECT_EQ(OneLineSelection(editor), QString::fromUtf8(c.expected));
    }
}

// --- histories and the confirmation ---

TEST(History, KeepsTenAndMovesTheChosenToTheTop) {
    QStringList entries;
    // MoveToTop alone does not cap the list, so it grows to 12 here, with the newest entry first.
    for (int i = 0; i < 12; ++i) entries = MoveToTop(entries, QString::number(i));
    EXPECT_EQ(entries.size(), 12);
    // HistoryText keeps only kHistoryLength entries, joined with CRLF: "11" down to "2", which is
    // ten entries.
    const QString text = HistoryText(entries);
    EXPECT_EQ(HistoryEntries(text).size(), kHistoryLength);
    EXPECT_TRUE(text.startsWith(QStringLiteral("11\r\n10\r\n9")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n2")));
    // Moving an entry that is already listed takes it out of its old place, so the count stays at
    // kHistoryLength. An empty text leaves the list as it was, and a bare "\n" also separates
    // entries.
    entries = MoveToTop(HistoryEntries(text), QStringLiteral("5"));
    EXPECT_EQ(entries.mid(0, 3), (QStringList{"5", "11", "10"}));
    EXPECT_EQ(entries.count(QStringLiteral("5")), 1);
    EXPECT_EQ(entries.size(), kHistoryLength);
    EXPECT_EQ(MoveToTop(entries, QString()), entries);
    EXPECT_EQ(HistoryEntries(QString()), QStringList());
    EXPECT_EQ(HistoryEntries(QStringLiteral("a\nb")), (QStringList{"a", "b"}));
}

TEST(Confirmation, AsksWithTheReplaceText) {
    // The replacement text appears in double quotes inside a fixed question.
    EXPECT_EQ(ConfirmationText(QStringLiteral("新值")), QStringLiteral("把当前字符替换为:\"新值\"?"));
}

// Where the replace confirmation goes: x and the occurrence's top and bottom lines y1 and y2, the
// dialog size, and the expected top-left corner.
struct PlaceCase {
    const char* name;
    int x, y1, y2;
    QSize dialog;
    QPoint expected;
};

// The area runs from (100, 100) to (500, 400); its lower third starts below y 300.
const PlaceCase kPlaces[] = {
    {"at x, below the occurrence", 150, 150, 166, {200, 80}, {150, 170}},
    {"kept inside the right edge", 400, 150, 166, {200, 80}, {300, 170}},
    {"in the lower third: above", 150, 285, 301, {200, 80}, {150, 201}},
    {"on the third's line: below", 150, 284, 300, {200, 80}, {150, 304}},
    {"wider than the area: centred", 150, 150, 166, {500, 80}, {50, 170}},
    {"as wide as the area: at its left", 300, 150, 166, {400, 80}, {100, 170}},
};

// Below the occurrence: y2 166 + 4 = 170. Above it: y1 285 − 80 − 4 = 201, chosen because y2 301
// is past 300, the start of the lower third (100 + 300·2/3). At the right edge: 400 + 200 overruns
// 500, so x becomes 500 − 200 = 300. Too wide: 100 + (400 − 500)/2 = 50. Exactly as wide: x is
// 100.
TEST(Confirmation, StandsBesideTheOccurrence) {
    const QRect area(100, 100, 400, 300);
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfirmationPosition(area, c.x, c.y1, c.y2, c.dialog), c.expected);
    }
}

}  // namespace
