// The table designer's window on a real database: its pages filled from the catalog, edits in
// the grid and the panels, the generated script and "执行".
#include "designers/f_table.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QAction>
#include <QApplication>

#include "designer_fixture.h"
#include "designers/column_grid_model.h"
#include "designers/column_grid_view.h"
#include "workbench/code_editor.h"
#include "workbench/editor_support.h"
#include "workbench/recording_dialogs.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"

using namespace designer_testing;

namespace {

class TableDesignerWindow : public ::testing::Test {
protected:
    RecordingDialogs dialogs;
    DesignerDatabase db{"WindowDb"};
    std::unique_ptr<TF_table> window;

    void SetUp() override { db.createItems(); }

    void open(std::uint8_t kind, const std::string& table, const std::string& object,
              bool scriptOnly = false) {
        window = std::make_unique<TF_table>(nullptr, &db.rec(), kind, table, object, scriptOnly);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    template <typename T>
    T* child(const char* name) {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void showPage(const char* name) {
        child<QTabWidget>("PageControl1")->setCurrentWidget(child<QWidget>(name));
    }
    QStringList listed(const char* list) {
        QStringList names;
        auto* widget = child<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i) names << widget->item(i)->text();
        return names;
    }
    QAbstractItemModel* grid() { return child<QTableView>("dgrid_table")->model(); }
    int gridRowOf(const QString& name) {
        for (int row = 0; row < grid()->rowCount(); ++row)
            if (grid()->index(row, ColumnGridModel::Name).data().toString() == name) return row;
        return -1;
    }
    QString script() { return child<QPlainTextEdit>("edt_text")->toPlainText(); }
    // Double-clicks the "主键" cell of a column; its index.
    QModelIndex doubleClickKey(const char* column) {
        auto* view = child<QTableView>("dgrid_table");
        const QModelIndex key = grid()->index(gridRowOf(column), ColumnGridModel::Key);
        view->scrollTo(key);
        const QPoint at = view->visualRect(key).center();
        // A double click follows a press on the same cell, as a real one does.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        return key;
    }

    CompletionPopup& popup() { return window->sqlSupport().popup(); }
    QStringList shownPlain() {
        QStringList plain;
        for (const ProposalEntry& e : popup().form()->shownEntries()) plain << e.plain;
        return plain;
    }
    // Types at the end of an editor, as the user does, with the popup reacting to the keys.
    void typeAtEnd(const char* editorName, const char* typed) {
        auto* editor = child<CodeEditor>(editorName);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, typed);
    }
    // Whether a cell editor is open in the grid.
    static bool editorOpen(QTableView* view) {
        for (QWidget* editor : view->viewport()->findChildren<QWidget*>())
            if (editor->isVisible()) return true;
        return false;
    }
    // The format painted at a column of an editor's first line.
    static QTextCharFormat paintedFormat(QPlainTextEdit* editor, int column) {
        const QTextBlock block = editor->document()->firstBlock();
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length) return r.format;
        return {};
    }
    // The colour painted at a column of an editor's first line; invalid when none.
    static QColor paintedColour(QPlainTextEdit* editor, int column) {
        const QTextBlock block = editor->document()->firstBlock();
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length &&
                r.format.hasProperty(QTextFormat::ForegroundBrush))
                return r.format.foreground().color();
        return {};
    }
    // With VELMORA_SCREENSHOT_DIR set, the window is saved with the open popup over it.
    void shootWithPopup(const char* file) {
        const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QPixmap shot = window->grab();
        QPainter painter(&shot);
        painter.drawPixmap(popup().form()->pos() - window->mapToGlobal(QPoint(0, 0)),
                           popup().form()->grab());
        painter.end();
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath(file)));
    }
    QColor roleColour(AttributeRole role) {
        const auto rgb =
            ColorNameToRgb(window->sqlSupport().highlighter().attribute(role).foreground);
        return rgb ? QColor::fromRgb(QRgb(*rgb)) : QColor();
    }
};

TEST_F(TableDesignerWindow, PagesShowTheTableAsTheCatalogHoldsIt) {
    open(0, "ITEMS", "");
    EXPECT_EQ(window->objectName(), "F_table");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:ITEMS"));
    EXPECT_EQ(grid()->rowCount(), 24);
    EXPECT_EQ(grid()->index(0, ColumnGridModel::Name).data().toString(), "ID");
    EXPECT_FALSE(grid()->index(0, ColumnGridModel::Key).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(child<QLineEdit>("edt_remark")->text(), "The items");
    showPage("tab_index");
    EXPECT_EQ(listed("list_index").size(), 7);
    EXPECT_FALSE(child<QListWidget>("list_index")->item(0)->icon().isNull());
    showPage("tab_foreign");
    EXPECT_EQ(listed("list_foreign").size(), 2);
    showPage("tab_chk");
    EXPECT_TRUE(listed("list_check").contains("CK_ITEMS_SMALL"));
    showPage("tab_trigger");
    EXPECT_EQ(listed("list_trigger"), (QStringList{"TG_ITEMS_AU", "TG_ITEMS_BI"}));
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
}

TEST_F(TableDesignerWindow, AnIndexOpenedByNameIsSelectedAndItsPanelFilled) {
    open(4, "ITEMS", "ix_items_stamp");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("索引:ITEMS.ix_items_stamp"));
    EXPECT_EQ(child<QLineEdit>("edt_index_name")->text(), "IX_ITEMS_STAMP");
    EXPECT_EQ(child<QComboBox>("cmb_sort")->currentText(), QString::fromUtf8("降序"));
    EXPECT_EQ(child<QComboBox>("cmb_unique")->currentText(), QString::fromUtf8("非唯一"));
    auto* segments = child<QTableWidget>("dbview_indexs");
    EXPECT_EQ(qobject_cast<QComboBox*>(segments->cellWidget(1, 0))->currentText(), "ID");
}

