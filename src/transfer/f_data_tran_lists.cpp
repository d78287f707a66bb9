// The wizard's sources and lists: checking and connecting the source, loading the lists of the
// second step, the grids over them, their pop-up menu and the column mapping.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>

#include "foundation/connect.h"
#include "foundation/connect_ado.h"
#include "foundation/database_rec.h"
#include "platform/office/workbook.h"
#include "platform/rtl/text_trim.h"
#include "transfer/f_data_tran.h"
#include "transfer/f_data_tran_field.h"
#include "transfer/firebird_catalog.h"
#include "transfer/firebird_source.h"
#include "transfer/list_grid_model.h"
#include "transfer/odbc_source.h"
#include "transfer/wizard_command.h"
#include "transfer/workbook_sheet.h"
#include "workbench/code_editor.h"
#include "workbench/dialogs.h"
#include "workbench/list_delegate.h"
#include "workbench/qt_text.h"

using transfer::Choice;
using transfer::SourceKind;

namespace {

void errorBox(const QString& text) { ShowMessageDialog(DialogType::Error, text, {DialogButton::Yes}); }

// The "plain message box" of the workbook messages, through the one dialog service.
void plainBox(const QString& text) {
    ShowMessageDialog(DialogType::Information, text, {DialogButton::Ok});
}

QStringList qtNames(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list << toQString(name);
    return list;
}

}  // namespace

// A blank that begins a table's name is part of it.
std::string TF_data_tran::targetTableText() const {
    return std::string(rtl::cutPadding(fromQString(cmb_table->currentText())));
}

// ---- step 1: the checks -------------------------------------------------------------------

bool TF_data_tran::ValidateSource() {
    if (m_sourceKind == SourceKind::Excel) return validateSheet();
    if (!connectSource()) return false;
    m_queryMode = ck_from_query->isChecked();
    if (m_queryMode) {
        if (edt_query_sql->toPlainText().trimmed().isEmpty()) {
            errorBox(QStringLiteral("查询条件不能为空!"));
            return false;
        }
        if (cmb_table->currentIndex() < 0 || cmb_table->currentText().trimmed().isEmpty()) {
            errorBox(QStringLiteral("导入表名不能为空!"));
            return false;
        }
    }
    SaveTransferSettings();
    return true;
}

