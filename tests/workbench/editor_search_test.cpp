// Search and replace through the real dialogs over a real editor: the options and histories of
// the find and replace dialogs, the proposal of the selection, the confirmation per occurrence
// and its place, one undo step per replace, F3 and the report of a bad regular expression.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "recording_dialogs.h"
#include "workbench/confirm_replace_dialog.h"
#include "workbench/editor_search.h"
#include "workbench/text_replace_dialog.h"

namespace {

// Acts on each modal dialog as it comes up, one step per dialog, in order.
class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;

    // The timer polls every 5 ms from the moment the script is built, so the script must exist
    // before the call that opens a modal dialog. Each step then runs inside that dialog's own
    // event loop while the test itself is blocked in the call.
    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }
    int shown() const { return m_shown; }
    bool done() const { return m_steps.empty(); }

private:
    // Each tick looks only at the active modal widget, so a dialog that a step leaves open is met
    // again on the next tick and gets the next step. When steps run out, the dialog is counted,
    // recorded as a failure and rejected, so the blocked call returns instead of hanging the test.
    void tick() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        ++m_shown;
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
            dialog->reject();
            return;
        }
        // The step is taken off the queue before it runs. If the step spins a nested event loop in
        // which tick fires again, that tick already sees the following step.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(*dialog);
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
    // Counts every tick that found a visible modal dialog, unexpected ones included.
    int m_shown = 0;
};

// The button is looked up by object name. A failed ASSERT here returns only from this helper, so
// the calling test goes on with the failure recorded.
void click(QDialog& dialog, const char* button) {
    QPushButton* b = dialog.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// The caret may lie before the anchor, which gives a backward selection.
void select(QPlainTextEdit& editor, int anchor, int caret) {
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

class EditorSearchTest : public ::testing::Test {
protected:
    // The window and editors are declared before search, so they exist when it is built. The
    // callback reads activeEditor anew on each call, so a test can set it to nullptr to act as if
    // no editor tab were open.
    EditorSearchTest() : search(&window, [this] { return activeEditor; }) {
        window.resize(600, 400);
        editor = new QPlainTextEdit(&window);
        editor->resize(600, 400);
        activeEditor = editor;
        window.show();
    }

    QWidget window;
    QPlainTextEdit* editor = nullptr;
    QPlainTextEdit* activeEditor = nullptr;
    EditorSearch search;
};

// For each option, the setter must check its box, and the getter must follow the box when the box
// is changed directly. The direction radio buttons work the same way: index 1 means backwards and
// index 0 forwards.
TEST(TextSearchDialog, OptionsAreValues) {
    TTextReplaceDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TextReplaceDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("替换"));
    const struct {
        const char* box;
        bool (TTextSearchDialog::*get)() const;
        void (TTextSearchDialog::*set)(bool);
    } options[] = {
        {"cbSearchCaseSensitive", &TTextSearchDialog::SearchCaseSensitive,
         &TTextSearchDialog::setSearchCaseSensitive},
        {"cbSearchWholeWords", &TTextSearchDialog::SearchWholeWords,
         &TTextSearchDialog::setSearchWholeWords},
        {"cbSearchFromCursor", &TTextSearchDialog::SearchFromCursor,
         &TTextSearchDialog::setSearchFromCursor},
        {"cbSearchSelectedOnly", &TTextSearchDialog::SearchInSelectionOnly,
         &TTextSearchDialog::setSearchInSelectionOnly},
        {"cbRegularExpression", &TTextSearchDialog::SearchRegularExpression,
         &TTextSearchDialog::setSearchRegularExpression},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.box);
        auto* box = dialog.findChild<QCheckBox*>(o.box);
        ASSERT_NE(box, nullptr);
        (dialog.*o.set)(true);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        EXPECT_FALSE((dialog.*o.get)());
    }
    dialog.setSearchBackwards(true);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rgSearchDirection1")->isChecked());
    dialog.findChild<QRadioButton*>("rgSearchDirection0")->setChecked(true);
    EXPECT_FALSE(dialog.SearchBackwards());
}

