// The data page's grid and popup, and the export of any grid to a spreadsheet file.
#include "workbench/data_page.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "platform/office/workbook_export.h"
#include "workbench/column_chooser.h"
#include "workbench/command_guard.h"
#include "workbench/dataset_model.h"
#include "workbench/dialogs.h"
#include "workbench/grid_view.h"
#include "workbench/line_breaks.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"

namespace {

const QStringList kExportFilters{QStringLiteral("文本 (*.xls *.xlsx)"), QStringLiteral("全部 (*)")};
// cxnoenable: columns that are not stored columns of the table.
const QColor kNotEditableBackground(0xFF, 0xFF, 0xE1);
// The most a line editor holds (QLineEdit's maximum length).
constexpr int kLineEditorLimit = 32767;

}  // namespace

// The rows of the editable data: cells of the table's stored columns take edits while the rows
// are writable. An edit stays in the row's edit buffer until the row is left or saved, so the
// dataset sends no notice (which resets the model) while the view commits its editor.
class EditableDataModel final : public DataSetModel {
public:
    EditableDataModel(EditableData& data, QObject* parent) : DataSetModel(parent), m_data(data) {}

    int fieldOf(int column) const { return dataSet() ? fieldOfColumn(column) : -1; }

    // A text blob, and a text a line editor cannot hold whole, get a multi-line editor.
    bool multiLine(const QModelIndex& index) const {
        const int field = fieldOf(index.column());
        if (field < 0) return false;
        const fb::DataType type = m_data.rows().fieldDef(field).type;
        if (type == fb::DataType::Memo || type == fb::DataType::Blob) return true;
        const QString text = data(index, Qt::EditRole).toString();
        return text.size() > kLineEditorLimit || text.contains(QLatin1Char('\n')) ||
               text.contains(QLatin1Char('\r'));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = DataSetModel::flags(index);
        if (index.isValid() && !m_data.rows().readOnly() &&
            m_data.editableField(fieldOf(index.column())))
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    // The editor gets the value exactly, however shortly the grid shows it.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::EditRole) {
            if (!index.isValid() || index.row() >= rowCount()) return {};
            return toQString(
                m_data.rows().valueAt(index.row() + 1, fieldOf(index.column())).exactText());
        }
        if (index.isValid() && !m_data.editableField(fieldOf(index.column()))) {
            if (role == Qt::BackgroundRole) return QBrush(kNotEditableBackground);
            if (role == Qt::ForegroundRole) return QBrush(Qt::black);
        }
        return DataSetModel::data(index, role);
    }

    // A text equal to the cell's own is no edit: writing it would turn an empty text into null
    // and count the row as changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
        const QString text = value.toString();
        if (text == data(index, Qt::EditRole).toString()) return true;
        bool written = false;
        RunGuarded([&] {
            dataset::DataSet& rows = m_data.rows();
            const int field = fieldOf(index.column());
            if (rows.recNo() != index.row() + 1) rows.setRecNo(index.row() + 1);
            rows.edit();
            rows.setValue(field, CellValue(fromQString(text), rows.fieldDef(field)));
            written = true;
        });
        if (written) emit dataChanged(index, index);
        return written;
    }

private:
    EditableData& m_data;
};