// FK_PAIR and "fk_pair" are two keys of one table: the one named is shown, when the window
// opens on it and when the list is filled again.
TEST_F(TableDesignerWindow, AForeignKeyNamedLikeAnotherButForLetterCaseIsTheOneShown) {
    db.runScript("create table pair (id integer not null primary key);"
                 "create table kid (x integer, y integer, "
                 "constraint fk_pair foreign key (x) references pair (id), "
                 "constraint \"fk_pair\" foreign key (y) references pair (id))");
    open(7, "KID", "fk_pair");
    EXPECT_EQ(child<QLineEdit>("edt_foreign_name")->text(), "fk_pair");
    open(0, "KID", "");
    showPage("tab_foreign");
    auto* list = child<QListWidget>("list_foreign");
    list->setCurrentItem(list->findItems("fk_pair", Qt::MatchExactly).front());
    showPage("tab_table");
    showPage("tab_foreign");
    EXPECT_EQ(child<QLineEdit>("edt_foreign_name")->text(), "fk_pair");
    EXPECT_EQ(list->currentItem()->text(), "fk_pair");
}

TEST_F(TableDesignerWindow, AColumnRenamedInTheGridRunsAndBecomesTheBaseline) {
    open(0, "ITEMS", "");
    const int row = gridRowOf("FLT");
    ASSERT_TRUE(grid()->setData(grid()->index(row, ColumnGridModel::Name), "FLT_X"));
    showPage("tab_sql");
    EXPECT_EQ(script(), "ALTER TABLE ITEMS ALTER COLUMN FLT TO FLT_X ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_FALSE(window->design().HasChanges());
    EXPECT_EQ(db.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = "
                        "'ITEMS' and rdb$field_name = 'FLT_X'"),
              "1");
    showPage("tab_table");
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
}

// The script runs as it stands in its editor: a description holding a no-break space keeps it.
TEST_F(TableDesignerWindow, ADescriptionRunsAsTyped) {
    open(0, "ITEMS", "");
    const QString description = QString::fromUtf8("a\u00a0b");
    ASSERT_TRUE(
        grid()->setData(grid()->index(gridRowOf("FLT"), ColumnGridModel::Desc), description));
    showPage("tab_sql");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_EQ(db.scalar("select cast(rdb$description as varchar(20)) from rdb$relation_fields "
                        "where rdb$relation_name = 'ITEMS' and rdb$field_name = 'FLT'"),
              "a\u00a0b");
}