// The text set before the history stays; reading gives ten entries at most.
TEST(TextSearchDialog, HistoryIsTheComboList) {
    // All twelve lines reach the combo box, but reading the history back gives only the first ten.
    // The text set before the history is not replaced by the first history line.
    TTextSearchDialog dialog(nullptr);
    dialog.setSearchText(QStringLiteral("abc"));
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << QStringLiteral("t%1").arg(i);
    dialog.setSearchTextHistory(lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(dialog.SearchText(), QStringLiteral("abc"));
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbSearchText")->count(), 12);
    EXPECT_EQ(dialog.SearchTextHistory(), lines.mid(0, 10).join(QStringLiteral("\r\n")));
}

struct CloseCase {
    const char* name;
    bool ok;
    const char* search;
    const char* replace;
    const char* searchHistory;
    const char* replaceHistory;
};

// Every case starts from search history "a\r\nb" and replace history "r\r\na". With OK, "new" is
// put in front, giving "new\r\na\r\nb". "b" moves to the top, giving "b\r\na", and the replace
// text "a" moves ahead of "r", giving "a\r\nr". Cancel and empty texts leave both lists as they
// were.
const CloseCase kCloses[] = {
    {"OK puts new texts on top", true, "new", "x", "new\r\na\r\nb", "x\r\nr\r\na"},
    {"OK moves an older text to the top", true, "b", "a", "b\r\na", "a\r\nr"},
    {"cancel changes nothing", false, "new", "x", "a\r\nb", "r\r\na"},
    {"an empty text is not kept", true, "", "", "a\r\nb", "r\r\na"},
};

TEST(TextReplaceDialog, ClosingWithOkMovesTheTextsToTheTop) {
    for (const CloseCase& c : kCloses) {
        SCOPED_TRACE(c.name);
        TTextReplaceDialog dialog(nullptr);
        dialog.setSearchTextHistory(QStringLiteral("a\r\nb"));
        dialog.setReplaceTextHistory(QStringLiteral("r\r\na"));
        dialog.setSearchText(QString::fromUtf8(c.search));
        dialog.setReplaceText(QString::fromUtf8(c.replace));
        click(dialog, c.ok ? "btnOK" : "btnCancel");
        EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.SearchTextHistory(), QString::fromUtf8(c.searchHistory));
        EXPECT_EQ(dialog.ReplaceTextHistory(), QString::fromUtf8(c.replaceHistory));
        EXPECT_EQ(dialog.SearchText(), QString::fromUtf8(c.search));
    }
}

TEST_F(EditorSearchTest, TheOneLineSelectionIsProposedAndFound) {
    editor->setPlainText(QStringLiteral("abc x abc\nabc"));
    select(*editor, 0, 3);
    QString proposed;
    ModalScript script({[&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("TextSearchDialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("查找"));
        proposed = static_cast<TTextSearchDialog&>(dialog).SearchText();
        static_cast<TTextSearchDialog&>(dialog).setSearchFromCursor(true);
        click(dialog, "btnOK");
    }});
    search.ShowSearchDialog(false);
    EXPECT_EQ(proposed, QStringLiteral("abc"));
    EXPECT_EQ(search.state().searchText, QStringLiteral("abc"));
    EXPECT_EQ(search.state().searchHistory, QStringLiteral("abc"));
    EXPECT_TRUE(search.state().foundBefore);
    EXPECT_EQ(editor->textCursor().selectionStart(), 6);
    EXPECT_EQ(editor->textCursor().selectionEnd(), 9);

    // F3 goes on, then wraps to the top.
    search.actSearchNextExecute();
    EXPECT_EQ(editor->textCursor().selectionStart(), 10);
    search.actSearchNextExecute();
    EXPECT_EQ(editor->textCursor().selectionStart(), 0);
    EXPECT_EQ(editor->textCursor().selectionEnd(), 3);
}

// The selection 1..6 crosses the newline at 3, so the earlier search text "old" is shown instead
// of it. Cancel leaves the selection where it was.
TEST_F(EditorSearchTest, AMultiLineSelectionIsNotProposed) {
    editor->setPlainText(QStringLiteral("abc\ndef"));
    search.state().searchText = QStringLiteral("old");
    select(*editor, 1, 6);
    QString proposed;
    ModalScript script({[&](QDialog& dialog) {
        proposed = static_cast<TTextSearchDialog&>(dialog).SearchText();
        click(dialog, "btnCancel");
    }});
    search.ShowSearchDialog(false);
    EXPECT_EQ(proposed, QStringLiteral("old"));
    EXPECT_EQ(editor->textCursor().selectionStart(), 1);
}

// The captured pointers point at string literals in the callers, which live for the whole program.
ModalScript::Step replaceDialog(const char* searchText, const char* replaceText) {
    return [searchText, replaceText](QDialog& dialog) {
        auto& replace = static_cast<TTextReplaceDialog&>(dialog);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("TextReplaceDialog"));
        replace.setSearchText(QString::fromUtf8(searchText));
        replace.setReplaceText(QString::fromUtf8(replaceText));
        click(dialog, "btnOK");
    };
}

