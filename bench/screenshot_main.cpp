// Screenshots of the main window: starts the workbench offscreen on a temporary program folder
// whose master database registers a fixture database, drives the windows as a user would and
// saves what they show.   screenshot_main OUT_DIR [editor|library|objects|dialogs]
// With "editor" it saves the highlighted editor tabs and the program editor's caret past a
// line's end with its scroll hint instead of the main window pages; with "library" the script
// library window after a run of some of its scripts, its import dialog, the library in the
// object grid with its popup and a library script's tab; with "objects" the
// object grid's popup menu; with "dialogs" the search, replace, confirmation, about and
// donation dialogs, each on its own.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTextBlock>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/interpreter_lifetime.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "workbench/dialogs.h"
#include "workbench/confirm_replace_dialog.h"
#include "workbench/editor_tab.h"
#include "workbench/f_about.h"
#include "workbench/f_support.h"
#include "workbench/text_replace_dialog.h"
#include "workbench/f_debug.h"
#include "workbench/f_main.h"
#include "workbench/f_script_library.h"
#include "workbench/main_program.h"
#include "workbench/qt_translation.h"
#include "workbench/code_editor.h"
#include "workbench/object_actions.h"
#include "workbench/object_grid.h"
#include "workbench/object_tree.h"

namespace {

const char* const kMasterDdl[] = {
    "create table databases (server_ip varchar(255), database_nm varchar(255) not null, "
    "database_path varchar(255), user_no varchar(30), password varchar(255), auto_login char(1))",
    "create table p_object (obj_name varchar(1024) not null, data blob sub_type text, "
    "is_active char(1))",
};

const char* const kFixtureDdl[] = {
    "create table customers (id integer not null primary key, name varchar(40), city "
    "varchar(40))",
    "create table orders (id integer not null primary key, customer_id integer references "
    "customers(id), amount numeric(12,2) check (amount >= 0), placed date)",
    "create table products (id integer not null primary key, title varchar(60) unique)",
    "create view big_orders as select * from orders where amount > 100",
    "create generator gen_orders",
    "create exception e_no_stock '库存不足'",
    "create procedure add_one (x integer) returns (y integer) as begin y = x + 1; suspend; end",
    "create trigger orders_bi for orders before insert as begin if (new.id is null) then "
    "new.id = gen_id(gen_orders, 1); end",
    "create table p_object (obj_name varchar(1024) not null, data blob sub_type text, flag "
    "integer)",
    "insert into customers values (1, '张三', '北京')",
    "insert into customers values (2, '李四', '上海')",
    "insert into customers values (3, 'Wang Wu', '广州')",
};

void createDatabase(const std::string& file, const char* const* statements, std::size_t count) {
    fb::createDatabase(file, "SYSDBA", "");
    fb::Connection connection;
    connection.setParam("Database", file);
    connection.setParam("User_Name", "SYSDBA");
    connection.setParam("SQLDialect", "3");
    connection.connect();
    for (std::size_t i = 0; i < count; ++i) connection.executeDirect(statements[i]);
}

void registerDatabase(const std::string& master, const std::string& name,
                      const std::string& path) {
    fb::Connection connection;
    connection.setParam("Database", master);
    connection.setParam("User_Name", "SYSDBA");
    connection.connect();
    fb::Query insert(&connection,
                     "insert into databases values ('', :n, :p, 'SYSDBA', '', 'Y')");
    insert.params().byName("n").setValue(fb::Value::text(name));
    insert.params().byName("p").setValue(fb::Value::text(path));
    insert.execute();
}

QTreeWidgetItem* databaseNode(TF_main& window, const QString& name) {
    QTreeWidgetItem* root = window.objectTree().databaseRoot();
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget& window, const QString& file) {
    settle();
    const bool saved = window.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return saved;
}

// The main window with the fixture connected, its categories and its tables in the grid; then
// an editor tab after running a select, with the rows on its result page.
bool shootMainWindow(TF_main& window, const QString& out) {
    window.resize(1280, 800);
    window.show();
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(databaseNode(window, "fixture"));
    window.objectTree().tv_leftDblClick();
    QTreeWidgetItem* tables = databaseNode(window, "fixture")->child(0);
    tree->setCurrentItem(tables);
    window.objectTree().tv_leftClick();
    bool ok = save(window, out + "/main_window.png");

    window.findChild<QToolButton*>("btn_new")->click();
    window.activeEditorTab()->editor()->setPlainText(
        "select id, name, city\nfrom customers\norder by id;");
    window.findChild<QToolButton*>("btn_run")->click();
    ok = save(window, out + "/main_window_result.png") && ok;
    return ok;
}

const char* const kFirebirdScript =
    "/* 客户统计脚本：按城市统计客户数 */\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE customer_count (city VARCHAR(40))\n"
    "RETURNS (total INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "  -- 统计一个城市的客户\n"
    "  SELECT COUNT(*) FROM customers c WHERE c.city = :city INTO :total;\n"
    "  SUSPEND;\n"
    "END^\n"
    "SET TERM ; ^\n"
    "\n"
    "INSERT INTO customers (id, name, city) VALUES (4, '赵六', '深圳');\n"
    "UPDATE orders SET amount = amount * 1.05 WHERE amount > 100.50;\n"
    "SELECT * FROM customer_count('北京');\n";

const char* const kProgram =
    "-- 订单汇总程序\n"
    "declare @total numeric(12,2), @count int, @name nvarchar(40)\n"
    "select @count = count(*), @total = sum(amount) from orders\n"
    "set @count = 0\n"
    "while @count < 3\n"
    "begin\n"
    "  set @count = @count + 1\n"
    "  if @count = 2\n"
    "    print '第二轮'\n"
    "  else\n"
    "    print @count\n"
    "end\n"
    "select @name = name from customers where id = 1\n"
    "print '客户：' + @name  /* 显示结果 */\n";

// The program tab's editor with its caret past the end of line 4 and the top-line hint of a
// drag of its scroll bar; the hint is a window of its own, painted onto the editor's picture.
bool shootEditorOptions(TF_main& window, const QString& out) {
    auto* editor = qobject_cast<CodeEditor*>(window.activeEditorTab()->editor());
    if (!editor) return false;
    QString text = QString::fromUtf8(kProgram);
    for (int i = 0; i < 6; ++i) text += text;
    editor->setPlainText(text);
    editor->setFocus();
    QTextCursor caret(editor->document()->findBlockByNumber(3));
    caret.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(caret);
    for (int i = 0; i < 6; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(editor, &right);
    }
    QScrollBar* bar = editor->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(2);
    settle();
    QImage picture = editor->grab().toImage();
    if (QLabel* hint = editor->scrollHint()) {
        QPainter painter(&picture);
        painter.drawPixmap(editor->mapFromGlobal(hint->pos()), hint->grab());
    }
    bar->setSliderDown(false);
    std::printf("%s\n", qPrintable(out + "/editor_options.png"));
    return picture.save(out + "/editor_options.png");
}

void chooseSqlType(TF_main& window, int index) {
    auto* box = window.findChild<QComboBox*>("cmb_sql_type");
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Two editor tabs on the connected fixture: a Firebird script, then a program in msserver mode.
bool shootHighlightedEditor(TF_main& window, const QString& out) {
    window.resize(1280, 800);
    window.show();
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(databaseNode(window, "fixture"));
    window.objectTree().tv_leftDblClick();

    window.findChild<QToolButton*>("btn_new")->click();
    window.activeEditorTab()->editor()->setPlainText(QString::fromUtf8(kFirebirdScript));
    bool ok = save(window, out + "/editor_firebird.png");

    window.findChild<QToolButton*>("btn_new")->click();
    chooseSqlType(window, 1);
    window.activeEditorTab()->editor()->setPlainText(QString::fromUtf8(kProgram));
    ok = save(window, out + "/editor_program.png") && ok;
    return shootEditorOptions(window, out) && ok;
}

// Answers every message box with its first button, so a failing script does not wait.
class FirstButtonDialogs final : public DialogService {
public:
    DialogButton showMessage(const DialogRequest& request) override {
        std::fprintf(stderr, "%s\n", qPrintable(request.text));
        return request.buttons.front();
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

const char* const kDebuggedProgram =
    "-- 逐句调试示例\n"
    "declare @count int, @name nvarchar(40), @total numeric(12,2)\n"
    "set @count = 0\n"
    "set @total = 0\n"
    "while @count < 3\n"
    "begin\n"
    "  set @count = @count + 1\n"
    "  set @total = @total + @count * 1.5\n"
    "end\n"
    "select @name = name from customers where id = 1\n"
    "print @name\n";

// A program paused in a debugging session (the green line, a red breakpoint line, the variable
// grid filled); then a program's print output beside its two result pages.
bool shootDebugTab(TF_main& window, const QString& out) {
    // A message box would wait for a click no one gives; its text goes to the error stream.
    FirstButtonDialogs answers;
    SetDialogService(&answers);
    window.resize(1280, 800);
    window.show();
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(databaseNode(window, "fixture"));
    window.objectTree().tv_leftDblClick();

    window.findChild<QToolButton*>("btn_new")->click();
    chooseSqlType(window, 1);
    auto* tab = dynamic_cast<TF_debug*>(window.activeEditorTab());
    tab->editor()->setPlainText(QString::fromUtf8(kDebuggedProgram));
    tab->codeEditor()->ToggleEditorBreakpoint(10, true);
    window.findChild<QToolButton*>("btn_beg")->click();
    for (int i = 0; i < 6; ++i) window.findChild<QToolButton*>("btn_step")->click();
    bool ok = tab->debugging() && save(window, out + "/debug_paused.png");
    window.findChild<QToolButton*>("btn_end")->click();

    window.findChild<QToolButton*>("btn_new")->click();
    chooseSqlType(window, 1);
    tab = dynamic_cast<TF_debug*>(window.activeEditorTab());
    tab->editor()->setPlainText(QString::fromUtf8(
        "print '开始查询'\nselect id, name, city from customers\n"
        "select * from orders\nprint '查询完成'\n"));
    window.findChild<QToolButton*>("btn_run")->click();
    tab->ShowMessagePage();
    ok = tab->resultPageCount() == 2 && save(window, out + "/debug_output.png") && ok;
    SetDialogService(nullptr);
    return ok;
}

// The object grid's popup over the selected rows, opened at the last of them, and a submenu
// of it when one is given. Menus are windows of their own, so they are painted into the main
// window's picture where they opened.
bool saveGridPopup(TF_main& window, std::initializer_list<int> rows, QMenu* submenu,
                   const QString& file) {
    auto* grid = window.findChild<ObjectGrid*>("cxGrid1");
    for (int row : rows)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ObjectActions* actions = window.objectTree().objectActions();
    actions->p_objectPopup();
    QMenu* menu = actions->popupMenu();
    const QRect cell = grid->visualRect(grid->model()->index(*std::prev(rows.end()), 0));
    const QPoint at = grid->viewport()->mapTo(&window, cell.center());
    menu->popup(window.mapToGlobal(at));
    settle();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(at, menu->grab());
    if (submenu) {
        submenu->adjustSize();
        painter.drawPixmap(at + menu->actionGeometry(submenu->menuAction()).topRight(),
                           submenu->grab());
    }
    painter.end();
    menu->hide();
    std::printf("%s\n", qPrintable(file));
    return picture.save(file);
}

// The object grid's popup over two selected tables.
bool shootObjectPopup(TF_main& window, const QString& out) {
    window.resize(1280, 800);
    window.show();
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(databaseNode(window, "fixture"));
    window.objectTree().tv_leftDblClick();
    tree->setCurrentItem(databaseNode(window, "fixture")->child(0));
    window.objectTree().tv_leftClick();
    if (!window.objectTree().objectActions()) return false;
    return saveGridPopup(window, {0, 1}, nullptr, out + "/object_popup.png");
}

// The main window's object grid showing the library after a click on "脚本库", with the
// grid's popup in library mode and its "批量" open.
bool shootLibraryInObjectGrid(TF_main& window, const QString& out) {
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(window.objectTree().libraryRoot());
    window.objectTree().tv_leftClick();
    ObjectActions* actions = window.objectTree().objectActions();
    if (!actions || window.findChild<ObjectGrid*>("cxGrid1")->model()->rowCount() < 3)
        return false;
    return saveGridPopup(window, {0, 2}, actions->batchMenu(), out + "/library_object_grid.png");
}

// The file dialog of "导入", in the language of lang_nm as Qt's own texts are.
bool shootImportDialog(TF_script_library& library, const std::string& folder, const QString& out) {
    auto* dialog = library.findChild<QFileDialog*>("dlg_open");
    if (!dialog) return false;
    dialog->setDirectory(QString::fromStdString(folder));
    dialog->show();
    const bool ok = save(*dialog, out + "/library_import_dialog.png");
    dialog->hide();
    return ok;
}

// "修改" on a library row: the script's tab, captioned by its file's name.
bool shootLibraryTab(TF_main& window, const QString& out) {
    auto* grid = window.findChild<ObjectGrid*>("cxGrid1");
    grid->selectRow(0);
    ObjectActions* actions = window.objectTree().objectActions();
    actions->p_objectPopup();
    auto* modify = actions->popupMenu()->findChild<QAction*>("P_des_obj");
    if (!modify) return false;
    modify->trigger();
    return window.activeEditorTab() && save(window, out + "/library_tab.png");
}

const struct {
    const char* file;
    const char* text;
} kLibraryScripts[] = {
    {"客户统计.sql", "create procedure customer_total as\nselect count(*) from customers"},
    {"订单汇总.sql", "declare @n int\nselect @n = count(*) from orders\nprint @n"},
    {"错误示例.sql", "set @undeclared = 1"},
    {"新增客户.sql", "insert into customers (id, name, city) values (5, '钱七', '杭州')"},
};

// The library window over the connected fixture: four imported scripts, three of them run
// (one failing), two rows selected.
bool shootScriptLibrary(TF_main& window, const std::string& folder, const QString& out) {
    window.resize(1280, 800);
    window.show();
    QTreeWidget* tree = window.findChild<QTreeWidget*>("tv_left");
    tree->setCurrentItem(databaseNode(window, "fixture"));
    window.objectTree().tv_leftDblClick();
    tree->setCurrentItem(window.objectTree().libraryRoot());
    window.objectTree().tv_leftClick();

    std::vector<std::string> paths;
    for (const auto& script : kLibraryScripts) {
        paths.push_back(folder + "/" + script.file);
        std::ofstream(paths.back(), std::ios::binary) << script.text;
    }
    TF_script_library* library = OpenScriptLibrary(window);
    if (!library) return false;
    library->library().ImportScripts(paths);
    FirstButtonDialogs answers;
    SetDialogService(&answers);
    library->library().RunScripts({paths[0], paths[1], paths[2]}, *window.TargetDatabase());
    SetDialogService(nullptr);
    auto* grid = library->findChild<QTableView*>("cxGrid1");
    grid->selectionModel()->clearSelection();
    for (int row : {0, 2})
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bool ok = save(*library, out + "/script_library.png");
    ok = shootImportDialog(*library, folder, out) && ok;
    library->hide();
    ok = shootLibraryInObjectGrid(window, out) && ok;
    return shootLibraryTab(window, out) && ok;
}

void fillSearchDialog(TTextSearchDialog& dialog) {
    dialog.setSearchText(QStringLiteral("customers"));
    dialog.setSearchTextHistory(QStringLiteral("customers\r\n客户\r\norders"));
    dialog.setSearchText(QStringLiteral("customers"));
    dialog.setSearchCaseSensitive(true);
    dialog.setSearchFromCursor(true);
}

// The dialogs of search and replace and of the menu "关于", each on its own.
bool shootDialogs(const QString& out) {
    TTextSearchDialog find(nullptr);
    fillSearchDialog(find);
    find.show();
    bool ok = save(find, out + "/search_dialog.png");

    TTextReplaceDialog replace(nullptr);
    fillSearchDialog(replace);
    replace.setReplaceText(QStringLiteral("clients"));
    replace.show();
    ok = save(replace, out + "/replace_dialog.png") && ok;

    TConfirmReplaceDialog confirm(nullptr);
    confirm.PrepareShow(QRect(0, 0, 800, 600), 100, 100, 116, QStringLiteral("clients"));
    confirm.show();
    ok = save(confirm, out + "/confirm_replace_dialog.png") && ok;

    TF_about about(nullptr);
    about.show();
    ok = save(about, out + "/about_dialog.png") && ok;

    TF_support support(nullptr);
    support.show();
    ok = save(support, out + "/support_dialog.png") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_main OUT_DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "dialogs") return shootDialogs(out) ? 0 : 1;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    for (const char* sub : {"/bin", "/db", "/ini"}) QDir().mkpath(QString::fromStdString(root + sub));
    std::ofstream(root + "/ini/lang.ini") << "[ch]\ndatabase_cnt_err=主库打不开\n";
    const std::string master = root + "/db/fb_master.fdb";
    const std::string fixture = root + "/fixture.fdb";
    createDatabase(master, kMasterDdl, std::size(kMasterDdl));
    createDatabase(fixture, kFixtureDdl, std::size(kFixtureDdl));
    registerDatabase(master, "fixture", fixture);

    InitAppPathsFrom(root + "/bin/velmora");
    LoadLanguageTable();
    const std::unique_ptr<QTranslator> qtTexts = InstallQtTranslation(LanguageCode);
    StartInterpreter();
    bool ok = false;
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        auto& main = static_cast<TF_main&>(*window);
        if (mode == "editor")
            ok = shootHighlightedEditor(main, out);
        else if (mode == "debug")
            ok = shootDebugTab(main, out);
        else if (mode == "objects")
            ok = shootObjectPopup(main, out);
        else if (mode == "library")
            ok = shootScriptLibrary(main, root, out);
        else
            ok = shootMainWindow(main, out);
    }
    FreeDatabaseRecs();
    FreeDataModule();
    EndInterpreter();
    FreeGlobals();
    return ok ? 0 : 1;
}