// The cell editors of the data page: a line editor, or a multi-line one where the model asks
// for it. Each editor remembers the text it started with as it showed it, so an editor left
// unchanged writes nothing even where it shows a text differently (line breaks). A multi-line
// editor holds every break as LF: the breaks of the value come back where the user left them.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(const EditableDataModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (!m_model.multiLine(index))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QPlainTextEdit(parent);
        editor->setObjectName(QStringLiteral("cell_text"));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
            text->setPlainText(value);
            editor->setProperty(kValue, value);
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
        editor->setProperty(kStartText, editorText(editor));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QString text = editorText(editor);
        if (text == editor->property(kStartText).toString()) return;
        if (qobject_cast<QPlainTextEdit*>(editor))
            model->setData(index, RestoreLineBreaks(editor->property(kValue).toString(), text),
                           Qt::EditRole);
        else
            model->setData(index, text, Qt::EditRole);
    }

    // A multi-line editor opens a few lines tall, within the grid.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (!qobject_cast<QPlainTextEdit*>(editor)) return;
        QRect area = option.rect;
        area.setWidth(std::max(area.width(), 320));
        area.setHeight(std::max(area.height(), option.fontMetrics.height() * 6));
        const QRect inside = editor->parentWidget()->rect();
        if (area.bottom() > inside.bottom()) area.moveBottom(inside.bottom());
        if (area.right() > inside.right()) area.moveRight(inside.right());
        editor->setGeometry(area & inside);
    }

protected:
    // Tab leaves a multi-line editor for the next cell, as it leaves a line editor; a text editor
    // would otherwise take it to move the focus, and the grid would move without an editor.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QPlainTextEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                emit commitData(editor);
                emit closeEditor(editor, key == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
            // Shift+Return breaks the line as Return does, not with a line separator that
            // would reach the value as a character of its own.
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::InsertLineSeparator)) {
                editor->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static constexpr const char* kStartText = "cellStartText";
    static constexpr const char* kValue = "cellValue";

    // A multi-line editor's text as typed: its plain text would turn no-break spaces into
    // spaces.
    static QString editorText(QWidget* editor) {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) return TypedText(*text->document());
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
        return editor->metaObject()->userProperty().read(editor).toString();
    }

    const EditableDataModel& m_model;
};

// --- the popup ---

DataEditMenu::DataEditMenu(QTableView* grid, EditableData* data)
    : QMenu(grid), m_grid(grid), m_data(data) {
    setObjectName(QStringLiteral("p_data_edit"));
    buildItems();
    connect(this, &QMenu::aboutToShow, this, &DataEditMenu::p_data_editPopup);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup(m_grid->viewport()->mapToGlobal(at)); });
}

