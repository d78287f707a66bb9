// The completion popup on a real editor, offscreen: it never takes the focus, keys move and
// choose, typing filters, the shortcut types nothing, a choice is one undo step, the wheel and
// resizing work in whole rows, and failures of the host reach the user as messages.
#include "workbench/sqledit/completion_popup.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>

#include "platform/user_error.h"
#include "recording_dialogs.h"
#include "workbench/sqledit/sql_highlighter.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

const QString kOrderItems =
    "ID\\column{}\\color{clTeal}\\HINT{INTEGER}\r"
    "NAME\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}\r"
    "TOTAL\\column{}\\color{clTeal}\\HINT{NUMERIC(18,2)}";

class CompletionPopupTest : public ::testing::Test {
protected:
    CompletionPopupTest() {
        highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
        highlighter.RebuildKeywords();
        highlighter.setTableNames({"ORDERS", "CUSTOMERS"});
        popup.setSyntax(&highlighter.syntax());
        popup.setEditor(&editor);
        FillListsFromHighlighter(popup.lists(), &highlighter);
        popup.OnGetObjectItems = [this](const QString& name, TtkTokenKind, const QString& text) {
            requests.push_back(name + "|" + text);
            return name.toUpper() == "ORDERS" ? kOrderItems : QString();
        };
        editor.resize(500, 300);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        QApplication::processEvents();
    }

    void type(const QString& text) { QTest::keyClicks(&editor, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&editor, k, modifiers);
    }
    CompletionPopupForm& form() { return *popup.form(); }
    QString selectedPlain() {
        const auto& shown = form().shownEntries();
        return form().position() < 0 ? QString() : shown[std::size_t(form().position())].plain;
    }
    QStringList shownPlain() {
        QStringList plain;
        for (const ProposalEntry& e : form().shownEntries()) plain << e.plain;
        return plain;
    }

    RecordingDialogs dialogs;
    QPlainTextEdit editor;
    TSynSQLSyn highlighter{&editor};
    CompletionPopup popup;
    QStringList requests;
};

TEST_F(CompletionPopupTest, OpensOverTheColumnsWithoutTakingTheFocus) {
    type("select * from orders o where o");
    // The window goes below the caret's line, where the caret is before the dot is typed.
    const QRect caret = editor.cursorRect();
    type(".");
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(requests.back(), "orders|");
    EXPECT_EQ(form().title(), "orders");
    EXPECT_EQ(shownPlain().mid(0, 3), (QStringList{"ID", "NAME", "TOTAL"}));
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_TRUE(form().testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(form().focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(form().windowFlags().testFlag(Qt::ToolTip));
    EXPECT_NE(QApplication::activeWindow(), &form());
    EXPECT_EQ(form().pos(), editor.viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 1)));
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
}

TEST_F(CompletionPopupTest, KeysMoveTheSelectionAndChoose) {
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    };
    type("select * from orders o where o.");
    ASSERT_TRUE(popup.isOpen());
    const int last = int(form().shownEntries().size()) - 1;
    ASSERT_GT(last, 2 * form().visibleRows());
    const int page = form().visibleRows();
    const KeyCase cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 1},    {Qt::Key_Down, Qt::NoModifier, 2},
        {Qt::Key_Up, Qt::NoModifier, 1},      {Qt::Key_PageDown, Qt::NoModifier, 1 + page},
        {Qt::Key_PageUp, Qt::NoModifier, 1},  {Qt::Key_End, Qt::NoModifier, last},
        {Qt::Key_Down, Qt::NoModifier, last}, {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_Up, Qt::NoModifier, 0},      {Qt::Key_Down, Qt::ControlModifier, last},
        {Qt::Key_Up, Qt::ControlModifier, 0}, {Qt::Key_Down, Qt::NoModifier, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        key(c.key, c.modifiers);
        EXPECT_EQ(form().position(), c.row);
        EXPECT_GE(form().position(), form().firstVisibleRow());
        EXPECT_LT(form().position(), form().firstVisibleRow() + form().visibleRows());
    }
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
    key(Qt::Key_Return);
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.NAME");
    EXPECT_EQ(editor.textCursor().positionInBlock(), editor.toPlainText().size());
}

