// The data page's cell editors on a table of every kind of column, driven through the grid as a
// user does: an editor left unchanged writes nothing, a typed value arrives exactly as the same
// literal inserted through SQL, and a refused save names its row and column.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "workbench/data_page.h"
#include "workbench/qt_text.h"
#include "workbench/recording_dialogs.h"

using testing_support::TempDatabase;

namespace {

// The same columns twice: the page edits CELL, CELL_COPY keeps what CELL held or should hold.
constexpr const char* kColumns =
    " (id integer not null primary key, d double precision, tm time, ts timestamp, "
    "memo blob sub_type 1, vc varchar(20), ch char(6), num numeric(18,4), big bigint, "
    "flag boolean, i integer, fl float, n0 numeric(9,0))";

const std::vector<std::string> kCompared = {"D",   "TM",  "TS",   "MEMO", "VC", "CH",
                                            "NUM", "BIG", "FLAG", "I",    "FL", "N0"};

// Rows with the values the grid shows shorter than they are, in both tables; the doubles go as
// bound doubles, since the database reads no literal below 1e-307 and none exactly.
constexpr const char* kRows =
    "insert into %s (id, d, tm, ts, memo, vc, ch, num, big, flag) values "
    "(1, :d1, '12:34:56.7891', '2026-12-13 12:34:56.7891', :memo, '', 'ab', "
    "12345678901234.5678, 9223372036854775807, true);"
    "insert into %s (id, d, tm, ts, memo, vc, ch, num, big, flag) values "
    "(2, :d2, '00:00:00.0001', '2026-12-13 23:59:59.9999', '', '   ', '  x', "
    "-99999999999999.9999, -9223372036854775808, false);"
    "insert into %s (id, d, tm, ts, memo, vc, ch, num, big, flag) values "
    "(3, :d3, '23:59:59.9999', '0001-01-01 00:00:00.0001', 'one' || ascii_char(13) || "
    "ascii_char(10) || 'two', null, null, 0.0001, 0, null);"
    "insert into %s (id, d) values (4, :d4)";

const double kDoubles[] = {0.1 + 0.2, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), -3.141592653589793};

// 102,400 bytes of text in several scripts and lines: more than a line editor holds.
std::string hundredKilobytes() {
    const std::string line = "第一行 line with ascii, 数字 0123456789 and more text;\n";
    std::string text;
    while (text.size() + line.size() <= 102400) text += line;
    text.append(102400 - text.size(), 'z');
    return text;
}

class DataPageCellsTest : public ::testing::Test {
protected:
    TempDatabase db{std::string("create table cell") + kColumns + ";create table cell_copy" +
                    kColumns};
    RecordingDialogs dialogs;
    std::unique_ptr<DataPage> page = std::make_unique<DataPage>(nullptr);
    QTableView* grid = nullptr;
    QAbstractItemModel* model = nullptr;
    std::vector<QString> warnings;