void DataEditMenu::buildItems() {
    auto item = [this](const char* name, const QString& text, void (DataEditMenu::*slot)()) {
        QAction* action = makeChild<QAction>(this, name);
        action->setText(text);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto separator = [this](const char* name) {
        QAction* action = addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    P_append = item("P_append", QStringLiteral("新增"), &DataEditMenu::P_appendClick);
    p_insert = item("p_insert", QStringLiteral("插入"), &DataEditMenu::p_insertClick);
    p_edit = item("p_edit", QStringLiteral("修改"), &DataEditMenu::p_editClick);
    p_delete = item("p_delete", QStringLiteral("删除"), &DataEditMenu::p_deleteClick);
    p_split1 = separator("p_split1");
    p_save = item("p_save", QStringLiteral("保存"), &DataEditMenu::p_saveClick);
    p_cancel = item("p_cancel", QStringLiteral("取消"), &DataEditMenu::p_cancelClick);
    p_split2 = separator("p_split2");
    p_output = item("p_output", QStringLiteral("导出"), &DataEditMenu::p_outputClick);
}

// One change is saved or cancelled before the next is started.
void DataEditMenu::p_data_editPopup() {
    const bool editable = m_data != nullptr;
    for (QAction* a : {P_append, p_insert, p_edit, p_delete, p_split1, p_save, p_cancel, p_split2})
        a->setVisible(editable);
    if (!editable) return;
    const bool open = m_data->rows().active();
    const bool pending = m_data->hasChanges();
    for (QAction* a : {P_append, p_insert, p_edit, p_delete}) a->setEnabled(open && !pending);
    for (QAction* a : {p_save, p_cancel}) a->setEnabled(pending);
}

// The grid's cursor follows the dataset's, so the editor opens on the row just made current.
void DataEditMenu::editCurrentCell() {
    const int row = m_data->rows().recNo() - 1;
    for (int column = 0; column < m_grid->model()->columnCount(); ++column) {
        const QModelIndex index = m_grid->model()->index(row, column);
        if (!(index.flags() & Qt::ItemIsEditable)) continue;
        m_grid->setCurrentIndex(index);
        m_grid->edit(index);
        return;
    }
}

void DataEditMenu::P_appendClick() {
    RunGuarded([&] {
        m_data->AppendRow();
        editCurrentCell();
    });
}

void DataEditMenu::p_insertClick() {
    RunGuarded([&] {
        m_data->InsertRow();
        editCurrentCell();
    });
}

void DataEditMenu::p_editClick() {
    RunGuarded([&] {
        m_data->EditRow();
        editCurrentCell();
    });
}

void DataEditMenu::p_deleteClick() {
    std::set<int> recNos;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        recNos.insert(index.row() + 1);
    if (recNos.empty() && m_data->rows().recNo() > 0) recNos.insert(m_data->rows().recNo());
    RunGuarded([&] { m_data->DeleteRows({recNos.begin(), recNos.end()}); });
}

void DataEditMenu::p_saveClick() {
    if (ShowMessageDialog(DialogType::Information, QStringLiteral("是否需要保存所做更改?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return;
    RunGuarded([&] { m_data->Save(); });
}

namespace {

bool askUndoChanges() {
    return ShowMessageDialog(DialogType::Information, QStringLiteral("是否需要撤销所做更改?"),
                             {DialogButton::Yes, DialogButton::No}) == DialogButton::Yes;
}

}  // namespace

void DataEditMenu::p_cancelClick() {
    if (!askUndoChanges()) return;
    m_data->CancelChanges();
}

void DataEditMenu::p_outputClick() { ExportGrid(m_grid); }

// --- the grid ---

// The data page's grid: Down on the last row goes on to a new row, as "新增" makes one, while
// the rows take edits.
class DataGrid final : public QTableView {
public:
    DataGrid(QWidget* parent, EditableData& data) : QTableView(parent), m_data(data) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!downFromLastRow(*event) || m_data.rows().readOnly()) {
            QTableView::keyPressEvent(event);
            return;
        }
        const int column = currentIndex().column();
        // What was typed into the last row goes into it before the new row is made, which
        // reads the rows anew and would drop an open editor.
        PostOpenEditor(*this);
        bool appended = false;
        RunGuarded([&] { appended = m_data.AppendPastLast(); });
        if (appended) setCurrentIndex(model()->index(model()->rowCount() - 1, column));
    }

private:
    bool downFromLastRow(const QKeyEvent& event) const {
        return event.key() == Qt::Key_Down &&
               (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
               currentIndex().isValid() && currentIndex().row() == model()->rowCount() - 1;
    }

    EditableData& m_data;
};

// --- the page ---

DataPage::DataPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tab_table"));
    buildGrid();
}

DataPage::~DataPage() = default;

void DataPage::buildGrid() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dgrid_table = new DataGrid(this, m_data);
    dgrid_table->setObjectName(QStringLiteral("dgrid_table"));
    layout->addWidget(dgrid_table);
    m_model = new EditableDataModel(m_data, dgrid_table);
    m_model->setDataSet(&m_data.rows());
    dgrid_table->setModel(m_model);
    dgrid_table->setItemDelegate(new CellDelegate(*m_model, dgrid_table));
    dgrid_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrid_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dgrid_table->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    dgrid_table->verticalHeader()->setDefaultSectionSize(dgrid_table->fontMetrics().height() + 6);
    dgrid_table->horizontalHeader()->setSectionsMovable(true);
    connect(dgrid_table->selectionModel(), &QItemSelectionModel::currentRowChanged, m_model,
            [this](const QModelIndex& current) {
                RunGuarded([&] { m_model->setCurrentRow(current.row()); });
            });
    p_data_edit = new DataEditMenu(dgrid_table, &m_data);
    AttachColumnChooser(dgrid_table);
}

bool DataPage::SetEditTable(const std::string& table) {
    m_data.SetEditTable(table);
    return m_data.bound();
}

bool DataPage::OpenEditableData(const QString& selectText) {
    const bool opened = m_data.OpenEditableData(fromQString(selectText), [](const std::string& d) {
        return AskText("表名提示", "输入表名", d);
    });
    if (opened) FitColumnsToContents(*dgrid_table, width());
    return opened;
}

// A value still in a cell's editor is an edit too.
bool DataPage::MayDropEdits() {
    PostOpenEditor(*dgrid_table);
    return !m_data.hasChanges() || askUndoChanges();
}

QString DataPage::caption() const { return toQString(m_data.caption()); }

void AttachDataPopup(QTableView* grid) { new DataEditMenu(grid, nullptr); }

// --- export ---

namespace {

// The main window's save dialog with the export filters for the time of one export; a grid
// outside the main window gets a dialog of its own.
class ExportDialog {
public:
    explicit ExportDialog(QWidget* from) {
        QWidget* window = from->window();
        m_dialog = window->findChild<QFileDialog*>(QStringLiteral("dlg_save"));
        if (!m_dialog) {
            m_dialog = makeChild<QFileDialog>(window, "dlg_save");
            m_dialog->setAcceptMode(QFileDialog::AcceptSave);
            m_dialog->setFileMode(QFileDialog::AnyFile);
            m_dialog->setOption(QFileDialog::DontConfirmOverwrite);
            m_dialog->setOption(QFileDialog::DontUseNativeDialog);
        }
        m_filters = m_dialog->nameFilters();
        m_selected = m_dialog->selectedNameFilter();
        m_dialog->setNameFilters(kExportFilters);
    }
    ~ExportDialog() {
        m_dialog->setNameFilters(m_filters);
        m_dialog->selectNameFilter(m_selected);
    }
    ExportDialog(const ExportDialog&) = delete;
    ExportDialog& operator=(const ExportDialog&) = delete;

    // The chosen file, "" when the dialog was cancelled.
    QString choose() {
        if (m_dialog->exec() != QDialog::Accepted) return {};
        const QStringList files = m_dialog->selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

private:
    QFileDialog* m_dialog = nullptr;
    QStringList m_filters;
    QString m_selected;
};

// The grid's visible columns in the order the header shows them.
std::vector<office::ExportColumn> shownColumns(QTableView* grid, const DataSetModel& model) {
    std::vector<office::ExportColumn> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        // By the column's own field: a name may stand for several fields of a result.
        const int field = model.fieldOfColumn(logical);
        if (field >= 0) columns.push_back({field, fromQString(model.shownColumn(logical).caption)});
    }
    return columns;
}

}  // namespace

void ExportGrid(QTableView* grid) {
    auto* model = grid ? dynamic_cast<DataSetModel*>(grid->model()) : nullptr;
    if (!model || !model->dataSet()) return;
    QString path;
    {
        ExportDialog dialog(grid);
        path = dialog.choose();
    }
    if (path.isEmpty()) return;
    const std::string target = office::ExportPath(fromQString(path));
    if (QFileInfo::exists(toQString(target)) &&
        ShowMessageDialog(DialogType::Warning, QStringLiteral("文件已存在,是否覆盖?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return;
    int cutCells = 0;
    RunGuarded([&] {
        cutCells = office::ExportWorkbook(
            office::DataSetSheet(*model->dataSet(), shownColumns(grid, *model)), target);
    });
    if (cutCells > 0)
        ShowMessageDialog(DialogType::Information,
                          QStringLiteral("有%1个单元格的文本超过%2个字符,导出时已截断")
                              .arg(cutCells)
                              .arg(office::kMaxCellChars),
                          {DialogButton::Ok});
}