TEST_F(TableDesignerWindow, AFailedRunKeepsTheScriptAndTheEdits) {
    db.run("insert into items (id, c_fixed) values (1, 'a')");
    open(0, "ITEMS", "");
    QAbstractItemModel* model = grid();
    ASSERT_TRUE(model->setData(model->index(gridRowOf("INT_N"), ColumnGridModel::Null),
                               Qt::Unchecked, Qt::CheckStateRole));
    showPage("tab_sql");
    const QString generated = script();
    EXPECT_EQ(generated, "ALTER TABLE ITEMS ALTER COLUMN INT_N SET NOT NULL ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_TRUE(child<QPlainTextEdit>("edt_msg")->toPlainText().contains("NULLs present"));
    EXPECT_TRUE(window->design().HasChanges());
    showPage("tab_table");
    showPage("tab_sql");
    EXPECT_EQ(script(), generated);
}

TEST_F(TableDesignerWindow, KeyFlagsByDoubleClickMoveThePrimaryKey) {
    open(0, "ITEMS", "");
    const QModelIndex key = doubleClickKey("C_FIXED");
    EXPECT_FALSE(key.data(Qt::DecorationRole).isNull());
    EXPECT_EQ(window->design().key_columns.size(), 1u);  // synced when the page is left
    showPage("tab_index");
    EXPECT_EQ(window->design().key_columns, (std::vector<std::string>{"ID", "C_FIXED"}));
    showPage("tab_sql");
    EXPECT_TRUE(script().contains("PRIMARY KEY  (ID,C_FIXED) ;")) << script().toStdString();
}

// Leaving the grid after a key change selects the primary key on the index page before its
// columns are written; a name edit that shows another name stops it with
// "系统信息不一致!" and leaves the key's columns as they were.
TEST_F(TableDesignerWindow, TheKeyIsShownOnTheIndexPageBeforeItsColumnsAreWritten) {
    const struct {
        const char* selected;  // the index shown in the panel before
        const char* typed;     // typed into the name edit and not yet taken
        std::vector<std::string> columns;
        const char* message;
    } cases[] = {
        {"IX_ITEMS_VTEXT", nullptr, {"ID", "C_FIXED"}, nullptr},
        {nullptr, "PK_NOT_TAKEN", {"ID"}, "系统信息不一致!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "shown");
        dialogs.messages.clear();
        open(0, "ITEMS", "");
        const std::string pk = window->design().PrimaryKeyName();
        showPage("tab_index");
        auto* list = child<QListWidget>("list_index");
        list->setCurrentItem(
            list->findItems(QString::fromUtf8(c.selected ? c.selected : pk.c_str()),
                            Qt::MatchExactly)
                .front());
        auto* name = child<QLineEdit>("edt_index_name");
        if (c.typed) name->setText(c.typed);
        showPage("tab_table");
        doubleClickKey("C_FIXED");
        showPage("tab_sql");
        EXPECT_EQ(window->design().IndexColumns(pk), c.columns);
        EXPECT_EQ(list->currentItem()->text().toStdString(), pk);
        if (c.message) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(name->text().toStdString(), pk);
            EXPECT_TRUE(script().contains("PRIMARY KEY  (ID,C_FIXED) ;")) << script().toStdString();
        }
    }
}

// A new view selects the table's columns as they are: type, length, precision, nullability,
// default and comment cannot be edited, name and alias can.
TEST_F(TableDesignerWindow, ANewViewEditsOnlyNamesAndAliases) {
    open(0, "ITEMS", "view");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("视图:ITEMS"));
    QAbstractItemModel* model = grid();
    const int row = gridRowOf("NUM_A");
    for (int column : {ColumnGridModel::Type, ColumnGridModel::Length, ColumnGridModel::Prec,
                       ColumnGridModel::Null, ColumnGridModel::Default, ColumnGridModel::Desc}) {
        SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
        const QModelIndex cell = model->index(row, column);
        EXPECT_FALSE(cell.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        EXPECT_FALSE(model->setData(cell, "9"));
        EXPECT_FALSE(model->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
        auto* view = child<QTableView>("dgrid_table");
        view->edit(cell);
        EXPECT_FALSE(editorOpen(view));
    }
    EXPECT_EQ(model->index(row, ColumnGridModel::Type).data().toString(), "NUMERIC");
    EXPECT_TRUE(model->setData(model->index(row, ColumnGridModel::Alias), "AMOUNT"));
    dialogs.textAnswers.push_back(QString("V_AMOUNTS"));
    showPage("tab_sql");
    EXPECT_EQ(script(), "CREATE VIEW V_AMOUNTS AS \nSELECT \nNUM_A AS AMOUNT\nFROM ITEMS");
}

// A page whose catalog read breaks off shows the error, lists nothing and counts as not
// loaded: showing it again reads it whole, and nothing read is scripted.
TEST_F(TableDesignerWindow, APageWhoseCatalogReadBreaksOffIsReadAgainWhenShownAgain) {
    db.createTransactionBreaker();
    open(0, "ITEMS", "");
    db.breakTransaction(2);  // between the reads of the keys' columns
    showPage("tab_foreign");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("catalog read broken off"));
    EXPECT_TRUE(listed("list_foreign").isEmpty());
    EXPECT_FALSE(child<QWidget>("pnl_foreign")->isEnabled());
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
    showPage("tab_foreign");
    EXPECT_EQ(listed("list_foreign").size(), 2);
    EXPECT_TRUE(child<QWidget>("pnl_foreign")->isEnabled());
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// When opening read the columns but not the key, flagging a key column reads the key first:
// it keeps its column and gains the new one instead of being added a second time.
TEST_F(TableDesignerWindow, AKeyFlaggedWhenTheKeyWasNotReadReadsItFirst) {
    db.createTransactionBreaker();
    for (int after = 0;; ++after) {
        ASSERT_LT(after, 80) << "no break between the columns and the key";
        dialogs.messages.clear();
        db.breakTransaction(after);
        open(0, "ITEMS", "");
        db.stopBreaking();
        if (grid()->rowCount() == 24 && !window->design().index_loaded) break;
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    doubleClickKey("C_FIXED");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    showPage("tab_sql");
    EXPECT_EQ(window->design().key_columns, (std::vector<std::string>{"ID", "C_FIXED"}));
    EXPECT_EQ(script().count("PRIMARY KEY"), 1) << script().toStdString();
    EXPECT_TRUE(script().contains("PRIMARY KEY  (ID,C_FIXED) ;")) << script().toStdString();
}

TEST_F(TableDesignerWindow, IndexesAreAddedRenamedAndDeletedFromThePopup) {
    open(0, "ITEMS", "");
    showPage("tab_index");
    window->findChild<QAction*>("p_obj_add")->trigger();
    EXPECT_TRUE(listed("list_index").contains("PK_ITEMS"));
    EXPECT_EQ(child<QLineEdit>("edt_index_name")->text(), "PK_ITEMS");
    auto* name = child<QLineEdit>("edt_index_name");
    name->setText("IX_ITEMS_VTEXT");
    emit name->editingFinished();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("索引名称不能重复!"));
    EXPECT_EQ(name->text(), "PK_ITEMS");
    // A name the database gave another object since the window opened.
    db.run("create index ix_parent_code on parent (code)");
    name->setText("ix_parent_code");
    emit name->editingFinished();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, QString::fromUtf8("索引名称不能重复!"));
    EXPECT_EQ(name->text(), "PK_ITEMS");
    name->setText("ix_new");
    emit name->editingFinished();
    EXPECT_TRUE(listed("list_index").contains("IX_NEW"));
    EXPECT_EQ(name->text(), "IX_NEW");
    name->setText("my ix");
    emit name->editingFinished();
    EXPECT_EQ(dialogs.messages.back().text, QString::fromUtf8("名称不合法:my ix"));
    EXPECT_EQ(name->text(), "IX_NEW");

    auto* list = child<QListWidget>("list_index");
    list->setCurrentItem(list->findItems("IX_ITEMS_VTEXT", Qt::MatchExactly).front());
    dialogs.buttonAnswers.push_back(DialogButton::Yes);
    window->findChild<QAction*>("p_obj_delete")->trigger();
    EXPECT_EQ(dialogs.messages.back().text, QString::fromUtf8("是否删除所选索引?"));
    EXPECT_FALSE(listed("list_index").contains("IX_ITEMS_VTEXT"));
    showPage("tab_sql");
    EXPECT_TRUE(script().startsWith("DROP  INDEX IX_ITEMS_VTEXT ;")) << script().toStdString();
}

// A name the window makes is numbered apart from what the database took since it opened.
TEST_F(TableDesignerWindow, ANameMadeInTheWindowIsApartFromNamesTakenSinceItOpened) {
    open(0, "ITEMS", "");
    showPage("tab_chk");
    db.run("alter table parent add constraint ck_items check (id > 0)");
    window->findChild<QAction*>("p_obj_add")->trigger();
    EXPECT_EQ(child<QLineEdit>("edt_check_name")->text(), "CK_ITEMS1");
}

// A referenced table the list holds is taken as listed, whatever the letter case typed; one it
// does not hold (created since the list was read) as SQL reads the typed name.
TEST_F(TableDesignerWindow, AForeignKeyTakesItsReferencedTableAsListedOrAsTyped) {
    open(0, "ITEMS", "");
    showPage("tab_foreign");
    db.run("create table late_t (id integer not null primary key)");
    window->findChild<QAction*>("p_obj_add")->trigger();
    auto* key = child<QComboBox>("cmb_key");
    auto* rule = child<QComboBox>("cmb_ref_delete");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"parent", "PARENT"}, {"late_t", "LATE_T"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        key->setEditText(c.typed);
        emit key->lineEdit()->editingFinished();
        rule->setCurrentIndex(1);
        emit rule->activated(1);
        const TableDesign& d = window->design();
        EXPECT_EQ(
            TextAt(d.dbc_foreign_m, d.FindObject(DesignKind::ForeignKey, "RF_ITEMS"), "KEY_TABLE"),
            c.stored);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// " LEAD" and LEAD are two tables: the panels show and keep the one the catalog names, and a
// name cell committed as shown stays the name.
TEST_F(TableDesignerWindow, ANameThatBeginsWithABlankStaysInTheGridAndThePanels) {
    db.runScript("create table lead (\"c\" integer not null primary key);"
                 "create table \" LEAD\" (\" c\" integer not null primary key);"
                 "create table kid (x integer, constraint \" fk\" foreign key (x) "
                 "references \" LEAD\" (\" c\"))");
    open(0, " LEAD", "");
    const int row = gridRowOf(" c");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(grid()->setData(grid()->index(row, ColumnGridModel::Name), " c", Qt::EditRole));
    showPage("tab_sql");
    EXPECT_EQ(script(), "");

    open(7, "KID", " fk");
    showPage("tab_foreign");
    EXPECT_EQ(child<QComboBox>("cmb_key")->currentText(), " LEAD");
    EXPECT_EQ(child<QLineEdit>("edt_foreign_name")->text(), " fk");
    auto* rule = child<QComboBox>("cmb_ref_delete");
    rule->setCurrentIndex(1);
    emit rule->activated(1);
    showPage("tab_sql");
    EXPECT_EQ(script(),
              "ALTER TABLE KID DROP CONSTRAINT \" fk\" ;\n\n"
              "ALTER TABLE KID ADD  CONSTRAINT \" fk\" FOREIGN KEY  (X)\n"
              "REFERENCES \" LEAD\" (\" c\")\nON DELETE  CASCADE ;");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TableDesignerWindow, ScriptModeShowsTheWholeTableReadOnly) {
    open(0, "ITEMS", "", true);
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentWidget(), child<QWidget>("tab_sql"));
    EXPECT_EQ(script().toStdString(), WholeScript(db.connection(), "ITEMS"));
    EXPECT_FALSE(child<QWidget>("pnl_bottom")->isVisible());
}

TEST_F(TableDesignerWindow, ANewTableAsksForItsName) {
    open(0, "", "");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:新建"));
    window->findChild<QToolButton*>("nav_insert")->click();
    QAbstractItemModel* model = grid();
    ASSERT_EQ(model->rowCount(), 1);
    model->setData(model->index(0, ColumnGridModel::Name), "id");
    model->setData(model->index(0, ColumnGridModel::Type), "integer");
    EXPECT_EQ(model->index(0, ColumnGridModel::Name).data().toString(), "ID");
    dialogs.textAnswers.push_back(QString("t_new"));
    showPage("tab_sql");
    EXPECT_EQ(script(), "CREATE TABLE T_NEW (\nID INTEGER) ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:T_NEW"));
    EXPECT_EQ(db.scalar("select count(*) from rdb$relations where rdb$relation_name = 'T_NEW'"),
              "1");
}