    // What the view says of editors it does not know ("commitData called with an editor that
    // does not belong to this view"): the grid was reset under an open editor.
    static inline std::vector<QString>* s_warnings = nullptr;
    static void recordWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (s_warnings && text.contains(QLatin1String("editor"))) s_warnings->push_back(text);
    }

    void SetUp() override {
        for (const char* table : {"cell", "cell_copy"}) insertRows(table);
        s_warnings = &warnings;
        qInstallMessageHandler(recordWarning);
        page->resize(900, 300);
        page->setConnection(&db.connection());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        grid = page->dgrid_table;
        model = grid->model();
        ASSERT_TRUE(page->SetEditTable("CELL"));
        ASSERT_TRUE(page->OpenEditableData("select * from cell order by id"));
    }
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        s_warnings = nullptr;
    }

    void insertRows(const std::string& table) {
        std::string script = kRows;
        for (std::size_t at; (at = script.find("%s")) != std::string::npos;)
            script.replace(at, 2, table);
        std::size_t start = 0;
        for (int row = 1; start < script.size(); ++row) {
            std::size_t end = script.find(';', start);
            if (end == std::string::npos) end = script.size();
            fb::Query insert(&db.connection(), script.substr(start, end - start));
            insert.params()
                .byName("d" + std::to_string(row))
                .setValue(fb::Value::real(kDoubles[row - 1]));
            if (row == 1)
                insert.params().byName("memo").setValue(fb::Value::text(hundredKilobytes()));
            insert.execute();
            start = end + 1;
        }
    }

    // The text as it is, bound: no literal is needed for its breaks.
    void setText(const std::string& table, int id, const std::string& column,
                 const std::string& text) {
        fb::Query update(&db.connection(), "update " + table + " set " + column +
                                               " = :text where id = " + std::to_string(id));
        update.params().byName("text").setValue(fb::Value::text(text));
        update.execute();
    }
    int column(const std::string& name) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == toQString(name)) return c;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    void chooseEdit() {
        emit page->p_data_edit->aboutToShow();
        page->p_data_edit->p_edit->trigger();
    }
    void clickCell(int row, int col) {
        const QModelIndex index = model->index(row, col);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    QWidget* openEditor(int row, int col) {
        clickCell(row, col);
        QTest::keyClick(grid, Qt::Key_F2);
        return QApplication::focusWidget();
    }
    // The open editor's text; a grid without one fails the test.
    static QString editorText(QWidget* editor) {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) return text->toPlainText();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
        ADD_FAILURE() << "no editor open: focus on "
                      << (editor ? editor->metaObject()->className() : "nothing");
        return {};
    }
    // Typed key by key; a line break is the Return key, which a multi-line editor keeps.
    static void typeInto(QWidget* editor, const QString& text) {
        for (QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(editor, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), {});
        }
    }
    void save() {
        dialogs.buttonAnswers = {DialogButton::Yes};
        emit page->p_data_edit->aboutToShow();
        page->p_data_edit->p_save->trigger();
    }
    // Every row of CELL as CELL_COPY holds it.
    void compareAll() {
        for (int id = 1; id <= 4; ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(differing(id), "");
        }
    }
    // The columns in which CELL and CELL_COPY differ for a row, as the database compares them.
    std::string differing(int id) {
        std::string out;
        for (const std::string& name : kCompared) {
            fb::Query differs(&db.connection(),
                              "select count(*) from cell a join cell_copy b on b.id = a.id "
                              "where a.id = " +
                                  std::to_string(id) + " and a." + name + " is distinct from b." +
                                  name);
            if (differs.open().rows.at(0).at(0).integerDigits() != 0) out += name + " ";
        }
        return out;
    }
};

// Every editable cell, one after the other: its editor opened on the exact value and left with
// Tab, which moves to the next cell and at the end of a row to the next row.
TEST_F(DataPageCellsTest, EditorsLeftUnchangedWriteNothing) {
    chooseEdit();
    const int rows = model->rowCount();
    ASSERT_EQ(rows, 4);
    QWidget* editor = openEditor(0, 0);
    for (int cell = 0; cell < rows * model->columnCount() - 1; ++cell) {
        const QModelIndex at = grid->currentIndex();
        SCOPED_TRACE(fromQString(model->headerData(at.column(), Qt::Horizontal).toString()) +
                     " of row " + std::to_string(at.row() + 1));
        const QString given = editorText(editor);
        // A multi-line editor shows a carriage return its own way; what it writes is checked below.
        const QString exact = model->data(at, Qt::EditRole).toString();
        if (!exact.contains(QLatin1Char('\r'))) {
            EXPECT_EQ(given, exact);
        }
        QTest::keyClick(editor, Qt::Key_Tab);
        editor = QApplication::focusWidget();
        EXPECT_EQ(page->data().rows().changeCount(), 0);
    }
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(grid->currentIndex(), model->index(rows - 1, model->columnCount() - 1));
    EXPECT_FALSE(page->data().rows().readOnly());
    emit page->p_data_edit->aboutToShow();
    EXPECT_FALSE(page->p_data_edit->p_save->isEnabled());  // nothing to save
    save();
    EXPECT_TRUE(dialogs.messages.empty());
    compareAll();
    EXPECT_TRUE(warnings.empty()) << fromQString(warnings.front());
}

