// The script library's window: its components and the handlers of "导入" and "运行".
#include "workbench/f_script_library.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "workbench/command_guard.h"
#include "workbench/f_main.h"
#include "workbench/make_child.h"
#include "workbench/object_grid.h"

namespace {

constexpr const char* kFormName = "F_script_library";
const QStringList kScriptFilters{QStringLiteral("文本 (*.txt *.sql)"), QStringLiteral("全部 (*)")};

}  // namespace

TF_script_library::TF_script_library(QWidget* parent, ScriptLibrary& library,
                                     TargetRequest requireTarget)
    : QMainWindow(parent, Qt::Window), m_library(library),
      m_requireTarget(std::move(requireTarget)) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("脚本库"));
    resize(760, 480);
    buildActions();
    buildToolbar();
    buildGrid();
    buildPopupMenu();
    buildStatusBar();
    buildFileDialog();
}

TF_script_library::~TF_script_library() = default;

void TF_script_library::buildActions() {
    p_imput = makeChild<QAction>(this, "p_imput");
    p_imput->setText(QStringLiteral("导入"));
    P_run = makeChild<QAction>(this, "P_run");
    P_run->setText(QStringLiteral("运行"));
    connect(p_imput, &QAction::triggered, this, &TF_script_library::p_imputClick);
    connect(P_run, &QAction::triggered, this, &TF_script_library::P_runClick);
}

void TF_script_library::buildToolbar() {
    ToolBar1 = makeChild<QToolBar>(this, "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(p_imput);
    ToolBar1->addAction(P_run);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
}

void TF_script_library::buildGrid() {
    cxGrid1 = makeChild<ObjectGrid>(this, "cxGrid1");
    cxGrid1->setDataSet(&m_library.rows());
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(cxGrid1);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            &TF_script_library::p_objectPopup);
    connect(cxGrid1, &ObjectGrid::recordPositionChanged, this,
            &TF_script_library::ShowRecordPosition);
    connect(cxGrid1->model(), &QAbstractItemModel::modelReset, this,
            &TF_script_library::stretchNameColumn);
}

// Names are full paths: the name column takes the width the check column leaves.
void TF_script_library::stretchNameColumn() {
    if (cxGrid1->model()->columnCount() > 0)
        cxGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void TF_script_library::buildPopupMenu() {
    p_object = makeChild<QMenu>(this, "p_object");
    p_batch = makeChild<QMenu>(p_object, "p_batch");
    p_batch->setTitle(QStringLiteral("批量"));
    p_batch->addAction(p_imput);
    p_batch->addAction(P_run);
    p_object->addMenu(p_batch);
}

void TF_script_library::buildStatusBar() {
    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1Panel0 = makeChild<QLabel>(StatusBar1, "StatusBar1Panel0");
    StatusBar1Panel0->setMinimumWidth(200);
    StatusBar1->addWidget(StatusBar1Panel0);
}

void TF_script_library::buildFileDialog() {
    dlg_open = makeChild<QFileDialog>(this, "dlg_open");
    dlg_open->setNameFilters(kScriptFilters);
    dlg_open->setFileMode(QFileDialog::ExistingFiles);
    dlg_open->setAcceptMode(QFileDialog::AcceptOpen);
    dlg_open->setOption(QFileDialog::DontUseNativeDialog);
}

std::vector<std::string> TF_script_library::selectedNames() const {
    return cxGrid1->selectedTexts("obj_name");
}

void TF_script_library::p_imputClick() { ImportLibraryFiles(m_library, *dlg_open); }

void TF_script_library::P_runClick() {
    Tdatabase_rec* target = m_requireTarget ? m_requireTarget() : nullptr;
    if (target) RunLibraryScripts(m_library, selectedNames(), target);
}

void TF_script_library::p_objectPopup(const QPoint& at) {
    p_object->popup(cxGrid1->viewport()->mapToGlobal(at));
}

void TF_script_library::ShowRecordPosition() {
    StatusBar1Panel0->setText(RecordPositionText(cxGrid1->dataSet()));
}

void ImportLibraryFiles(ScriptLibrary& library, QFileDialog& dlg_open) {
    if (dlg_open.exec() != QDialog::Accepted) return;
    std::vector<std::string> paths;
    for (const QString& file : dlg_open.selectedFiles()) paths.push_back(fromQString(file));
    RunGuarded([&] { library.ImportScripts(paths); });
}

void RunLibraryScripts(ScriptLibrary& library, const std::vector<std::string>& names,
                       Tdatabase_rec* target) {
    if (!target || names.empty()) return;
    if (ShowMessageDialog(DialogType::Warning, QStringLiteral("是否运行所选语句?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return;
    RunGuarded([&] { library.RunScripts(names, *target); });
}

// The window is not the tree's library node, so its runs take the database chosen in the box
// whatever node of the tree is current.
TF_script_library* OpenScriptLibrary(TF_main& main) {
    ScriptLibrary* library = main.scriptLibrary();
    if (!library) return nullptr;
    auto* window = main.findChild<TF_script_library*>(kFormName);
    if (!window)
        window = new TF_script_library(&main, *library, [&main]() -> Tdatabase_rec* {
            return main.RequireLibraryTarget();
        });
    bool read = false;
    RunGuarded([&] {
        window->library().Open();
        read = true;
    });
    if (!read) return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
