// Screenshots of the data-transfer wizard, offscreen: its three steps, the field-mapping dialog
// and a transfer in progress, Firebird to Firebird between two temporary databases; then a
// sheet with a refused row, and the question closing the wizard asks about its unsaved marks.
//   transfer_bench_screenshots OUT_DIR
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <xlsxwriter.h>

#include "foundation/database_rec.h"
#include "platform/fb/connection.h"
#include "support/temp_database.h"
#include "transfer/f_data_tran.h"
#include "transfer/f_data_tran_field.h"
#include "transfer/firebird_catalog.h"
#include "workbench/dialogs.h"

namespace {

const char kDdl[] =
    "create table customer (id integer not null primary key, name varchar(40), city varchar(20));"
    "create table orders (id integer not null primary key, customer_id integer references "
    "customer(id), amount numeric(12,2), ordered date);"
    "create table product (id integer not null primary key, title varchar(40), price "
    "numeric(12,2))";

const char kFill[] =
    "execute block as declare i integer = 1; begin while (i <= 3000) do begin "
    "insert into customer values (:i, '客户 ' || :i, '上海'); "
    "insert into orders values (:i, :i, :i * 1.5, dateadd(mod(:i, 365) day to date '2024-01-01'));"
    " i = i + 1; end end";

// Answers every question with its first button, so a run starts without a person.
class YesDialogs : public DialogService {
public:
    DialogButton showMessage(const DialogRequest& request) override { return request.buttons.front(); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget& window, const QString& file) {
    settle();
    const bool saved = window.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return saved;
}

bool shootWizard(const QString& out, testing_support::TempDatabase& source, Tdatabase_rec& target) {
    TF_data_tran wizard(nullptr, target);
    wizard.show();
    wizard.findChild<QComboBox*>("cmb_data_src")->setCurrentIndex(1);
    wizard.findChild<QLineEdit*>("edt_database")->setText(QString::fromStdString(source.database()));
    wizard.findChild<QLineEdit*>("edt_user")->setText("SYSDBA");
    wizard.findChild<QLineEdit*>("edt_pwd")->setText(QString::fromStdString(source.password()));
    bool ok = save(wizard, out + "/f_data_tran_source.png");

    wizard.GoToStep(2);
    for (transfer::TableEntry& table : wizard.lists().tables) table.sel = true;
    wizard.lists().tables[0].is_delete = true;
    wizard.listsChanged();
    ok = save(wizard, out + "/f_data_tran_tables.png") && ok;

    std::vector<int> rows;
    transfer::AppendSourceFields(wizard.lists().columns, "ORDERS",
                                 transfer::TableColumnNames(source.connection(), "ORDERS"));
    for (int i = 0; i < static_cast<int>(wizard.lists().columns.size()); ++i) rows.push_back(i);
    {
        TF_data_tran_field mapping(&wizard, wizard.lists().columns, rows,
                                   transfer::TableColumnNames(target.connection, "ORDERS"));
        mapping.show();
        ok = save(mapping, out + "/f_data_tran_field.png") && ok;
    }

    // The run keeps the message loop going between rows: a timer takes the picture mid-way.
    QTimer::singleShot(1500, &wizard, [&] { ok = save(wizard, out + "/f_data_tran_running.png") && ok; });
    wizard.GoToStep(3);
    ok = save(wizard, out + "/f_data_tran_finished.png") && ok;
    return ok;
}

// Two customers, the second with an id that is no number, so its row gets a mark.
std::string writeCustomerSheet(const QString& out) {
    const std::string path = (out + "/f_data_tran_customers.xlsx").toStdString();
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    const char* cells[][2] = {{"id", "name"}, {"9001", "客户甲"}, {"9x", "客户乙"}};
    for (lxw_row_t r = 0; r < 3; ++r)
        for (lxw_col_t c = 0; c < 2; ++c) worksheet_write_string(ws, r, c, cells[r][c], nullptr);
    workbook_close(book);
    return path;
}

// The real message box, taken when it shows and closed as Escape closes it ("取消").
bool shootMarksQuestion(const QString& out, Tdatabase_rec& target, DialogService& answers) {
    TF_data_tran wizard(nullptr, target);
    wizard.show();
    wizard.findChild<QComboBox*>("cmb_data_src")->setCurrentIndex(2);
    wizard.findChild<QLineEdit*>("edt_filename")->setText(QString::fromStdString(writeCustomerSheet(out)));
    wizard.findChild<QComboBox*>("cmb_table")->setCurrentText("CUSTOMER");
    wizard.findChild<QSpinBox*>("edt_return")->setValue(3);
    wizard.GoToStep(2);
    wizard.GoToStep(3);
    bool ok = save(wizard, out + "/f_data_tran_sheet.png");
    SetDialogService(nullptr);
    QTimer::singleShot(200, &wizard, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ok = box && save(*box, out + "/f_data_tran_marks_question.png") && ok;
        if (box) box->reject();
    });
    wizard.close();
    SetDialogService(&answers);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: transfer_bench_screenshots OUT_DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    YesDialogs dialogs;
    SetDialogService(&dialogs);
    try {
        testing_support::TempDatabase source(kDdl), target(kDdl);
        source.connection().executeDirect(kFill);
        Tdatabase_rec& rec = GetDatabaseRec("销售库", 0);
        rec.connection.setParam("Database", target.database());
        rec.connection.setParam("User_Name", target.user());
        rec.connection.setParam("Password", target.password());
        rec.connection.connect();
        bool ok = shootWizard(out, source, rec);
        ok = shootMarksQuestion(out, rec, dialogs) && ok;
        FreeDatabaseRecs();
        SetDialogService(nullptr);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transfer_bench_screenshots: %s\n", e.what());
        return 1;
    }
}
