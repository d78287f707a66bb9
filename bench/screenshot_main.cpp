// Screenshots of the main window: starts the workbench offscreen on a temporary program folder
// whose master database registers a fixture database, drives the windows as a user would and
// saves what they show.   screenshot_main OUT_DIR [editor]
// With "editor" it saves the highlighted editor tabs instead of the main window pages.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>

#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/interpreter_lifetime.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "workbench/editor_tab.h"
#include "workbench/f_main.h"
#include "workbench/main_program.h"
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
    const bool editor = argc > 2 && std::string(argv[2]) == "editor";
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
    StartInterpreter();
    bool ok = false;
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        auto& main = static_cast<TF_main&>(*window);
        ok = editor ? shootHighlightedEditor(main, out) : shootMainWindow(main, out);
    }
    FreeDatabaseRecs();
    FreeDataModule();
    EndInterpreter();
    FreeGlobals();
    return ok ? 0 : 1;
}
