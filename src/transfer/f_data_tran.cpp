// The data-transfer wizard: its window, steps, settings and run control.
#include "transfer/f_data_tran.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "foundation/database_rec.h"
#include "foundation/globals.h"
#include "platform/office/workbook.h"
#include "platform/rtl/text_trim.h"
#include "transfer/firebird_catalog.h"
#include "transfer/list_grid_model.h"
#include "transfer/wizard_command.h"
#include "transfer/workbook_sheet.h"
#include "workbench/code_editor.h"
#include "workbench/dialogs.h"
#include "workbench/list_delegate.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/sql_highlighter.h"

using transfer::SourceKind;

namespace {

enum Page { kSourcePage = 0, kListsPage = 1, kProgressPage = 2 };
enum InnerPage { kConnectionPage = 0, kQueryPage = 1, kDeletePage = 2 };
constexpr int kNameColumn = 1;  // "名称" of the left grid, in every mode

CodeEditor* makeSqlEditor(QWidget* parent, const char* name) {
    auto* editor = makeChild<CodeEditor>(parent, name);
    new TSynSQLSyn(editor->document());
    editor->setTabStopDistance(editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    return editor;
}

}  // namespace

TF_data_tran::TF_data_tran(QWidget* owner, Tdatabase_rec& target) : QDialog(owner), m_target(target) {
    setObjectName("F_data_tran");
    setWindowTitle(QStringLiteral("数据转移"));
    buildPages();
    buildButtons();
    buildMenu();
    resize(880, 675);
}

TF_data_tran::~TF_data_tran() {
    // The engine and the sources read through the connections: they go first.
    m_engine.reset();
    m_source.reset();
    m_sheet.reset();
}

void TF_data_tran::buildPages() {
    PageControl1 = makeChild<QTabWidget>(this, "PageControl1");
    PageControl1->addTab(buildSourcePage(), QStringLiteral("数据源"));
    PageControl1->addTab(buildListsPage(), QStringLiteral("数据表"));
    PageControl1->addTab(buildProgressPage(), QStringLiteral("进度表"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
}

QWidget* TF_data_tran::buildSourcePage() {
    auto* page = new QWidget;
    PageControl2 = makeChild<QTabWidget>(page, "PageControl2");
    PageControl2->setTabPosition(QTabWidget::South);
    PageControl2->addTab(buildConnectionPage(), QStringLiteral("连接设置"));
    edt_query_sql = makeSqlEditor(page, "edt_query_sql");
    edt_cliear_sql = makeSqlEditor(page, "edt_cliear_sql");
    PageControl2->addTab(edt_query_sql, QStringLiteral("查询条件"));
    PageControl2->addTab(edt_cliear_sql, QStringLiteral("删除条件"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PageControl2);
    return page;
}

QWidget* TF_data_tran::buildConnectionPage() {
    auto* page = new QWidget;
    cmb_data_src = makeChild<QComboBox>(page, "cmb_data_src");
    cmb_data_src->addItems({QStringLiteral("MS SQL SERVER "), QStringLiteral("FIRE BIRD"),
                            QStringLiteral("EXCEL")});
    edt_server_name = makeChild<QLineEdit>(page, "edt_server_name");
    edt_database = makeChild<QLineEdit>(page, "edt_database");
    edt_user = makeChild<QLineEdit>(page, "edt_user");
    edt_pwd = makeChild<QLineEdit>(page, "edt_pwd");
    edt_pwd->setEchoMode(QLineEdit::Password);
    ck_show_pwd = makeChild<QCheckBox>(page, "ck_show_pwd");
    ck_show_pwd->setText(QStringLiteral("显示密码"));
    edt_filename = makeChild<QLineEdit>(page, "edt_filename");
    btn_filename = makeChild<QPushButton>(page, "btn_filename");
    btn_filename->setText(QStringLiteral("..."));
    edt_title = makeChild<QSpinBox>(page, "edt_title");
    edt_title->setRange(1, 66666);
    edt_return = makeChild<QSpinBox>(page, "edt_return");
    edt_return->setRange(0, 256);
    cmb_table = makeChild<QComboBox>(page, "cmb_table");
    cmb_table->setEditable(true);
    cmb_table->installEventFilter(this);
    ck_from_query = makeChild<QCheckBox>(page, "ck_from_query");
    ck_from_query->setText(QStringLiteral("以查询条件为数据来源"));

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("数据类型："), cmb_data_src);
    form->addRow(QStringLiteral("数据库地址："), edt_server_name);
    form->addRow(QStringLiteral("数据库名称："), edt_database);
    form->addRow(QStringLiteral("登陆名称："), edt_user);
    auto* password = new QHBoxLayout;
    password->addWidget(edt_pwd);
    password->addWidget(ck_show_pwd);
    form->addRow(QStringLiteral("登陆密码："), password);
    auto* file = new QHBoxLayout;
    file->addWidget(edt_filename);
    file->addWidget(btn_filename);
    form->addRow(QStringLiteral("文件名称："), file);
    auto* rows = new QHBoxLayout;
    rows->addWidget(edt_title);
    rows->addWidget(new QLabel(QStringLiteral("行")));
    rows->addSpacing(24);
    rows->addWidget(new QLabel(QStringLiteral("返回在第：")));
    rows->addWidget(edt_return);
    rows->addWidget(new QLabel(QStringLiteral("行")));
    rows->addStretch();
    form->addRow(QStringLiteral("标题在第："), rows);
    form->addRow(QStringLiteral("导入表名："), cmb_table);
    form->addRow(QString(), ck_from_query);

    connect(cmb_data_src, &QComboBox::currentIndexChanged, this, &TF_data_tran::cmb_data_srcChange);
    connect(ck_show_pwd, &QCheckBox::clicked, this, &TF_data_tran::ck_show_pwdClick);
    connect(btn_filename, &QPushButton::clicked, this, &TF_data_tran::btn_filenameClick);
    connect(ck_from_query, &QCheckBox::clicked, this, &TF_data_tran::ck_from_queryClick);
    return page;
}

QWidget* TF_data_tran::buildListsPage() {
    auto* page = new QWidget;
    tableview_from = makeChild<QTableView>(page, "tableview_from");
    tableview_to = makeChild<QTableView>(page, "tableview_to");
    ck_delete_onley = makeChild<QCheckBox>(page, "ck_delete_onley");
    ck_delete_onley->setText(QStringLiteral("只删除不接转"));
    m_fromModel = new ListGridModel(this);
    m_toModel = new ListGridModel(this);
    m_fromModel->setSearchColumn(kNameColumn);
    m_toCombo = new ListDelegate({}, true, this);
    tableview_from->setModel(m_fromModel);
    tableview_to->setModel(m_toModel);
    tableview_to->setItemDelegateForColumn(0, m_toCombo);
    tableview_from->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableview_from->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (QTableView* view : {tableview_from, tableview_to}) {
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
    }
    auto* grids = new QHBoxLayout;
    grids->addWidget(tableview_from);
    grids->addWidget(tableview_to);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grids);
    layout->addWidget(ck_delete_onley);
    connect(tableview_from->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TF_data_tran::tableview_fromTopRecordIndexChanged);
    connect(tableview_to->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TF_data_tran::tableview_toTopRecordIndexChanged);
    connect(tableview_to, &QTableView::clicked, this, &TF_data_tran::tableview_toClick);
    return page;
}

QWidget* TF_data_tran::buildProgressPage() {
    auto* page = new QWidget;
    mem_msg = makeChild<QPlainTextEdit>(page, "mem_msg");
    mem_msg->setReadOnly(true);
    mem_msg->setLineWrapMode(QPlainTextEdit::NoWrap);
    ProgressBar1 = makeChild<QProgressBar>(page, "ProgressBar1");
    pnl_record = makeChild<QLabel>(page, "pnl_record");
    btn_save_copy = makeChild<QPushButton>(page, "btn_save_copy");
    btn_save_copy->setText(QStringLiteral("保存错误标记副本..."));
    btn_save_copy->setVisible(false);
    dlg_save = makeChild<QFileDialog>(this, "dlg_save");
    dlg_save->setAcceptMode(QFileDialog::AcceptSave);
    dlg_save->setFileMode(QFileDialog::AnyFile);
    dlg_save->setNameFilter(QStringLiteral("EXCEL文件 (*.xlsx)"));
    dlg_save->setOption(QFileDialog::DontConfirmOverwrite);
    dlg_save->setOption(QFileDialog::DontUseNativeDialog);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(pnl_record);
    bottom->addWidget(btn_save_copy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mem_msg);
    layout->addLayout(bottom);
    connect(btn_save_copy, &QPushButton::clicked, this, &TF_data_tran::btn_save_copyClick);
    return page;
}

void TF_data_tran::buildButtons() {
    btn_pre = makeChild<QPushButton>(this, "btn_pre");
    btn_pre->setText(QStringLiteral("上一步"));
    btn_next = makeChild<QPushButton>(this, "btn_next");
    btn_next->setText(QStringLiteral("下一步"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_pre);
    buttons->addWidget(btn_next);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(btn_pre, &QPushButton::clicked, this, &TF_data_tran::btn_preClick);
    connect(btn_next, &QPushButton::clicked, this, &TF_data_tran::btn_nextClick);
}

void TF_data_tran::buildMenu() {
    pm_from = makeChild<QMenu>(this, "pm_from");
    connect(pm_from->addAction(QStringLiteral("全选")), &QAction::triggered, this,
            &TF_data_tran::p_selectClick);
    connect(pm_from->addAction(QStringLiteral("取消")), &QAction::triggered, this,
            &TF_data_tran::p_cancelClick);
    connect(pm_from->addAction(QStringLiteral("返选")), &QAction::triggered, this,
            &TF_data_tran::p_invertClick);
    connect(pm_from->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            &TF_data_tran::p_deleteClick);
    const QList<QAction*> actions = pm_from->actions();
    const char* names[] = {"p_select", "p_cancel", "p_invert", "p_delete"};
    for (int i = 0; i < actions.size(); ++i) actions[i]->setObjectName(names[i]);
    tableview_from->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableview_from, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm_from->popup(tableview_from->viewport()->mapToGlobal(at)); });
}

void TF_data_tran::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && m_sourceKind == SourceKind::None) FormShow();
}