TEST_F(CompletionPopupTest, TabChoosesAndEscapeCancels) {
    type("select * from orders o where o.");
    key(Qt::Key_Escape);
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
    key(Qt::Key_Backspace);
    type(".");
    ASSERT_TRUE(popup.isOpen());
    key(Qt::Key_Tab);
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.ID");
}

TEST_F(CompletionPopupTest, TypingFiltersAndANonMatchCloses) {
    type("select * from orders o where o.n");
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(form().currentString(), "n");
    for (const QString& plain : shownPlain())
        EXPECT_TRUE(plain.startsWith("n", Qt::CaseInsensitive));
    EXPECT_EQ(shownPlain().front(), "NAME");
    type("a");
    EXPECT_EQ(form().currentString(), "na");
    key(Qt::Key_Backspace);
    EXPECT_EQ(form().currentString(), "n");
    EXPECT_TRUE(popup.isOpen());
    type("q");  // no entry starts with "nq"
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.nq");
}

TEST_F(CompletionPopupTest, LeftAndRightFollowTheCaret) {
    editor.setPlainText("select * from orders o where o.na, x");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(int(QStringLiteral("select * from orders o where o.n").size()));
    editor.setTextCursor(cursor);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(form().currentString(), "n");
    key(Qt::Key_Right);  // over "a": it joins the typed word
    EXPECT_EQ(form().currentString(), "na");
    EXPECT_EQ(selectedPlain(), "NAME");
    key(Qt::Key_Right);  // over ",": a word break closes the window
    EXPECT_FALSE(popup.isOpen());
    key(Qt::Key_Left);
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form().currentString(), "na");
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(form().currentString(), "");
    EXPECT_TRUE(popup.isOpen());
    key(Qt::Key_Left);  // nothing left to give back: the window closes, the caret still moves
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.textCursor().positionInBlock(),
              QStringLiteral("select * from orders o where o").size());
}

TEST_F(CompletionPopupTest, AWordBreakCharacterClosesWithoutCompleting) {
    type("select * from orders o where o.na");
    ASSERT_TRUE(popup.isOpen());
    type(" ");
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.na ");
}

TEST_F(CompletionPopupTest, ShortcutOpensWithoutTypingAndTheNextKeyIsTyped) {
    type("select * from cus");
    key(Qt::Key_Escape);
    EXPECT_FALSE(popup.isOpen());
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from cus");
    EXPECT_EQ(form().currentString(), "cus");
    EXPECT_EQ(selectedPlain(), "customers");
    // No flag eats the next real keystroke.
    type("t");
    EXPECT_EQ(editor.toPlainText(), "select * from cust");
    EXPECT_EQ(form().currentString(), "cust");
}

TEST_F(CompletionPopupTest, AChoiceIsOneUndoStep) {
    type("select * from cus");
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(selectedPlain(), "customers");
    key(Qt::Key_Return);
    EXPECT_EQ(editor.toPlainText(), "select * from customers");
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), "select * from cus");
    editor.redo();
    EXPECT_EQ(editor.toPlainText(), "select * from customers");
}

TEST_F(CompletionPopupTest, TheWordAfterTheCaretIsReplaced) {
    editor.setPlainText("select * from cusxx, orders");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(17);  // after "cus"
    editor.setTextCursor(cursor);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(form().currentString(), "cus");
    key(Qt::Key_Return);
    EXPECT_EQ(editor.toPlainText(), "select * from customers, orders");
}

TEST_F(CompletionPopupTest, AllItemsFollowTheAlias) {
    editor.setPlainText("select * from orders o where o.");
    editor.moveCursor(QTextCursor::End);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup.isOpen());
    form().popupMenu()->actions().at(0)->trigger();
    EXPECT_EQ(form().popupMenu()->actions().at(0)->text(), "全部获取");
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.ID,o.NAME,o.TOTAL");
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
}

TEST_F(CompletionPopupTest, RefreshAsksTheHostAgain) {
    type("select * from orders o where o.");
    ASSERT_TRUE(popup.isOpen());
    form().popupMenu()->actions().at(1)->trigger();
    EXPECT_EQ(requests.back(), "orders|rest=yes");
    EXPECT_EQ(shownPlain().mid(0, 3), (QStringList{"ID", "NAME", "TOTAL"}));
}