struct PromptCase {
    const char* name;
    // A nullptr closes that confirmation with reject(), just as the close box would, instead of
    // clicking a button.
    std::vector<const char*> buttons;  // one per confirmation shown
    const char* after;
};

// In "a a a a", replacing the first, skipping the second and replacing all the rest gives "X a X
// X". Cancel after one replacement leaves "X a a a".
const PromptCase kPrompts[] = {
    {"replace, skip, replace all", {"btnReplace", "btnSkip", "btnReplaceAll"}, "X a X X"},
    {"退出 stops the replace", {"btnReplace", "btnCancel"}, "X a a a"},
    {"the close box stops it too", {"btnSkip", nullptr}, "a a a a"},
};

// After any change, a single undo must restore the original and leave nothing more to undo, so the
// whole replace is one undo step. setPlainText clears the undo history for the next case, and the
// search state is reset so earlier options do not carry over.
TEST_F(EditorSearchTest, EachOccurrenceIsConfirmedAndAllUndoesInOneStep) {
    for (const PromptCase& c : kPrompts) {
        SCOPED_TRACE(c.name);
        const QString original = QStringLiteral("a a a a");
        editor->setPlainText(original);
        std::deque<ModalScript::Step> steps{replaceDialog("a", "X")};
        for (const char* button : c.buttons)
            steps.push_back([button](QDialog& dialog) {
                EXPECT_EQ(dialog.objectName(), QStringLiteral("ConfirmReplaceDialog"));
                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("替换提示"));
                EXPECT_EQ(dialog.findChild<QLabel*>("lblConfirmation")->text(),
                          QStringLiteral("把当前字符替换为:\"X\"?"));
                if (button)
                    click(dialog, button);
                else
                    dialog.reject();
            });
        ModalScript script(std::move(steps));
        search.ShowSearchDialog(true);
        // All steps were used up, so exactly one confirmation was shown per listed button.
        EXPECT_TRUE(script.done());
        EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(c.after));
        if (editor->toPlainText() != original) {
            editor->undo();
            EXPECT_EQ(editor->toPlainText(), original);
            EXPECT_FALSE(editor->document()->isUndoAvailable());
        }
        EXPECT_TRUE(search.state().fromCursor);
        search.state() = SearchState{};
    }
}

// With equal search and replace texts, only the replace dialog comes up: no confirmation is shown,
// and no undo step is recorded.
TEST_F(EditorSearchTest, TheSameTextAsksNothingAndReplacesNothing) {
    editor->setPlainText(QStringLiteral("a b a"));
    ModalScript script({replaceDialog("a", "a")});
    search.ShowSearchDialog(true);
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a b a"));
    EXPECT_FALSE(editor->document()->isUndoAvailable());
}

struct PlacementCase {
    const char* name;
    int line;  // of the occurrence
    bool above;
};

const PlacementCase kPlacements[] = {
    {"an occurrence at the top: below it", 0, false},
    {"an occurrence in the lower third: above it", 20, true},
};