void TF_data_tran::FormShow() {
    GoToStep(1);
    SetSourceKind(0);
    FillTargetTables();
    LoadTransferSettings();
}

bool TF_data_tran::tableMode() const { return m_sourceKind != SourceKind::Excel && !m_queryMode; }

// ---- source kind --------------------------------------------------------------------------

void TF_data_tran::cmb_data_srcChange(int index) {
    SetSourceKind(index >= 0 && index < transfer::kSourceKindCount ? index : 3);
}

void TF_data_tran::SetSourceKind(int kind) {
    m_sourceKind = static_cast<SourceKind>(kind);
    QWidget* connection[] = {edt_server_name, edt_database, edt_user, edt_pwd, ck_show_pwd};
    for (QWidget* w : connection) w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{edt_filename, btn_filename, edt_title,
                                                      edt_return, cmb_table, ck_from_query})
        w->setEnabled(false);
    btn_next->setEnabled(true);
    const bool query = ck_from_query->isChecked();
    switch (m_sourceKind) {
        case SourceKind::SqlServer:
        case SourceKind::Firebird:
            for (QWidget* w : connection) w->setEnabled(true);
            ck_from_query->setEnabled(true);
            ck_delete_onley->setVisible(!query);
            PageControl2->setTabVisible(kQueryPage, true);
            PageControl2->setTabVisible(kDeletePage, !query);
            cmb_table->setEnabled(query);
            break;
        case SourceKind::Excel:
            for (QWidget* w : std::initializer_list<QWidget*>{edt_filename, btn_filename, edt_title,
                                                              edt_return, cmb_table})
                w->setEnabled(true);
            ck_delete_onley->setVisible(false);
            ck_delete_onley->setChecked(false);
            PageControl2->setTabVisible(kQueryPage, false);
            PageControl2->setTabVisible(kDeletePage, false);
            ck_from_query->setChecked(false);
            break;
        case SourceKind::None:
            ck_from_query->setChecked(false);
            btn_next->setEnabled(false);
            break;
    }
}