// Each editor gets the whole value: every digit, every 1/10000 s, every byte of the blob.
TEST_F(DataPageCellsTest, EditorsShowTheExactValue) {
    chooseEdit();
    struct Case {
        int row;
        const char* column;
        const char* shown;  // in the grid
        const char* exact;  // in the editor
    };
    const Case cases[] = {
        {0, "D", "0.3", "0.30000000000000004"},
        {1, "D", "4.94065645841247e-324", "5e-324"},
        {2, "D", "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {3, "D", "-3.14159265358979", "-3.141592653589793"},
        {0, "TM", "12:34:56.789", "12:34:56.7891"},
        {2, "TM", "23:59:59.999", "23:59:59.9999"},
        {1, "TS", "2026-12-13 23:59:59.999", "2026-12-13 23:59:59.9999"},
        {1, "VC", "   ", "   "},
        {1, "CH", "  x   ", "  x   "},
        {0, "NUM", "12345678901234.5678", "12345678901234.5678"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " of row " + std::to_string(k.row + 1));
        const QModelIndex index = model->index(k.row, column(k.column));
        EXPECT_EQ(model->data(index).toString(), QString::fromUtf8(k.shown));
        auto* editor = qobject_cast<QLineEdit*>(openEditor(k.row, column(k.column)));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromUtf8(k.exact));
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(openEditor(0, column("MEMO")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(fromQString(memo->toPlainText()), hundredKilobytes());
    QTest::keyClick(memo, Qt::Key_Escape);
}

// A new value typed into each cell is stored as the database stores the same literal.
TEST_F(DataPageCellsTest, TypedValuesArriveAsTheSameLiteral) {
    struct Case {
        int id;
        const char* column;
        const char* typed;
        const char* literal;
    };
    const Case cases[] = {
        {4, "D", "0.30000000000000004", "0.30000000000000004"},
        {1, "D", "1.7976931348623157e308", "1.7976931348623157e308"},
        {2, "D", "5e-324", "5e-300 * 1e-24"},  // the database reads no such literal
        {4, "TM", "23:59:59.9999", "'23:59:59.9999'"},
        {1, "TM", "00:00:00.0001", "'00:00:00.0001'"},
        {4, "TS", "2026-12-31 23:59:59.9999", "'2026-12-31 23:59:59.9999'"},
        {4, "MEMO", "第一行\n第二行", "'第一行' || ascii_char(10) || '第二行'"},
        {1, "VC", "  a  ", "'  a  '"},
        {2, "VC", "", "null"},  // a typed empty text is null
        {4, "CH", "a b", "'a b'"},
        {4, "NUM", "-99999999999999.9999", "-99999999999999.9999"},
        {4, "BIG", "-9223372036854775808", "-9223372036854775808"},
        {3, "BIG", "9223372036854775807", "9223372036854775807"},
        {4, "FLAG", "false", "false"},
        {3, "FLAG", "TRUE", "true"},
        // Whole numbers in the spellings SQL reads; NUMERIC rounds to its scale as SQL does.
        {1, "I", "1.0", "'1.0'"},
        {2, "I", "1e2", "'1e2'"},
        {3, "I", " 7 ", "' 7 '"},
        {4, "I", "-0", "'-0'"},
        {1, "N0", "1.5", "'1.5'"},
        {2, "NUM", "1.00005", "'1.00005'"},
        {1, "FL", "3.4e38", "'3.4e38'"},
    };
    chooseEdit();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " of row " + std::to_string(k.id));
        QWidget* editor = openEditor(k.id - 1, column(k.column));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        typeInto(editor, QString::fromUtf8(k.typed));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        db.run("update cell_copy set " + std::string(k.column) + " = " + k.literal +
               " where id = " + std::to_string(k.id));
    }
    // Past a line editor's 32,767 characters: the whole text goes in.
    auto* memo = qobject_cast<QPlainTextEdit*>(openEditor(1, column("MEMO")));
    ASSERT_NE(memo, nullptr);
    memo->insertPlainText(QString(40000, QLatin1Char('x')));
    QTest::keyClick(memo, Qt::Key_Tab);
    const std::string piece = "'" + std::string(10000, 'x') + "'";
    db.run("update cell_copy set memo = cast(" + piece + " as blob sub_type 1) || " + piece +
           " || " + piece + " || " + piece + " where id = 2");
    save();
    ASSERT_EQ(dialogs.messages.size(), 1u) << fromQString(dialogs.messages.back().text);
    compareAll();
}

// Clicking another row with an editor open commits the typed text there and then; the clicked
// cell stays current, and a later save writes the text.
TEST_F(DataPageCellsTest, ClickingAnotherRowCommitsTheOpenEditor) {
    chooseEdit();
    auto* editor = qobject_cast<QLineEdit*>(openEditor(0, column("VC")));
    ASSERT_NE(editor, nullptr);
    typeInto(editor, QStringLiteral("typed"));
    clickCell(2, column("NUM"));
    EXPECT_EQ(grid->currentIndex(), model->index(2, column("NUM")));
    EXPECT_EQ(model->data(model->index(0, column("VC"))).toString(), "typed");
    EXPECT_EQ(page->data().rows().changeCount(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), model->index(3, column("NUM")));
    save();
    EXPECT_EQ(differing(1), "VC ");
    EXPECT_EQ(fb::Query(&db.connection(), "select vc from cell where id = 1")
                  .open()
                  .rows.at(0)
                  .at(0)
                  .text(),
              "typed");
    EXPECT_TRUE(warnings.empty()) << fromQString(warnings.front());
}

// A value the database cannot read refuses the whole save: the message names the row by its
// key and the column, then gives the database's text; nothing is written and the edits stay.
TEST_F(DataPageCellsTest, ARefusedSaveNamesRowAndColumnAndWritesNothing) {
    chooseEdit();
    struct Typed {
        int row;
        const char* column;
        const char* text;
    };
    for (const Typed& t :
         {Typed{0, "VC", "kept"}, Typed{2, "TM", "24:00:00"}, Typed{2, "VC", "also"}}) {
        auto* editor = qobject_cast<QLineEdit*>(openEditor(t.row, column(t.column)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeInto(editor, QString::fromUtf8(t.text));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    save();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].type, DialogType::Error);
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("保存失败,修改记录(ID=3),字段(TM):\nDynamic SQL Error\n"
                             "-SQL error code = -303\n-conversion error from string \"24:00:00\""));
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(differing(id), "");
    }
    EXPECT_EQ(page->data().rows().changeCount(), 2);
}