// The check clause, the trigger body and the script are code editors with line numbers that
// paint the database's tables, NEW and OLD as the editor tab does.
TEST_F(TableDesignerWindow, TheSqlEditorsNumberTheirLinesAndPaintTheDatabaseNames) {
    OpenCatalogDataset(db.rec(), CatalogCategory::Tables);
    open(0, "ITEMS", "");
    const QColor table = roleColour(AttributeRole::TableName);
    ASSERT_TRUE(table.isValid());
    const struct {
        const char* page;
        const char* editor;
    } cases[] = {
        {"tab_chk", "mem_check"}, {"tab_trigger", "edt_trigger_sql"}, {"tab_sql", "edt_text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        showPage(c.page);
        auto* editor = child<CodeEditor>(c.editor);
        ASSERT_NE(editor, nullptr);
        EXPECT_GT(editor->gutterWidth(), 0);
        editor->setPlainText("exists (select 1 from parent where id = new.parent_id)");
        EXPECT_EQ(paintedColour(editor, 22), table);  // PARENT
        EXPECT_EQ(paintedColour(editor, 40), table);  // NEW
        EXPECT_NE(paintedColour(editor, 35), table);  // ID
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// The designer's editors paint in colours of their own; the editor tab keeps its palette.
TEST_F(TableDesignerWindow, TheSqlEditorsPaintInTheDesignersOwnColours) {
    open(0, "ITEMS", "");
    const QString sample =
        "/* c */ select cast(upper(v) as integer), 12, 'x', @v from rdb$database";
    const struct {
        const char* word;
        int column;
        QRgb colour;
        bool bold;
    } words[] = {{"comment", 2, 0x808080, false},  {"keyword", 9, 0x0000FF, true},
                 {"function", 21, 0x808000, true}, {"data type", 33, 0x808000, true},
                 {"number", 42, 0x800000, false},  {"string", 47, 0xFF0000, false},
                 {"variable", 51, 0x008080, false}, {"table name", 60, 0x008000, true}};
    const struct {
        const char* page;
        const char* editor;
    } editors[] = {
        {"tab_chk", "mem_check"}, {"tab_trigger", "edt_trigger_sql"}, {"tab_sql", "edt_text"}};
    for (const auto& [page, name] : editors) {
        showPage(page);
        auto* editor = child<CodeEditor>(name);
        editor->setPlainText(sample);
        for (const auto& w : words) {
            SCOPED_TRACE(std::string(name) + ": " + w.word);
            const QTextCharFormat format = paintedFormat(editor, w.column);
            EXPECT_EQ(format.foreground().color().rgb() & 0xFFFFFF, w.colour);
            EXPECT_EQ(format.fontWeight() == QFont::Bold, w.bold);
        }
    }
    // The editor tab's highlighter, attached the same way, still paints comments green.
    CodeEditor tabEditor;
    SqlEditorSupport tabSupport(tabEditor);
    tabEditor.setPlainText(sample);
    EXPECT_EQ(paintedFormat(&tabEditor, 2).foreground().color().rgb() & 0xFFFFFF, 0x008000u);
    EXPECT_TRUE(dialogs.messages.empty());
}

// One popup serves the editor of the page shown: after NEW and a point it lists the designed
// table's columns, rebuilt from the column grid when a run changed them; beside the words it
// offers them as the page's own entries; another table's columns come from the catalog.
TEST_F(TableDesignerWindow, TheCompletionPopupOffersTheGridColumnsAfterNewAndOld) {
    OpenCatalogDataset(db.rec(), CatalogCategory::Tables);
    open(0, "ITEMS", "");
    window->resize(1000, 560);
    popup().ApplicationActive = [] { return true; };
    window->findChild<QToolButton*>("nav_insert")->click();
    const int added = gridRowOf("");
    ASSERT_GE(added, 0);
    grid()->setData(grid()->index(added, ColumnGridModel::Name), "EXTRA");
    grid()->setData(grid()->index(added, ColumnGridModel::Type), "VARCHAR");
    grid()->setData(grid()->index(added, ColumnGridModel::Length), "12");
    showPage("tab_sql");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    ASSERT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_TRUE(QString::fromStdString(db.rec().completion_cache.value(CompletionCacheKey("ITEMS")))
                    .contains("EXTRA\\column{}\\color{clTeal}\\HINT{VARCHAR(12)}"));

    showPage("tab_trigger");
    EXPECT_EQ(popup().editor(), child<CodeEditor>("edt_trigger_sql"));
    typeAtEnd("edt_trigger_sql", " new.");
    ASSERT_TRUE(popup().isOpen());
    EXPECT_EQ(shownPlain().mid(0, 2), (QStringList{"ID", "SMALL_N"}));
    EXPECT_TRUE(shownPlain().contains("EXTRA"));
    shootWithPopup("f_table_completion.png");
    QTest::keyClick(child<CodeEditor>("edt_trigger_sql"), Qt::Key_Escape);

    showPage("tab_chk");
    EXPECT_EQ(popup().editor(), child<CodeEditor>("mem_check"));
    EXPECT_TRUE(
        popup().lists().paramList.contains("INT_N\\column{}\\color{clTeal}\\HINT{INTEGER}"));
    showPage("tab_sql");
    EXPECT_EQ(popup().editor(), child<CodeEditor>("edt_text"));
    typeAtEnd("edt_text", "select * from parent p where p.");
    ASSERT_TRUE(popup().isOpen());
    EXPECT_EQ(shownPlain().mid(0, 2), (QStringList{"ID", "CODE"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Typing in "字段名称" searches the names from the top, whatever the letter case; a letter no
// name continues with is dropped, Backspace takes one back, Ctrl+Down and Ctrl+Up go to the
// next and previous match, Esc ends the search. No editor opens and nothing changes. A new row
// without a name, and the other columns, take typing as their value.
TEST_F(TableDesignerWindow, TypingInTheNameColumnSearchesIncrementally) {
    open(0, "ITEMS", "");
    auto* view = child<ColumnGridView>("dgrid_table");
    view->setFocus();
    view->setCurrentIndex(grid()->index(0, ColumnGridModel::Name));
    auto currentName = [&] { return view->currentIndex().data().toString(); };
    const struct {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
        const char* search;
    } steps[] = {
        {"nu", {}, {}, "NUM_A", "nu"},
        {"m_B", {}, {}, "NUM_B", "num_B"},
        {"x", {}, {}, "NUM_B", "num_B"},
        {nullptr, Qt::Key_Backspace, {}, "NUM_A", "num_"},
        {nullptr, Qt::Key_Down, Qt::ControlModifier, "NUM_B", "num_"},
        {nullptr, Qt::Key_Down, Qt::ControlModifier, "NUM_C", "num_"},
        {nullptr, Qt::Key_Up, Qt::ControlModifier, "NUM_B", "num_"},
        {nullptr, Qt::Key_Escape, {}, "NUM_B", ""},
        {"d", {}, {}, "DBL", "d"},
        {"_", {}, {}, "D_DATE", "d_"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys ? step.keys : "key");
        if (step.keys)
            QTest::keyClicks(view, step.keys);
        else
            QTest::keyClick(view, step.key, step.modifiers);
        EXPECT_EQ(currentName(), step.name);
        EXPECT_EQ(view->currentIndex().column(), ColumnGridModel::Name);
        EXPECT_EQ(view->searchText(), step.search);
        EXPECT_FALSE(editorOpen(view));
    }
    // Moving by other means ends the search.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->searchText(), "");
    // Where nothing can be typed, typing searches the names as well.
    view->setCurrentIndex(grid()->index(0, ColumnGridModel::Key));
    QTest::keyClicks(view, "fla");
    EXPECT_EQ(currentName(), "FLAG");
    EXPECT_EQ(view->currentIndex().column(), ColumnGridModel::Name);
    EXPECT_FALSE(window->design().HasChanges());

    view->setCurrentIndex(grid()->index(gridRowOf("INT_N"), ColumnGridModel::Default));
    QTest::keyClick(view, Qt::Key_7);
    EXPECT_TRUE(editorOpen(view));
    view->setCurrentIndex(grid()->index(0, ColumnGridModel::Name));  // commits and closes it
    window->findChild<QToolButton*>("nav_insert")->click();
    ASSERT_EQ(currentName(), "");
    QTest::keyClick(view, Qt::Key_Z);
    EXPECT_TRUE(editorOpen(view));
    EXPECT_EQ(view->searchText(), "");
}

// "字段类型" offers the list of types in a box that takes any other type as well.
TEST_F(TableDesignerWindow, TheTypeColumnOffersTheTypes) {
    open(0, "ITEMS", "");
    auto* view = child<QTableView>("dgrid_table");
    const QModelIndex type = grid()->index(gridRowOf("INT_N"), ColumnGridModel::Type);
    view->setCurrentIndex(type);
    view->edit(type);
    auto* box = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
    EXPECT_EQ(offered, (QStringList{"SMALLINT", "INTEGER", "FLOAT", "DATE", "TIME", "CHAR",
                                    "BIGINT", "NUMERIC", "TIMESTAMP", "VARCHAR", "BLOB"}));
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->currentText(), "INTEGER");
    box->setCurrentIndex(box->findText("BIGINT"));
    view->itemDelegateForColumn(ColumnGridModel::Type)->setModelData(box, grid(), type);
    showPage("tab_sql");
    EXPECT_EQ(script(), "ALTER TABLE ITEMS ALTER COLUMN INT_N TYPE BIGINT ;");
}

// On a dialect-3 database the designer writes names that need quotes and DATE columns, which
// the workbench's own dialect-2 connection would refuse.
TEST_F(TableDesignerWindow, ANewTableTakesADateColumnAndANameThatNeedsQuotes) {
    open(0, "", "");
    window->findChild<QToolButton*>("nav_insert")->click();
    window->findChild<QToolButton*>("nav_insert")->click();
    QAbstractItemModel* model = grid();
    ASSERT_EQ(model->rowCount(), 2);
    model->setData(model->index(0, ColumnGridModel::Name), "ID");
    model->setData(model->index(0, ColumnGridModel::Type), "INTEGER");
    model->setData(model->index(1, ColumnGridModel::Name), QString::fromUtf8("\"日 期\""));
    model->setData(model->index(1, ColumnGridModel::Type), "DATE");
    dialogs.textAnswers.push_back(QString::fromUtf8("\"a b 中文\""));
    showPage("tab_sql");
    const QString created =
        QString::fromUtf8("CREATE TABLE \"a b 中文\" (\nID INTEGER,\n\"日 期\" DATE) ;");
    EXPECT_EQ(script(), created);
    // Asked again, the name is offered as it is typed, so that taking the offer keeps it.
    showPage("tab_table");
    dialogs.textAnswers.push_back(QString::fromUtf8("\"a b 中文\""));
    showPage("tab_sql");
    ASSERT_EQ(dialogs.textDefaults.size(), 2u);
    EXPECT_EQ(dialogs.textDefaults[1], QString::fromUtf8("\"a b 中文\""));
    EXPECT_EQ(script(), created);
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_EQ(db.scalar("select f.rdb$field_type from rdb$relation_fields r join rdb$fields f "
                        "on f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = "
                        "'a b 中文' and r.rdb$field_name = '日 期'"),
              "12");  // DATE
}

// Every page of a table with keys, indexes, foreign keys, checks and triggers shows its rows
// and panels filled. With VELMORA_SCREENSHOT_DIR set each page and the generated script are
// saved for a look.
TEST_F(TableDesignerWindow, PagesOfAFullTableAreFilled) {
    open(0, "ITEMS", "");
    window->resize(1000, 560);
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    auto shoot = [&](const char* page, const char* file) {
        showPage(page);
        QApplication::processEvents();
        if (!folder.isEmpty()) {
            EXPECT_TRUE(window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(file)));
        }
    };
    shoot("tab_table", "f_table_columns.png");
    shoot("tab_index", "f_table_indexes.png");
    EXPECT_TRUE(child<QWidget>("pnl_index")->isEnabled());
    shoot("tab_foreign", "f_table_foreign_keys.png");
    EXPECT_EQ(child<QComboBox>("cmb_key")->currentText(), "PARENT");
    EXPECT_EQ(child<QComboBox>("cmb_ref_delete")->currentText(), QString::fromUtf8("级联"));
    auto* pairs = child<QTableWidget>("cxGrid3");
    EXPECT_EQ(qobject_cast<QComboBox*>(pairs->cellWidget(0, 0))->currentText(), "ID");
    EXPECT_EQ(qobject_cast<QComboBox*>(pairs->cellWidget(0, 1))->currentText(), "PARENT_ID");
    shoot("tab_chk", "f_table_checks.png");
    shoot("tab_trigger", "f_table_triggers.png");
    EXPECT_EQ(child<QComboBox>("cmb_event")->currentText(), "after update or delete");
    EXPECT_TRUE(window->design().HasChanges() == false);
    window.reset();
    open(0, "ITEMS", "", true);
    window->resize(1000, 560);
    shoot("tab_sql", "f_table_script.png");
}

// Picks a listed entry of a combo as the user does.
void pickEntry(QComboBox* combo, const QString& text) {
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    combo->setCurrentIndex(at);
    emit combo->activated(at);
}

// A foreign key added straight on the "约束" page, the index page never shown: the pair grid
// offers this table's columns, and the key references the table whose name begins with a
// blank, not LEAD.
TEST_F(TableDesignerWindow, AForeignKeyAddedFirstThingPairsTheTablesColumns) {
    db.runScript("create table \" LEAD\" (\" c\" integer not null primary key);"
                 "create table lead (c integer not null primary key);"
                 "create table kid (x integer, y integer)");
    open(0, "KID", "");
    showPage("tab_foreign");
    window->findChild<QAction*>("p_obj_add")->trigger();
    pickEntry(child<QComboBox>("cmb_key"), " LEAD");
    auto* pairs = child<QTableWidget>("cxGrid3");
    pickEntry(qobject_cast<QComboBox*>(pairs->cellWidget(0, 0)), " c");
    pickEntry(qobject_cast<QComboBox*>(pairs->cellWidget(0, 1)), "Y");
    showPage("tab_sql");
    EXPECT_EQ(script(), "ALTER TABLE KID ADD  CONSTRAINT RF_KID FOREIGN KEY  (Y)\n"
                        "REFERENCES \" LEAD\" (\" c\") ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_EQ(db.scalar("select '[' || trim(trailing from u.rdb$relation_name) || '].' || "
                        "trim(s.rdb$field_name) from rdb$relation_constraints c "
                        "join rdb$ref_constraints r "
                        "on r.rdb$constraint_name = c.rdb$constraint_name "
                        "join rdb$relation_constraints u "
                        "on u.rdb$constraint_name = r.rdb$const_name_uq "
                        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                        "where c.rdb$relation_name = 'KID'"),
              "[ LEAD].Y");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The referenced table typed as SQL reads it: quoted, the table of exactly that name; plain,
// the upper-case one. The pair grid then offers that table's columns.
TEST_F(TableDesignerWindow, AReferencedTableTypedQuotedIsThatTable) {
    db.runScript("create table \"Pair\" (\"lower id\" integer not null primary key);"
                 "create table pair (up_id integer not null primary key);"
                 "create table kid (x integer)");
    open(0, "KID", "");
    showPage("tab_foreign");
    window->findChild<QAction*>("p_obj_add")->trigger();
    auto* key = child<QComboBox>("cmb_key");
    auto* keyColumn = qobject_cast<QComboBox*>(child<QTableWidget>("cxGrid3")->cellWidget(0, 0));
    const struct {
        const char* typed;
        const char* stored;
        const char* column;
    } cases[] = {{"\"Pair\"", "Pair", "lower id"}, {"pair", "PAIR", "UP_ID"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        key->setEditText(c.typed);
        emit key->lineEdit()->editingFinished();
        EXPECT_EQ(key->currentText().toStdString(), c.stored);
        EXPECT_GE(keyColumn->findText(c.column), 0);
        const TableDesign& d = window->design();
        EXPECT_EQ(
            NameAt(d.dbc_foreign_m, d.FindObject(DesignKind::ForeignKey, "RF_KID"), "KEY_TABLE"),
            c.stored);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A new table made whole in the window, on either dialect: its key, a foreign key, a check and
// a trigger that end in a line comment, the name given last; after the run it is the table
// the user meant, and a later edit alters it.
TEST_F(TableDesignerWindow, ANewTableWithEveryKindOfObjectRunsOnBothDialects) {
    const struct {
        int dialect;
        const char* table;  // as typed
        const char* stored;
        const char* column;  // the second column, as typed
    } cases[] = {{1, "orders_t", "ORDERS_T", "amount"},
                 {3, "\"客户订单明细记录表格Y\"", "客户订单明细记录表格Y", "localtime"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        DesignerDatabase other(c.dialect == 1 ? "NewTableD1" : "NewTableD3", {}, c.dialect);
        other.run("create table parent1 (id integer not null primary key)");
        // The window goes before the database it works on, also when a check stops the case.
        struct Closer {
            std::unique_ptr<TF_table>& window;
            ~Closer() { window.reset(); }
        } closer{window};
        window = std::make_unique<TF_table>(nullptr, &other.rec(), 0, "", "", false);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        for (int i = 0; i < 3; ++i) window->findChild<QToolButton*>("nav_insert")->click();
        QAbstractItemModel* model = grid();
        const char* cells[3][2] = {{"id", "integer"}, {c.column, "smallint"}, {"pid", "integer"}};
        for (int row = 0; row < 3; ++row) {
            model->setData(model->index(row, ColumnGridModel::Name), cells[row][0]);
            model->setData(model->index(row, ColumnGridModel::Type), cells[row][1]);
        }
        doubleClickKey("ID");
        showPage("tab_foreign");
        window->findChild<QAction*>("p_obj_add")->trigger();
        pickEntry(child<QComboBox>("cmb_key"), "PARENT1");
        auto* pairs = child<QTableWidget>("cxGrid3");
        pickEntry(qobject_cast<QComboBox*>(pairs->cellWidget(0, 0)), "ID");
        pickEntry(qobject_cast<QComboBox*>(pairs->cellWidget(0, 1)), "PID");
        showPage("tab_chk");
        window->findChild<QAction*>("p_obj_add")->trigger();
        child<QPlainTextEdit>("mem_check")->setPlainText("id > 0 -- positive");
        showPage("tab_trigger");
        window->findChild<QAction*>("p_obj_add")->trigger();
        child<QPlainTextEdit>("edt_trigger_sql")
            ->setPlainText("AS\nBEGIN\n  NEW.id = 1;\nEND -- note");
        pickEntry(child<QComboBox>("cmb_event"), "before insert");
        dialogs.textAnswers.push_back(QString::fromUtf8(c.table));
        showPage("tab_sql");
        QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
        ASSERT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText().toStdString(), "执行成功!")
            << script().toStdString();
        const std::string name = c.stored;
        EXPECT_EQ(window->windowTitle().toStdString(), "表:" + name);
        const std::string table = "rdb$relation_name = '" + name + "'";
        EXPECT_EQ(other.scalar("select list(trim(rdb$constraint_type) || ' ' || "
                               "trim(rdb$constraint_name), ',') from (select * from "
                               "rdb$relation_constraints where rdb$constraint_type <> 'NOT NULL' "
                               "and " + table + " order by rdb$constraint_type)"),
                  "CHECK CK_,FOREIGN KEY RF_,PRIMARY KEY " +
                      NameWithinBytes("PK_" + name, kMaxNameBytes));
        EXPECT_EQ(other.scalar("select rdb$trigger_type || ':' || rdb$trigger_source from "
                               "rdb$triggers where rdb$trigger_name = 'TG_' and " + table),
                  "1:AS\nBEGIN\n  NEW.id = 1;\nEND -- note");

        showPage("tab_table");
        model->setData(model->index(2, ColumnGridModel::Name), "pid2");
        showPage("tab_sql");
        QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
        EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText().toStdString(), "执行成功!")
            << script().toStdString();
        EXPECT_EQ(other.scalar("select list(trim(rdb$field_name), ',') from (select * from "
                               "rdb$relation_fields where " + table +
                               " order by rdb$field_position)"),
                  std::string("ID,") + (c.dialect == 1 ? "AMOUNT" : "LOCALTIME") + ",PID2");
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

}  // namespace