TEST_F(CompletionPopupTest, TheTimerOptionCreatesAndFreesTheTimer) {
    EXPECT_EQ(popup.timer(), nullptr);
    TSynCompletionOptions options = kEditorCompletionOptions;
    options.include(scoUseBuiltInTimer);
    popup.TimerInterval = 250;
    popup.setOptions(options);
    ASSERT_NE(popup.timer(), nullptr);
    EXPECT_FALSE(popup.timer()->isActive());
    EXPECT_EQ(popup.timer()->interval(), 250);
    EXPECT_TRUE(popup.timer()->isSingleShot());
    popup.setOptions(kEditorCompletionOptions);
    EXPECT_EQ(popup.timer(), nullptr);
    // Without the timer a typed "." opens at once.
    type("select * from orders o where o.");
    EXPECT_TRUE(popup.isOpen());
}

TEST_F(CompletionPopupTest, WithTheTimerATypedDotWaitsAndOtherKeysStopIt) {
    struct Case {
        const char* name;
        std::function<void()> action;
        bool pending;  // the delayed opening is still to come
        bool open;
    };
    const Case cases[] = {
        {"another dot starts again", [&] { type("."); }, true, false},
        {"a caret key", [&] { key(Qt::Key_Left); }, false, false},
        {"a letter opens at once", [&] { type("n"); }, false, true},
        {"the shortcut opens at once", [&] { key(Qt::Key_Space, Qt::ControlModifier); }, false,
         true},
        {"closing", [&] { popup.CloseCompletion(); }, false, false},
    };
    TSynCompletionOptions options = kEditorCompletionOptions;
    options.include(scoUseBuiltInTimer);
    popup.setOptions(options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup.CloseCompletion();
        editor.setPlainText("select * from orders o where o");
        editor.moveCursor(QTextCursor::End);
        type(".");
        EXPECT_FALSE(popup.isOpen());
        EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
        ASSERT_TRUE(popup.timer()->isActive());
        EXPECT_EQ(popup.timer()->interval(), 1000);
        c.action();
        EXPECT_EQ(popup.timer()->isActive(), c.pending);
        EXPECT_EQ(popup.isOpen(), c.open);
    }
}

TEST_F(CompletionPopupTest, TheTimerOpensForTheCaretPastTheDot) {
    TSynCompletionOptions options = kEditorCompletionOptions;
    options.include(scoUseBuiltInTimer);
    popup.setOptions(options);
    popup.TimerInterval = 0;
    editor.setPlainText("select cd$, ab$ from orders o where x");
    editor.moveCursor(QTextCursor::End);
    type(".");
    EXPECT_FALSE(popup.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isOpen(); }));
    // By then the dot is typed: the place after it offers the script's variables, where an
    // opening at once would have looked for the object named "x".
    EXPECT_EQ(shownPlain(), (QStringList{"ab$", "cd$"}));
    EXPECT_EQ(form().title(), "");
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_EQ(editor.toPlainText(), "select cd$, ab$ from orders o where x.");
}

TEST_F(CompletionPopupTest, TypingOpensOnlyWhileTheApplicationIsActive) {
    EXPECT_TRUE(CompletionPopup::IsApplicationActive());  // the offscreen editor is active
    struct Case {
        bool active;
        bool open;
    };
    QPlainTextEdit other;
    popup.AttachEditor(&other);
    other.show();
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.active);
        popup.ApplicationActive = [&] { return c.active; };
        other.clear();
        editor.setPlainText("select * from orders o where o");
        editor.moveCursor(QTextCursor::End);
        key(Qt::Key_Space, Qt::ControlModifier);  // the shortcut opens in any case
        ASSERT_TRUE(popup.isOpen());
        ASSERT_EQ(popup.editor(), &editor);
        // Typing in another editor opens there, or only hides the open window.
        QTest::keyClicks(&other, "select * from cus");
        EXPECT_EQ(popup.isOpen(), c.open);
        EXPECT_EQ(popup.editor(), &other);
        EXPECT_EQ(other.toPlainText(), "select * from cus");
        if (c.open) {
            EXPECT_EQ(form().currentString(), "cus");
        }
        popup.CloseCompletion();
    }
    // A delayed opening that falls due while the application is inactive hides the window.
    TSynCompletionOptions options = kEditorCompletionOptions;
    options.include(scoUseBuiltInTimer);
    popup.setOptions(options);
    popup.TimerInterval = 0;
    popup.ApplicationActive = [] { return false; };
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup.isOpen());
    QTest::keyClicks(&other, ".");
    ASSERT_TRUE(popup.timer()->isActive());
    EXPECT_TRUE(popup.isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.timer()->isActive(); }));
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(other.toPlainText(), "select * from cus.");
}