// A number its column cannot hold is refused as a text the database cannot read is: the save
// names the row and the column, writes nothing and keeps the edit.
TEST_F(DataPageCellsTest, NumbersTheColumnCannotHoldAreRefusedNamingTheColumn) {
    const std::string range =
        "Dynamic SQL Error\n-SQL error code = -303\n"
        "-arithmetic exception, numeric overflow, or string truncation\n"
        "-numeric value is out of range";
    const std::string unread =
        "Dynamic SQL Error\n-SQL error code = -303\n-conversion error from string ";
    struct Case {
        const char* column;
        const char* typed;
        std::string cause;
    };
    const Case cases[] = {
        // Refused by the database itself.
        {"D", "abc", unread + "\"abc\""},
        {"N0", "99999999999.5", range},
        {"D", "inf", unread + "\"inf\""},
        {"D", "-Infinity", unread + "\"-Infinity\""},
        {"D", "+inf", unread + "\"+inf\""},
        {"D", "NaN", unread + "\"NaN\""},
        {"D", "1e999", range},
        {"FL", "1e39", range},
        {"FL", "inf", unread + "\"inf\""},
        {"I", "1.5", unread + "\"1.5\""},
        {"I", "2147483648", range},
        {"BIG", "0.5", unread + "\"0.5\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " " + k.typed);
        dialogs.messages.clear();
        chooseEdit();
        auto* editor = qobject_cast<QLineEdit*>(openEditor(1, column(k.column)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeInto(editor, QString::fromUtf8(k.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the view commits a Return's text afterwards
        save();
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[1].type, DialogType::Error);
        EXPECT_EQ(fromQString(dialogs.messages[1].text),
                  "保存失败,修改记录(ID=2),字段(" + std::string(k.column) + "):\n" + k.cause);
        EXPECT_EQ(page->data().rows().changeCount(), 1);
        EXPECT_EQ(differing(2), "");
        dialogs.buttonAnswers = {DialogButton::Yes};
        emit page->p_data_edit->aboutToShow();
        page->p_data_edit->p_cancel->trigger();
    }
}

// Typing in a multi-line editor leaves every line break the user did not touch as it was:
// CR LF, LF, a lone CR, in blobs and in VARCHAR; no-break spaces stay too.
TEST_F(DataPageCellsTest, EditedTextsKeepTheirLineBreaks) {
    const std::string mixed = "a\nb\u00A0\r\nc\rd";  // with a no-break space
    for (const char* table : {"cell", "cell_copy"}) {
        setText(table, 1, "VC", "l1\r\nl2");
        setText(table, 4, "MEMO", mixed);
    }
    ASSERT_TRUE(page->OpenEditableData("select * from cell order by id"));
    chooseEdit();
    struct Case {
        int id;
        const char* column;
        QTextCursor::MoveOperation to;
        int down;  // lines down from there
        const char* typed;
        std::string expected;
    };
    const Case cases[] = {
        {1, "VC", QTextCursor::End, 0, "!", "l1\r\nl2!"},
        {3, "MEMO", QTextCursor::Start, 0, "X", "Xone\r\ntwo"},
        {4, "MEMO", QTextCursor::Start, 2, "X", "a\nb\u00A0\r\nXc\rd"},
        // A line the user adds ends in the text's first kind of break.
        {4, "MEMO", QTextCursor::End, 0, "\ne", "a\nb\u00A0\r\nXc\rd\ne"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " of row " + std::to_string(k.id));
        auto* editor = qobject_cast<QPlainTextEdit*>(openEditor(k.id - 1, column(k.column)));
        ASSERT_NE(editor, nullptr);
        editor->moveCursor(k.to);
        for (int i = 0; i < k.down; ++i) editor->moveCursor(QTextCursor::Down);
        typeInto(editor, QString::fromUtf8(k.typed));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        setText("cell_copy", k.id, k.column, k.expected);
    }
    save();
    ASSERT_EQ(dialogs.messages.size(), 1u) << fromQString(dialogs.messages.back().text);
    compareAll();
}

// The page with a multi-line editor open on the blob, saved when VELMORA_SCREENSHOT_DIR is set.
TEST_F(DataPageCellsTest, BlobEditorFitsThePage) {
    chooseEdit();
    grid->resizeColumnsToContents();
    grid->setColumnWidth(column("MEMO"), 160);
    auto* memo = qobject_cast<QPlainTextEdit*>(openEditor(2, column("MEMO")));
    ASSERT_NE(memo, nullptr);
    EXPECT_GE(memo->height(), 3 * memo->fontMetrics().height());
    EXPECT_TRUE(grid->viewport()->rect().contains(memo->geometry()));
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(
        page->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("data_page_cells.png")));
}

}  // namespace