bool TF_data_tran::validateSheet() {
    m_queryMode = false;
    const QString file = edt_filename->text().trimmed();
    if (file.isEmpty()) return errorBox(QStringLiteral("文件名称不能为空!")), false;
    if (!QFileInfo::exists(file)) return errorBox(QStringLiteral("文件名称不存在!")), false;
    if (cmb_table->currentIndex() < 0 && cmb_table->currentText().trimmed().isEmpty())
        return errorBox(QStringLiteral("导入表名不能为空!")), false;
    if (listedTargetTable() < 0)
        return errorBox(QStringLiteral("导入表名无效!")), false;
    if (edt_return->value() > 0 &&
        ShowMessageDialog(DialogType::Warning,
                          QStringLiteral("返回记录将返写至%1,是否继续?").arg(edt_return->value()),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return false;
    SaveTransferSettings();
    return true;
}

// Every entry into step 2 connects anew; the password is used as typed and never kept.
bool TF_data_tran::connectSource() {
    m_source.reset();
    const std::string host = fromQString(edt_server_name->text().trimmed());
    const std::string database = fromQString(edt_database->text());
    const std::string user = fromQString(edt_user->text());
    const std::string password = fromQString(edt_pwd->text());
    std::string error;
    if (m_sourceKind == SourceKind::SqlServer) {
        connectSqlServer(mssql_cnt, host, database, user, password, error);
        if (!error.empty()) error = "连接错误:" + error;
    } else {
        firebird_cnt.disconnect();
        ConnectDbExpress(firebird_cnt, host, database, user, password, error);
    }
    if (!error.empty()) {
        errorBox(toQString(error));
        return false;
    }
    if (m_sourceKind == SourceKind::SqlServer)
        m_source = std::make_unique<transfer::OdbcSource>(mssql_cnt);
    else
        m_source = std::make_unique<transfer::FirebirdSource>(firebird_cnt);
    return true;
}

void TF_data_tran::connectSqlServer(odbc::Connection& connection, const std::string& host,
                                    const std::string& database, const std::string& user,
                                    const std::string& password, std::string& error) {
    ConnectAdo(connection, host, database, user, password, error);
}

// ---- step 2: the lists --------------------------------------------------------------------

bool TF_data_tran::LoadTableLists() {
    try {
        if (m_sourceKind == SourceKind::Excel && !OpenExcelSource()) return false;
        loadSourceSide();
        loadTargetSide();
        bindGrids();
        return true;
    } catch (const std::exception& e) {
        errorBox(toQString(e.what()));
        return false;
    }
}

void TF_data_tran::loadSourceSide() {
    if (m_sourceKind == SourceKind::Excel) return;  // the header was read with the workbook
    if (m_queryMode) {
        // The rows own their fields: they must live through the loop.
        const std::unique_ptr<transfer::SourceRows> rows =
            m_source->select(fromQString(edt_query_sql->toPlainText()));
        std::vector<std::string> names;
        for (const transfer::SourceField& field : rows->fields()) names.push_back(field.name);
        m_lists.columns = transfer::ListSourceColumns(names, {});
        return;
    }
    m_lists.tables = transfer::ListSourceTables(m_source->tableNames(), {});
}

void TF_data_tran::loadTargetSide() {
    if (tableMode()) {
        m_targetNames = transfer::UserTableNames(m_target.connection);
        for (transfer::TableEntry& entry : m_lists.tables)
            entry.to_name = transfer::FindName(m_targetNames, entry.from_name);
    } else {
        const std::string table = transfer::FindName(transfer::UserTableNames(m_target.connection),
                                                     targetTableText());
        m_targetNames = table.empty() ? std::vector<std::string>{}
                                      : transfer::TableColumnNames(m_target.connection, table);
        for (transfer::ColumnEntry& entry : m_lists.columns)
            entry.to_name = transfer::FindName(m_targetNames, entry.from_name);
    }
    m_toCombo->setItems(qtNames(m_targetNames));
}

// The workbook is read by the workbook layer; texts of refused rows are kept there and saved
// only into a copy the user chooses.
bool TF_data_tran::OpenExcelSource() {
    const std::string file = fromQString(edt_filename->text().trimmed());
    dropWorkbook();
    const QString failed = QStringLiteral("打开文件:") + toQString(file) + QStringLiteral(" 有误!");
    try {
        m_workbook = std::make_unique<office::Workbook>(office::Workbook::open(file));
    } catch (const office::WorkbookError& e) {
        // The reader's reason tells what is wrong with the file, or which limit it passes.
        plainBox(failed + QStringLiteral("\n") + toQString(e.what()));
        return false;
    } catch (const std::exception&) {
        plainBox(failed);
        return false;
    }
    try {
        m_sheet = std::make_unique<transfer::WorkbookSheet>(*m_workbook);
        m_lists.columns = transfer::ListSourceColumns(m_sheet->headerNames(edt_title->value()), {});
    } catch (const UserError& e) {
        // The reason names the title cell.
        plainBox(QStringLiteral("打开excel页出错!\n") + toQString(e.what()));
        return false;
    } catch (const std::exception&) {
        plainBox(QStringLiteral("打开excel页出错!"));
        return false;
    }
    return true;
}

void TF_data_tran::ResetFieldLists() {
    m_lists = {};
    listsChanged();
}

void TF_data_tran::listsChanged() {
    m_fromModel->reset();
    m_toModel->reset();
}

void TF_data_tran::bindGrids() {
    const auto yes = [](bool on) { return on ? Choice::Yes : Choice::No; };
    if (tableMode()) {
        auto table = [this](int r) -> transfer::TableEntry& {
            return m_lists.tables.at(static_cast<std::size_t>(r));
        };
        const std::function<int()> rows = [this] { return static_cast<int>(m_lists.tables.size()); };
        m_fromModel->setColumns(
            {{QStringLiteral("选择"), true, {}, [=](int r) { return table(r).sel; },
              [=](int r, const QVariant& v) { table(r).sel = v.toBool(); }},
             {QStringLiteral("名称"), false, [=](int r) { return toQString(table(r).from_name); }, {}, {}},
             {QStringLiteral("删除"), true, {}, [=](int r) { return table(r).is_delete; },
              [=](int r, const QVariant& v) { table(r).is_delete = v.toBool(); }}},
            rows);
        m_toModel->setColumns(
            {{QStringLiteral("名称"), false, [=](int r) { return toQString(table(r).to_name); }, {},
              [=](int r, const QVariant& v) { table(r).to_name = fromQString(v.toString()); }},
             {QStringLiteral("对照"), false, [](int) { return QStringLiteral("..."); }, {}, {}}},
            rows);
    } else {
        auto column = [this](int r) -> transfer::ColumnEntry& {
            return m_lists.columns.at(static_cast<std::size_t>(r));
        };
        const std::function<int()> rows = [this] { return static_cast<int>(m_lists.columns.size()); };
        m_fromModel->setColumns(
            {{QStringLiteral("选择"), true, {}, [=](int r) { return column(r).sel == Choice::Yes; },
              [=](int r, const QVariant& v) { column(r).sel = yes(v.toBool()); }},
             {QStringLiteral("名称"), false, [=](int r) { return toQString(column(r).from_name); }, {}, {}}},
            rows);
        m_toModel->setColumns(
            {{QStringLiteral("名称"), false, [=](int r) { return toQString(column(r).to_name); }, {},
              [=](int r, const QVariant& v) { column(r).to_name = fromQString(v.toString()); }}},
            rows);
    }
    tableview_from->setColumnWidth(0, 50);
    tableview_to->horizontalHeader()->setStretchLastSection(!tableMode());
    if (tableMode()) {
        tableview_to->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        tableview_to->setColumnWidth(1, 50);
    }
}

// ---- the grids' commands ------------------------------------------------------------------

void TF_data_tran::tableview_fromTopRecordIndexChanged(int top) {
    tableview_to->verticalScrollBar()->setValue(top);
}

void TF_data_tran::tableview_toTopRecordIndexChanged(int top) {
    tableview_from->verticalScrollBar()->setValue(top);
}

void TF_data_tran::SetSelection(transfer::SelectionCommand command) {
    std::vector<int> selected;
    for (const QModelIndex& index : tableview_from->selectionModel()->selectedRows())
        selected.push_back(index.row());
    std::sort(selected.begin(), selected.end());
    if (tableMode())
        transfer::SetSelection(m_lists.tables, command, selected);
    else
        transfer::SetSelection(m_lists.columns, command, selected);
    listsChanged();
}

void TF_data_tran::p_selectClick() {
    RunWizardCommand([&] { SetSelection(transfer::SelectionCommand::SelectAll); });
}

void TF_data_tran::p_cancelClick() {
    RunWizardCommand([&] { SetSelection(transfer::SelectionCommand::SelectNone); });
}

void TF_data_tran::p_invertClick() {
    RunWizardCommand([&] { SetSelection(transfer::SelectionCommand::Invert); });
}

void TF_data_tran::p_deleteClick() {
    if (!tableMode()) return;
    transfer::MarkChosenForDelete(m_lists.tables);
    listsChanged();
}

void TF_data_tran::tableview_toClick(const QModelIndex& index) {
    if (tableMode() && index.column() == 1) RunWizardCommand([&] { openFieldMap(index.row()); });
}

// A table's columns are listed from the source the first time its mapping opens; later visits
// keep what the user chose.
void TF_data_tran::openFieldMap(int row) {
    const transfer::TableEntry& entry = m_lists.tables.at(static_cast<std::size_t>(row));
    std::vector<int> rows = transfer::ColumnsOfTable(m_lists.columns, entry.from_name);
    if (rows.empty()) {
        transfer::AppendSourceFields(m_lists.columns, entry.from_name,
                                     m_source->columnNames(entry.from_name));
        rows = transfer::ColumnsOfTable(m_lists.columns, entry.from_name);
    }
    const std::string target =
        transfer::FindName(transfer::UserTableNames(m_target.connection), entry.to_name);
    const std::vector<std::string> targetColumns =
        target.empty() ? std::vector<std::string>{}
                       : transfer::TableColumnNames(m_target.connection, target);
    TF_data_tran_field dialog(this, m_lists.columns, rows, targetColumns);
    dialog.exec();
}