TEST_F(CompletionPopupTest, NothingOpensInAStringOrAReadOnlyEditor) {
    type("select 'ab");
    EXPECT_FALSE(popup.isOpen());
    editor.clear();
    editor.setReadOnly(true);
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(popup.isOpen());
}

// Comments take no completion, as strings take none; so Return after a word there breaks the
// line. Code after a comment, and a "--" inside a string, still take it.
TEST_F(CompletionPopupTest, NothingOpensInAComment) {
    const struct {
        const char* before;  // the text before the caret
        const char* typed;
        bool opens;
    } cases[] = {
        {"", "-- at si", false},      {"select 1 ", "-- at si", false}, {"", "/* at si", false},
        {"/* one\n", "at si", false}, {"/* one\n\n", "si", false},      {"", "/* c */ si", true},
        {"-- c\n", "si", true},       {"/* one\n*/ ", "si", true},      {"", "'--' si", true},
    };
    // Without a highlighter on the document, then with the one the editor tabs have.
    for (const bool painted : {false, true}) {
        if (painted) highlighter.setDocument(editor.document());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(painted ? "painted " : "") + c.before + "|" + c.typed);
            popup.CloseCompletion();
            editor.setPlainText(QString::fromUtf8(c.before));
            editor.moveCursor(QTextCursor::End);
            type(QString::fromUtf8(c.typed));
            EXPECT_EQ(popup.isOpen(), c.opens);
            if (c.opens) continue;
            key(Qt::Key_Space, Qt::ControlModifier);
            EXPECT_FALSE(popup.isOpen());
            key(Qt::Key_Return);
            EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.before) + c.typed + "\n");
        }
    }
}

TEST_F(CompletionPopupTest, AHostFailureIsShownAndTheKeyStillTyped) {
    popup.OnGetObjectItems = [](const QString&, TtkTokenKind, const QString&) -> QString {
        throw UserError("连接已断开");
    };
    editor.setPlainText("select * from orders o where o");
    editor.moveCursor(QTextCursor::End);
    type(".");
    EXPECT_FALSE(popup.isOpen());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_EQ(dialogs.messages[0].text, "连接已断开");
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
    // Through the shortcut the failure is shown as well, and no character is typed.
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.");
}