// The line is set back to "line" right after setPlainText, so each case has only its own "word".
// The occurrence's position is measured inside the confirmation step, while it is selected. Above
// it, the dialog's bottom must be 4 px over the occurrence's top. Below it, the dialog's top must
// be 4 px under the line's bottom, which is the top plus the font height.
TEST_F(EditorSearchTest, TheConfirmationStandsBesideTheOccurrence) {
    QStringList lines;
    for (int i = 0; i < 21; ++i) lines << QStringLiteral("line");
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        lines[c.line] = QStringLiteral("word");
        editor->setPlainText(lines.join(u'\n'));
        lines[c.line] = QStringLiteral("line");
        editor->setFixedHeight(editor->fontMetrics().height() * 24);
        int occurrenceTop = 0;
        int dialogTop = 0;
        int dialogBottom = 0;
        ModalScript script({replaceDialog("word", "x"), [&](QDialog& dialog) {
                                const QRect at = editor->cursorRect(editor->textCursor());
                                occurrenceTop = editor->viewport()->mapToGlobal(at.topLeft()).y();
                                dialogTop = dialog.y();
                                dialogBottom = dialog.y() + dialog.height();
                                click(dialog, "btnSkip");
                            }});
        search.ShowSearchDialog(true);
        if (c.above)
            EXPECT_EQ(dialogBottom, occurrenceTop - 4);
        else
            EXPECT_EQ(dialogTop, occurrenceTop + editor->fontMetrics().height() + 4);
        search.state() = SearchState{};
    }
}

// RecordingDialogs captures the error message instead of showing it. The unclosed parenthesis must
// be reported once, as an error, and foundBefore must stay false.
TEST_F(EditorSearchTest, ABadRegularExpressionIsReported) {
    RecordingDialogs dialogs;
    editor->setPlainText(QStringLiteral("(ab"));
    ModalScript script({[](QDialog& dialog) {
        auto& find = static_cast<TTextSearchDialog&>(dialog);
        find.setSearchText(QStringLiteral("(ab"));
        find.setSearchRegularExpression(true);
        click(dialog, "btnOK");
    }});
    search.ShowSearchDialog(false);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("正则表达式有误(第4个字符): missing closing parenthesis"));
    EXPECT_FALSE(search.state().foundBefore);
}

// The script holds no confirmation step, so any confirmation would be flagged as an unexpected
// dialog. The first "a" is still selected, and the text is left unchanged.
TEST_F(EditorSearchTest, AReadOnlyEditorIsSearchedButNotChanged) {
    editor->setPlainText(QStringLiteral("a b a"));
    editor->setReadOnly(true);
    ModalScript script({replaceDialog("a", "c")});
    search.ShowSearchDialog(true);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a b a"));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("a"));
}

// With no active editor, neither the dialog nor F3 shows anything, and foundBefore is cleared even
// though it was set beforehand.
TEST_F(EditorSearchTest, NoEditorTabNoDialog) {
    activeEditor = nullptr;
    search.state().foundBefore = true;
    ModalScript script({});
    search.ShowSearchDialog(false);
    search.actSearchNextExecute();
    EXPECT_EQ(script.shown(), 0);
    EXPECT_FALSE(search.state().foundBefore);
}

// Triggering find and then replace opens their dialogs in that order. Triggering next opens no
// dialog: it searches at once with the stored text and selects the first "ab".
TEST_F(EditorSearchTest, TheActionsOpenTheirDialogs) {
    QAction find(&window), replace(&window), next(&window);
    search.connectActions(&find, &replace, &next);
    editor->setPlainText(QStringLiteral("ab ab"));
    QStringList opened;
    auto record = [&](QDialog& dialog) {
        opened << dialog.objectName();
        click(dialog, "btnCancel");
    };
    ModalScript script({record, record});
    find.trigger();
    replace.trigger();
    EXPECT_EQ(opened, (QStringList{"TextSearchDialog", "TextReplaceDialog"}));
    search.state().searchText = QStringLiteral("ab");
    next.trigger();
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("ab"));
}

}  // namespace