void TF_data_tran::ck_from_queryClick() {
    const bool query = ck_from_query->isChecked();
    cmb_table->setEnabled(query);
    ck_delete_onley->setVisible(!query);
    PageControl2->setTabVisible(kDeletePage, !query);
}

void TF_data_tran::ck_show_pwdClick() {
    edt_pwd->setEchoMode(ck_show_pwd->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TF_data_tran::btn_filenameClick() {
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), edt_filename->text(),
        QStringLiteral("EXCEL文件 (*.xls *.xlsx);;全部文件 (*)"));
    if (!path.isEmpty()) edt_filename->setText(path);
}

// A typed table that is none of the items keeps the focus; one that is takes its spelling.
int TF_data_tran::listedTargetTable() const {
    const QString text = cmb_table->currentText();
    const std::string name(rtl::cutPadding(fromQString(text)));
    const int exact = cmb_table->findText(toQString(name));
    return exact >= 0 ? exact : cmb_table->findText(text.trimmed(), Qt::MatchFixedString);
}

bool TF_data_tran::cmb_tableExit() {
    if (cmb_table->currentText().trimmed().isEmpty()) return true;
    const int index = listedTargetTable();
    if (index < 0) return false;
    cmb_table->setCurrentIndex(index);
    return true;
}

bool TF_data_tran::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmb_table && event->type() == QEvent::FocusOut && !cmb_tableExit())
        cmb_table->setFocus();
    return QDialog::eventFilter(watched, event);
}