TEST_F(CompletionPopupTest, MouseSelectsAndADoubleClickChooses) {
    type("select * from orders o where o.");
    ASSERT_TRUE(popup.isOpen());
    const int rowHeight = form().itemHeight();
    const QPoint third(20, 1 + form().titleHeight() + 2 * rowHeight + rowHeight / 2);
    QTest::mouseClick(&form(), Qt::LeftButton, {}, third);
    EXPECT_EQ(form().position(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    QTest::mouseDClick(&form(), Qt::LeftButton, {}, third);
    EXPECT_EQ(editor.toPlainText(), "select * from orders o where o.TOTAL");
}

void wheel(QWidget& target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(10, 10);
    QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
}

TEST_F(CompletionPopupTest, WheelMovesByLinesAndKeepsTheRemainder) {
    type("select * from orders o where o.");
    ASSERT_TRUE(popup.isOpen());
    const int lines = QApplication::wheelScrollLines();
    wheel(form(), -120);
    EXPECT_EQ(form().position(), lines);
    wheel(form(), -60);
    EXPECT_EQ(form().position(), lines);
    wheel(form(), -60);
    EXPECT_EQ(form().position(), 2 * lines);
    wheel(form(), 120);
    EXPECT_EQ(form().position(), lines);
    wheel(form(), -120, Qt::ControlModifier);
    EXPECT_EQ(form().position(), lines + form().visibleRows());
}

TEST_F(CompletionPopupTest, ResizingKeepsWholeRowsAndTheNextOpeningHasTheSize) {
    type("select * from orders o where o.");
    ASSERT_TRUE(popup.isOpen());
    const int row = form().itemHeight();
    const int fixed = form().height() - form().visibleRows() * row;
    form().resize(400, fixed + 3 * row + row / 2);
    QApplication::processEvents();
    EXPECT_EQ(form().height(), fixed + 3 * row);
    EXPECT_EQ(form().visibleRows(), 3);
    form().resize(400, 2);
    QApplication::processEvents();
    EXPECT_EQ(form().visibleRows(), 1);
    EXPECT_EQ(form().height(), fixed + row);
    form().resize(400, fixed + 5 * row);
    QApplication::processEvents();
    key(Qt::Key_Escape);
    EXPECT_EQ(popup.NbLinesInWindow, 5);
    EXPECT_EQ(popup.Width, 400);
    key(Qt::Key_Backspace);
    type(".");
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(form().visibleRows(), 5);
    EXPECT_EQ(form().width(), 400);
}

// Chinese column names with their types in the second column: every shown entry fits the item
// area. With VELMORA_SCREENSHOT_DIR set the editor with its popup is saved for a look.
TEST_F(CompletionPopupTest, ColumnsWithTheirTypesFitTheWindow) {
    const QString items = QStringList{"客户编号\\column{}\\color{clTeal}\\HINT{INTEGER}",
                                      "客户名称\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}",
                                      "所在城市\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}",
                                      "金额\\column{}\\color{clTeal}\\HINT{NUMERIC(18,2)}",
                                      "ID\\column{}\\color{clTeal}\\HINT{INTEGER}"}
                              .join(u'\r');
    popup.OnGetObjectItems = [&](const QString&, TtkTokenKind, const QString&) { return items; };
    editor.setPlainText(
        "-- 客户的订单\nselect c.客户名称, o.ID\nfrom customers c join orders o\n"
        "  on o.ID = c");
    editor.moveCursor(QTextCursor::End);
    type(".");
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(form().title(), "customers");
    ASSERT_GE(form().shownEntries().size(), 5u);
    const int available = form().width() - 2 - form().findChild<QWidget*>("sb")->width();
    QFont font = QApplication::font();
    for (const ProposalEntry& e : form().shownEntries()) {
        SCOPED_TRACE(e.plain.toStdString());
        EXPECT_LE(form().Margin + PrettyTextWidth(font, e.text, form().Columns), available);
    }
    EXPECT_GE(form().height(), form().visibleRows() * form().itemHeight() + form().titleHeight());

    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    // The popup is a window of its own: paint it over the editor where it stands.
    QApplication::processEvents();
    QPixmap shot(editor.width(),
                 std::max(editor.height(), form().geometry().bottom() - editor.pos().y() + 8));
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, editor.grab());
    painter.drawPixmap(form().pos() - editor.mapToGlobal(QPoint(0, 0)), form().grab());
    painter.end();
    EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("completion_popup.png")));
}

struct PlaceCase {
    QPoint at;
    QPoint expected;
};

TEST(CompletionPlacementTest, StaysOnTheDesktop) {
    const QRect desktop(0, 0, 1000, 800);
    const QSize size(260, 130);
    const int line = 16;
    const PlaceCase cases[] = {
        {{100, 100}, {100, 100}},
        {{900, 100}, {1000 - 260 - 5, 100}},      // right edge: moved left
        {{100, 700}, {100, 700 - 130 - 16 - 2}},  // bottom edge: above the caret's line
        {{900, 750}, {735, 750 - 130 - 16 - 2}},
        {{100, 140}, {100, 140}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.at.y());
        EXPECT_EQ(PlaceProposal(c.at, size, line, desktop), c.expected);
    }
    EXPECT_EQ(PlaceProposal({10, 100}, QSize(2000, 900), line, desktop), QPoint(0, 0));
}

}  // namespace