void TF_data_tran::FillTargetTables() {
    cmb_table->clear();
    if (!m_target.connection.connected()) return;
    RunWizardCommand([&] {
        for (const std::string& name : transfer::UserTableNames(m_target.connection))
            cmb_table->addItem(toQString(name));
    });
    cmb_table->setCurrentIndex(-1);
}

// ---- settings -----------------------------------------------------------------------------

void TF_data_tran::LoadTransferSettings() {
    if (!HasSysIni()) return;
    const transfer::TransferSettings settings = transfer::LoadTransferSettings(SysIni());
    edt_server_name->setText(toQString(settings.host));
    edt_database->setText(toQString(settings.database));
    edt_user->setText(toQString(settings.user));
    if (settings.kind >= 0 && settings.kind < cmb_data_src->count()) {
        cmb_data_src->setCurrentIndex(settings.kind);
        SetSourceKind(settings.kind);
    }
}

void TF_data_tran::SaveTransferSettings() {
    if (!HasSysIni()) return;
    transfer::SaveTransferSettings(
        SysIni(), {fromQString(edt_server_name->text()), fromQString(edt_database->text()),
                   fromQString(edt_user->text()), cmb_data_src->currentIndex()});
}

// ---- steps --------------------------------------------------------------------------------

void TF_data_tran::btn_nextClick() {
    RunWizardCommand([&] { GoToStep(m_step + 1); });
}

void TF_data_tran::btn_preClick() {
    RunWizardCommand([&] { GoToStep(m_step - 1); });
}

void TF_data_tran::GoToStep(int n) {
    if (n <= 1) {
        if (!confirmDropMarks()) return;
        dropWorkbook();  // step 2 opens the file anew
        btn_pre->hide();
        btn_next->show();
        btn_next->setText(QStringLiteral("下一步"));
        ResetFieldLists();
        m_step = 1;
        PageControl1->setCurrentIndex(kSourcePage);
    } else if (n == 2 && PageControl1->currentIndex() != kProgressPage) {
        if (!ValidateSource() || !LoadTableLists()) return;
        btn_pre->show();
        btn_next->show();
        m_step = 2;
        PageControl1->setCurrentIndex(kListsPage);
        btn_next->setEnabled(true);
        btn_next->setText(QStringLiteral("下一步"));
    } else if (n == 2) {
        if (!m_finished &&
            ShowMessageDialog(DialogType::Warning, QStringLiteral("是否中止数据转移操作?"),
                              {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
            return;
        if (!m_finished) {
            SetPaused(true);
            SetFinished(true);
        }
        btn_next->setEnabled(true);
        btn_next->setText(QStringLiteral("下一步"));
        btn_pre->show();
        btn_next->show();
        m_step = 2;
        PageControl1->setCurrentIndex(kListsPage);
    } else if (n == 3) {
        if (!confirmRun()) return;
        btn_pre->show();
        btn_next->setText(QStringLiteral("暂停"));
        m_step = 3;
        m_paused = false;
        m_finished = false;
        PageControl1->setCurrentIndex(kProgressPage);
        showOnlyActiveTab();
        QApplication::processEvents();
        RunTransfer(false);
        return;
    } else {
        SetPaused(!m_paused);
        return;
    }
    showOnlyActiveTab();
}

void TF_data_tran::showOnlyActiveTab() {
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == PageControl1->currentIndex());
}

// The table mode's plan decides what is emptied: one question names those tables. A plan that
// cannot be made (a target table the database lacks) stops here, before anything is deleted.
bool TF_data_tran::confirmRun() {
    const bool deleteOnly = tableMode() && ck_delete_onley->isChecked();
    std::vector<std::string> toEmpty;
    if (tableMode()) {
        try {
            toEmpty = transfer::PlanTableTransfer(m_target.connection, m_lists.tables).tablesToEmpty();
        } catch (const UserError& e) {
            ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
            return false;
        }
    }
    QString question = deleteOnly ? QStringLiteral("是否只删除不接转?") : QString();
    if (!toEmpty.empty()) {
        QString names;
        for (const std::string& name : toEmpty) names += "\n" + toQString(name);
        question += (question.isEmpty() ? QString() : QStringLiteral("\n")) +
                    QStringLiteral("将先删除以下表中的数据:") + names;
        if (!deleteOnly) question += QStringLiteral("\n是否继续?");
    }
    if (question.isEmpty()) return true;
    return ShowMessageDialog(DialogType::Warning, question, {DialogButton::Yes, DialogButton::No}) ==
           DialogButton::Yes;
}

// ---- run control --------------------------------------------------------------------------

void TF_data_tran::RunTransfer(bool resume) {
    tableview_from->setEnabled(false);
    tableview_to->setEnabled(false);
    try {
        if (resume) {
            m_finished = false;
        } else {
            ProgressBar1->show();
            mem_msg->clear();
            btn_save_copy->hide();
            startRun();
        }
        runSlices();
        showReports();
    } catch (const std::exception& e) {
        m_engine.reset();
        showReports();
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
    }
    if (!m_deleteFailure.isEmpty())
        ShowMessageDialog(DialogType::Error, std::exchange(m_deleteFailure, QString()),
                          {DialogButton::Yes});
    tableview_from->setEnabled(true);
    tableview_to->setEnabled(true);
    if (!m_paused) {
        ProgressBar1->hide();
        SetFinished(true);
    }
    btn_save_copy->setVisible(m_workbook && !m_workbook->marks().empty());
}

// The rows run in slices between turns of the message loop: a click is handled within a blink
// and only sets the flags read here, while the log and the progress show once per slice
// instead of once per row. A pause makes what was applied permanent.
void TF_data_tran::runSlices() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(50);
    while (!m_paused && m_engine) {
        const Clock::time_point end = Clock::now() + kSlice;
        bool more = true;
        while (more && Clock::now() < end) more = m_engine->step();
        showReports();
        if (!more) return;
        QApplication::processEvents();
    }
    if (m_engine) m_engine->commit();
}

void TF_data_tran::startRun() {
    m_engine = std::make_unique<transfer::TransferEngine>(
        m_target.connection, static_cast<transfer::TransferHost&>(*this));
    if (m_sourceKind == SourceKind::Excel) {
        m_engine->startSheet(*m_sheet, targetTableText(), m_lists.columns, edt_title->value(),
                             edt_return->value());
    } else if (m_queryMode) {
        m_engine->startQuery(*m_source, fromQString(edt_query_sql->toPlainText()),
                             targetTableText(), m_lists.columns);
    } else {
        const bool deleteOnly = ck_delete_onley->isChecked();
        m_engine->startTables(*m_source, transfer::PlanTableTransfer(m_target.connection, m_lists.tables),
                              m_lists.columns,
                              {fromQString(edt_query_sql->toPlainText()),
                               fromQString(edt_cliear_sql->toPlainText()), deleteOnly});
    }
}

void TF_data_tran::SetPaused(bool value) {
    m_paused = value;
    if (value) {
        btn_next->setText(QStringLiteral("开始"));
        return;
    }
    btn_next->setText(QStringLiteral("暂停"));
    RunTransfer(true);
}

void TF_data_tran::SetFinished(bool value) {
    m_finished = value;
    if (!value) return;
    btn_next->setText(QStringLiteral("完成"));
    btn_next->setEnabled(false);
    // An abandoned run is never resumed: a new run starts from the beginning.
    if (m_paused) m_engine.reset();
}

void TF_data_tran::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        if (ShowMessageDialog(DialogType::Warning, QStringLiteral("是否中止数据转移操作?"),
                              {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes) {
            event->ignore();
            return;
        }
        SetPaused(true);
        SetFinished(true);
    }
    if (!confirmDropMarks()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Escape closes through closeEvent, so a running transfer asks first.
void TF_data_tran::reject() {
    if (close()) QDialog::reject();
}

// ---- the marks of refused rows ------------------------------------------------------------

void TF_data_tran::SaveMarkedCopy(const std::string& path) {
    if (!m_workbook) return;
    m_workbook->saveCopy(path);
    m_savedMarks = m_workbook->marks();
}

void TF_data_tran::btn_save_copyClick() { saveMarkedCopyAs(); }

// False when the user cancels the choice or the copy cannot be written: the marks stay unsaved.
bool TF_data_tran::saveMarkedCopyAs() {
    if (dlg_save->exec() != QDialog::Accepted || dlg_save->selectedFiles().isEmpty()) return false;
    const QString path = dlg_save->selectedFiles().front();
    if (QFileInfo::exists(path) &&
        ShowMessageDialog(DialogType::Warning, QStringLiteral("文件已存在,是否覆盖?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return false;
    bool saved = false;
    RunWizardCommand([&] {
        SaveMarkedCopy(fromQString(path));
        saved = true;
    });
    return saved;
}

bool TF_data_tran::unsavedMarks() const {
    return m_workbook && m_workbook->marks() != m_savedMarks;
}

// The marks exist only in memory until a copy holds them, so the user decides before they go.
// True when the caller may go on.
bool TF_data_tran::confirmDropMarks() {
    if (!unsavedMarks()) return true;
    switch (ShowMessageDialog(DialogType::Warning,
                              QStringLiteral("出错标记尚未保存,是否保存带标记的副本?"),
                              {DialogButton::Save, DialogButton::Discard, DialogButton::Cancel})) {
        case DialogButton::Save: return saveMarkedCopyAs();
        case DialogButton::Discard: return true;
        default: return false;
    }
}

// The engine reads the sheet and the sheet reads the workbook: they go in that order.
void TF_data_tran::dropWorkbook() {
    m_engine.reset();
    m_sheet.reset();
    m_workbook.reset();
    m_savedMarks.clear();
}

// ---- the engine's reports -----------------------------------------------------------------

// The engine reports per row; the window shows the reports when a slice ends.
void TF_data_tran::log(const std::string& line) {
    if (!m_pendingLog.empty()) m_pendingLog += '\n';
    m_pendingLog += line;
}

void TF_data_tran::progress(std::int64_t position, std::int64_t maximum, const std::string& panel) {
    m_progress = {position, maximum, panel, true};
}

// Shown once the run has ended, when the rows deleted before it are committed.
void TF_data_tran::deleteFailed(const std::string& text) { m_deleteFailure = toQString(text); }

void TF_data_tran::showReports() {
    if (!m_pendingLog.empty()) mem_msg->appendPlainText(toQString(std::exchange(m_pendingLog, {})));
    if (!m_progress.changed) return;
    m_progress.changed = false;
    ProgressBar1->setMaximum(
        static_cast<int>(std::clamp<std::int64_t>(m_progress.maximum, 0, INT32_MAX)));
    ProgressBar1->setValue(
        static_cast<int>(std::clamp<std::int64_t>(m_progress.position, 0, INT32_MAX)));
    pnl_record->setText(toQString(m_progress.panel));
}
