// The table designer's object pages: lists, side panels, adding, deleting and renaming.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <set>

#include "designers/column_grid_model.h"
#include "designers/column_grid_view.h"
#include "designers/f_table.h"
#include "designers/trigger_events.h"
#include "foundation/catalog.h"
#include "foundation/database_rec.h"
#include "foundation/ddl_text.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "platform/user_error.h"
#include "workbench/code_editor.h"
#include "workbench/command_guard.h"
#include "workbench/dialogs.h"
#include "workbench/editor_support.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/completion_popup.h"

namespace {

// Sets panel_busy for a filling run and clears it again, also on failure.
class BusyPanel {
public:
    // Saves the flag's earlier value and restores that value rather than false, so a guard nested
    // inside another (fillSlotGrid inside list_indexClick) leaves the outer run still busy.
    explicit BusyPanel(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~BusyPanel() { m_flag = m_was; }
    BusyPanel(const BusyPanel&) = delete;
    BusyPanel& operator=(const BusyPanel&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// A name as shown, without the blanks that end it: a blank that begins it is part of it.
std::string shownName(const QString& text) {
    return std::string(rtl::cutPadding(fromQString(text)));
}

// The listed table of exactly that name (" LEAD" is not LEAD, nor PAIR "Pair"), or of the
// name SQL reads from the text ("Pair" quoted is Pair); else one listed without regard to case
// and the blanks around it, as the user may type it; -1 when none is.
int listedTable(const QComboBox* combo, const QString& text) {
    // Three tries in order. First, the text with its trailing blanks cut: "PAIR  " finds PAIR, but
    // " PAIR" does not.
    if (const int exact = combo->findText(toQString(shownName(text))); exact >= 0) return exact;
    try {
        // ObjectNameFromTyped throws on a name SQL cannot read. That case is swallowed so the
        // last, looser try still runs.
        const int read = combo->findText(toQString(ObjectNameFromTyped(fromQString(text))));
        if (read >= 0) return read;
    } catch (const InvalidObjectNameError&) {
    }
    // MatchFixedString compares the whole text without regard to case, and trimmed() drops blanks
    // on both ends, so " pair " finds PAIR.
    return combo->findText(text.trimmed(), Qt::MatchFixedString);
}

// The message texts are UTF-8 literals; fromUtf8 keeps their characters intact.
QString utf8(const char* text) { return QString::fromUtf8(text); }

// Callers use the result unchecked, so every cell they reach must hold a QComboBox.
QComboBox* slotCombo(QTableWidget* grid, int row, int column) {
    return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

// Each row's combo gets a blank entry at index 0 followed by the entries. A choice still offered
// is kept. One no longer offered falls to the blank: findText gives -1, and max(0, -1) is 0.
// Clearing and adding fire currentIndexChanged, so callers hold panel_busy to keep slotChanged
// out.
void setComboEntries(QTableWidget* grid, int column, const QStringList& entries) {
    for (int row = 0; row < grid->rowCount(); ++row) {
        QComboBox* combo = slotCombo(grid, row, column);
        const QString current = combo->currentText();
        combo->clear();
        combo->addItem(QString());
        combo->addItems(entries);
        combo->setCurrentIndex(std::max(0, combo->findText(current)));
    }
}

// Trigger and any other kind fall to the default question.
const char* deleteQuestion(DesignKind kind) {
    switch (kind) {
        case DesignKind::Index: return "是否删除所选索引?";
        case DesignKind::ForeignKey: return "是否删除所选约束?";
        case DesignKind::Check: return "是否删除所选验证?";
        default: return "是否删除所选触发器?";
    }
}

}  // namespace

// Must run after the slot grids have their rows and cell combos, because the last loop connects
// only the combos that exist then. Panel combos use activated, which fires on the user's choice
// only, so setCurrentIndex during a fill writes nothing back. Text editors use textChanged, which
// also fires on setPlainText, so their slots check panel_busy.
void TF_table::connectPanels() {
    connect(list_index, &QListWidget::itemSelectionChanged, this, &TF_table::list_indexClick);
    connect(list_foreign, &QListWidget::itemSelectionChanged, this, &TF_table::list_foreignClick);
    connect(list_check, &QListWidget::itemSelectionChanged, this, &TF_table::list_checkClick);
    connect(list_trigger, &QListWidget::itemSelectionChanged, this, &TF_table::list_triggerClick);
    for (QComboBox* combo : {cmb_active, cmb_unique, cmb_sort})
        connect(combo, &QComboBox::activated, this, &TF_table::indexPanelChange);
    for (QComboBox* combo : {cmb_ref_update, cmb_ref_delete})
        connect(combo, &QComboBox::activated, this, &TF_table::foreignPanelChange);
    // The combo is connected both on a choice and on finishing its typed text. cmb_keyExit
    // compares the text with last_key_table, so when both fire for one edit the second does
    // nothing.
    connect(cmb_key, &QComboBox::activated, this, &TF_table::cmb_keyExit);
    connect(cmb_key->lineEdit(), &QLineEdit::editingFinished, this, &TF_table::cmb_keyExit);
    connect(mem_check, &QPlainTextEdit::textChanged, this, &TF_table::checkPanelChange);
    for (QComboBox* combo : {cmb_event, cmb_trigger_active})
        connect(combo, &QComboBox::activated, this, &TF_table::triggerPanelChange);
    connect(edt_postion, &QSpinBox::valueChanged, this, &TF_table::triggerPanelChange);
    connect(edt_trigger_sql, &QPlainTextEdit::textChanged, this, &TF_table::triggerPanelChange);
    connect(edt_index_name, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { renameFromPanel(DesignKind::Index, edt_index_name); }); });
    connect(edt_foreign_name, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] { renameFromPanel(DesignKind::ForeignKey, edt_foreign_name); });
    });
    connect(edt_check_name, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { renameFromPanel(DesignKind::Check, edt_check_name); }); });
    connect(edt_trigger_name, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] { renameFromPanel(DesignKind::Trigger, edt_trigger_name); });
    });
    for (QTableWidget* grid : {dbview_indexs, cxGrid3})
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                connect(slotCombo(grid, row, column), &QComboBox::currentIndexChanged, this,
                        [this, grid, row] { RunGuarded([&] { slotChanged(grid, row); }); });
}

// --- lists ---

QListWidget* TF_table::listOf(DesignKind kind) const {
    switch (kind) {
        case DesignKind::Index: return list_index;
        case DesignKind::ForeignKey: return list_foreign;
        case DesignKind::Check: return list_check;
        default: return list_trigger;
    }
}

// The cur_* names hold the object the panel shows, empty when it shows none. Writers compare them
// with the list's selection before they touch the model.
std::string& TF_table::currentNameOf(DesignKind kind) {
    switch (kind) {
        case DesignKind::Index: return cur_index;
        case DesignKind::ForeignKey: return cur_fk;
        case DesignKind::Check: return cur_check;
        default: return cur_trigger;
    }
}

// A list can keep a current item that is not selected, so both are required; an empty string means
// nothing is selected.
std::string TF_table::selectedName(DesignKind kind) const {
    QListWidgetItem* item = listOf(kind)->currentItem();
    return item && item->isSelected() ? fromQString(item->text()) : std::string();
}

// The entry of exactly that name first: FK_PAIR and "fk_pair" are two keys of one table.
void TF_table::selectName(DesignKind kind, const std::string& name) {
    QListWidget* list = listOf(kind);
    // Two passes: exact first, then ASCII case-insensitive. With FK_PAIR and fk_pair listed,
    // "fk_pair" picks the second in the first pass, and "Fk_Pair" picks FK_PAIR in the second.
    // setCurrentRow fires itemSelectionChanged, which fills the panel.
    for (bool exact : {true, false})
        for (int i = 0; i < list->count(); ++i) {
            const std::string entry = fromQString(list->item(i)->text());
            if (exact ? entry == name : rtl::sameAsciiNoCase(entry, name)) {
                list->setCurrentRow(i);
                return;
            }
        }
    if (list->count() > 0) list->setCurrentRow(0);
}

// Refills a list from the model and selects the object shown before, else the object the
// designer was opened for, else the first.
void TF_table::fillList(DesignKind kind) {
    QListWidget* list = listOf(kind);
    // Copied before the name is cleared below.
    std::string keep = currentNameOf(kind);
    if (keep.empty()) keep = m_design->object_name;
    {
        // Clearing the list changes its selection; while busy, the click handlers return at once
        // instead of filling the panel from a half-built list.
        BusyPanel busy(panel_busy);
        list->clear();
        for (const std::string& name : m_design->Names(kind)) list->addItem(toQString(name));
        // Clearing the shown name makes the click handler reload the panel, since it returns early
        // when the selected name equals the shown one.
        currentNameOf(kind).clear();
    }
    // The pair grid of a foreign key offers this table's columns as the index page does.
    if (kind == DesignKind::Index || kind == DesignKind::ForeignKey) fillColumnCombos();
    // Runs after the busy scope ends, so the selection change reaches the click handler.
    selectName(kind, keep);
    // An empty list changes no selection, so the handler is called directly to clear and disable
    // the panel. RunGuarded catches its UserError.
    if (list->count() == 0) RunGuarded([&] {
        switch (kind) {
            case DesignKind::Index: return list_indexClick();
            case DesignKind::ForeignKey: return list_foreignClick();
            case DesignKind::Check: return list_checkClick();
            default: return list_triggerClick();
        }
    });
    // Refilled items carry no icon until the glyph is set again.
    if (kind == DesignKind::Index) showPrimaryKeyGlyph();
}

void TF_table::showPrimaryKeyGlyph() {
    // Compared exactly, so a key named "Pk_x" marks only an entry of that case.
    const QString pk = toQString(m_design->PrimaryKeyName());
    for (int i = 0; i < list_index->count(); ++i) {
        QListWidgetItem* item = list_index->item(i);
        item->setIcon(item->text() == pk ? m_grid->keyIcon() : QIcon());
    }
}

// The key that the column grid gives the table is selected on the index page before its
// columns are written; a panel that then shows another name holds what the model does not.
void TF_table::showPrimaryKeyEntry(const std::string& pk) {
    // The entry is looked up without regard to case, and the list is refilled only when none
    // matches. The name check after selecting throws when the panel did not come to show the key.
    if (list_index->findItems(toQString(pk), Qt::MatchFixedString).isEmpty())
        fillList(DesignKind::Index);
    selectName(DesignKind::Index, pk);
    showPrimaryKeyGlyph();
    if (fromQString(edt_index_name->text()) != pk) throw UserError("系统信息不一致!");
}

void TF_table::fillColumnCombos() {
    QStringList columns;
    // The grid's column order, as names, is what both slot grids offer.
    for (int row : m_design->ColumnOrder())
        columns << toQString(NameAt(m_design->dbc_field, row, "field_name"));
    BusyPanel busy(panel_busy);
    setComboEntries(dbview_indexs, 0, columns);
    // The pair grid's column 1 holds this table's columns; column 0 holds the referenced table's,
    // filled by cmb_keyExit.
    setComboEntries(cxGrid3, 1, columns);
    cmb_ref->clear();
    // The referenced side of a key always shows this table's own name as its only entry.
    cmb_ref->addItem(toQString(m_design->table_name));
    cmb_ref->setCurrentIndex(0);
}

// In the index grid, row n shows the index's nth column. In the pair grid, column 1 shows the
// pair's first (own) column and column 0 its second (referenced) one, matching the order
// slotChanged writes. Rows past the filled ones show the blank entry. A stored value not among the
// entries is appended, so it still shows.
void TF_table::fillSlotGrid(QTableWidget* grid, int columns, const std::string& name) {
    BusyPanel busy(panel_busy);
    std::vector<std::pair<std::string, std::string>> filled;
    if (grid == dbview_indexs)
        for (const std::string& column : m_design->IndexColumns(name)) filled.push_back({column, {}});
    else
        filled = m_design->ForeignKeyColumns(name);
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < columns; ++column) {
            QComboBox* combo = slotCombo(grid, row, column);
            std::string value;
            if (row < static_cast<int>(filled.size()))
                value = grid == dbview_indexs ? filled[row].first
                                              : (column == 0 ? filled[row].second : filled[row].first);
            int at = combo->findText(toQString(value));
            if (at < 0 && !value.empty()) {
                combo->addItem(toQString(value));
                at = combo->count() - 1;
            }
            combo->setCurrentIndex(std::max(at, 0));
        }
}

void TF_table::slotChanged(QTableWidget* grid, int row) {
    // Changes made while filling, or while no object is shown, are not edits.
    if (panel_busy) return;
    if (grid == dbview_indexs) {
        if (cur_index.empty()) return;
        m_design->SetIndexColumn(cur_index, row, fromQString(slotCombo(grid, row, 0)->currentText()));
        showPrimaryKeyGlyph();
    } else if (!cur_fk.empty()) {
        m_design->SetForeignKeyColumns(cur_fk, row,
                                       fromQString(slotCombo(grid, row, 1)->currentText()),
                                       fromQString(slotCombo(grid, row, 0)->currentText()));
    }
}

// --- panel fill ---

void TF_table::list_indexClick() {
    // The panel is enabled only for a non-empty list in an editable design. A name equal to
    // cur_index returns so a repeat selection does not reload the panel over its contents.
    if (panel_busy) return;
    BusyPanel busy(panel_busy);
    pnl_index->setEnabled(list_index->count() > 0 && !m_design->script_only);
    const std::string name = selectedName(DesignKind::Index);
    if (name.empty()) {
        cur_index.clear();
        edt_index_name->clear();
        cmb_active->setCurrentIndex(-1);
        cmb_unique->setCurrentIndex(-1);
        fillSlotGrid(dbview_indexs, 1, {});
        return;
    }
    if (name == cur_index) return;
    const int row = m_design->FindObject(DesignKind::Index, name);
    // FindObject gives 0 for a name the model lacks, so data rows count from 1. On failure
    // cur_index keeps the old name and the BusyPanel guard still restores the flag.
    if (!row) {
        pnl_index->setEnabled(false);
        throw UserError("请重新选择!");
    }
    const dataset::DataSet& m = m_design->dbc_index_m;
    const std::string type = rtl::upperAscii(TextAt(m, row, "type"));
    const bool constraint = type.find("PRIMARY") != std::string::npos ||
                            type.find("UNIQUE") != std::string::npos;
    // A primary key or unique constraint always shows entry 0 and cannot be switched; for other
    // indexes inactive = 1 shows entry 1.
    cmb_active->setCurrentIndex(constraint || IntAt(m, row, "inactive") != 1 ? 0 : 1);
    cmb_active->setEnabled(!constraint);
    cmb_sort->setEnabled(!constraint);
    // The unique combo maps type PRIMARY to entry 0 and UNIQUE to entry 3; a plain index shows
    // flag 0 as 2 and any other flag as 1. indexPanelChange maps back the same way.
    if (type.find("PRIMARY") != std::string::npos) {
        cmb_unique->setCurrentIndex(0);
        cmb_sort->setCurrentIndex(0);
    } else if (constraint) {
        cmb_unique->setCurrentIndex(3);
    } else {
        cmb_unique->setCurrentIndex(IntAt(m, row, "flag") == 0 ? 2 : 1);
        cmb_sort->setCurrentIndex(IntAt(m, row, "sort") == 1 ? 1 : 0);
    }
    cur_index = name;
    edt_index_name->setText(toQString(name));
    fillSlotGrid(dbview_indexs, 1, name);
}

void TF_table::list_foreignClick() {
    if (panel_busy) return;
    BusyPanel busy(panel_busy);
    pnl_foreign->setEnabled(list_foreign->count() > 0 && !m_design->script_only);
    const std::string name = selectedName(DesignKind::ForeignKey);
    if (name.empty()) {
        cur_fk.clear();
        edt_foreign_name->clear();
        for (QComboBox* combo : {cmb_ref_update, cmb_ref_delete, cmb_key, cmb_ref})
            combo->setCurrentIndex(-1);
        fillSlotGrid(cxGrid3, 2, {});
        return;
    }
    if (name == cur_fk) return;
    const int row = m_design->FindObject(DesignKind::ForeignKey, name);
    if (!row) {
        pnl_foreign->setEnabled(false);
        throw UserError("请重新选择!");
    }
    const dataset::DataSet& m = m_design->dbc_foreign_m;
    cmb_ref_update->setCurrentIndex(RuleToIndex(TextAt(m, row, "UPDATE_RULE")));
    cmb_ref_delete->setCurrentIndex(RuleToIndex(TextAt(m, row, "DELETE_RULE")));
    // The table list is read once, tables without views, and only on a live connection.
    if (cmb_key->count() == 0 && db_rec && db_rec->connection.connected()) {
        for (const std::string& table :
             catalog::UserTableNames(db_rec->connection, catalog::TableKinds::AllButViews))
            cmb_key->addItem(toQString(table));
    }
    // findText matches exactly; an unlisted key table leaves the combo at -1.
    cmb_key->setCurrentIndex(cmb_key->findText(toQString(NameAt(m, row, "KEY_TABLE"))));
    cur_fk = name;
    edt_foreign_name->setText(toQString(name));
    // Clearing last_key_table makes cmb_keyExit reload the referenced columns. panel_busy is
    // dropped around the call because cmb_keyExit returns while busy. Since cur_fk is already set,
    // it also writes the key table and the rules just shown back to the model.
    last_key_table.clear();
    panel_busy = false;
    cmb_keyExit();
    panel_busy = true;
    // Filled after the referenced columns are loaded, so the stored referenced columns are found
    // among the entries instead of being appended.
    fillSlotGrid(cxGrid3, 2, name);
}

void TF_table::list_checkClick() {
    if (panel_busy) return;
    BusyPanel busy(panel_busy);
    pnl_check->setEnabled(list_check->count() > 0 && !m_design->script_only);
    const std::string name = selectedName(DesignKind::Check);
    if (name.empty()) {
        cur_check.clear();
        edt_check_name->clear();
        mem_check->clear();
        return;
    }
    if (name == cur_check) return;
    const int row = m_design->FindObject(DesignKind::Check, name);
    if (!row) {
        pnl_check->setEnabled(false);
        throw UserError("请重新选择!");
    }
    // setPlainText fires textChanged; checkPanelChange ignores it because the guard is held.
    mem_check->setPlainText(toQString(TextAt(m_design->dbc_check, row, "sql")));
    cur_check = name;
    edt_check_name->setText(toQString(name));
}

void TF_table::list_triggerClick() {
    if (panel_busy) return;
    BusyPanel busy(panel_busy);
    pnl_trigger->setEnabled(list_trigger->count() > 0 && !m_design->script_only);
    const std::string name = selectedName(DesignKind::Trigger);
    if (name.empty()) {
        cur_trigger.clear();
        edt_trigger_name->clear();
        cmb_trigger_active->setCurrentIndex(-1);
        edt_trigger_sql->clear();
        edt_postion->setValue(0);
        return;
    }
    if (name == cur_trigger) return;
    const int row = m_design->FindObject(DesignKind::Trigger, name);
    if (!row) {
        pnl_trigger->setEnabled(false);
        throw UserError("请重新选择!");
    }
    const dataset::DataSet& t = m_design->dbc_trigger;
    edt_trigger_sql->setPlainText(toQString(TextAt(t, row, "sql")));
    edt_postion->setValue(IntAt(t, row, "postion"));
    cmb_trigger_active->setCurrentIndex(IntAt(t, row, "inactive") != 0 ? 1 : 0);
    // A stored type outside the combo's range shows no event rather than a wrong one.
    const int event = TriggerTypeToEvent(IntAt(t, row, "event"));
    cmb_event->setCurrentIndex(event >= 0 && event < cmb_event->count() ? event : -1);
    cur_trigger = name;
    edt_trigger_name->setText(toQString(name));
    // A trigger body names its table's columns through NEW and OLD, not bare.
    if (m_sql->popup().editor() == edt_trigger_sql) m_sql->popup().lists().paramList.clear();
}

// --- writing panels back ---

bool TF_table::panelMatchesSelection(DesignKind kind) {
    // When a fill failed, the panel still shows the earlier object while the list selects another;
    // edits are then refused with a warning, and the dialog's answer is not used.
    if (selectedName(kind) == currentNameOf(kind)) return true;
    ShowMessageDialog(DialogType::Warning, utf8("请选择要修改的对象!"),
                      {DialogButton::Yes, DialogButton::No});
    return false;
}

// The typed name becomes the name the catalog will hold, which the edit then shows; another
// entry's name is refused, and so is a name the database holds now for another object.
void TF_table::renameFromPanel(DesignKind kind, QLineEdit* nameEdit) {
    if (panel_busy || selectedName(kind).empty()) return;
    std::string& current = currentNameOf(kind);
    // Trailing blanks alone are no rename. A leading blank passes this test, but the trimmed
    // compare below also stops it: " IDX_A" against IDX_A returns.
    if (shownName(nameEdit->text()) == current) return;
    const std::string typed = fromQString(nameEdit->text().trimmed());
    if (typed == current) return;
    std::string renamed;
    try {
        // Names taken elsewhere meanwhile are read first, so the model refuses them.
        readTakenNames();
        renamed = m_design->RenameObject(kind, current, typed);
    } catch (const UserError&) {
        nameEdit->setText(toQString(current));
        throw;
    }
    // The model's result can differ from the typed text; the edit and the list entry show what the
    // model holds.
    nameEdit->setText(toQString(renamed));
    listOf(kind)->currentItem()->setText(toQString(renamed));
    current = renamed;
    if (kind == DesignKind::Index) showPrimaryKeyGlyph();
}

// The rename runs first so SetIndex addresses the object under its new cur_index.
void TF_table::indexPanelChange() {
    if (panel_busy || !panelMatchesSelection(DesignKind::Index)) return;
    RunGuarded([this] {
        renameFromPanel(DesignKind::Index, edt_index_name);
        IndexValues values;
        const int rule = cmb_unique->currentIndex();
        // Unique entry 0 writes PRIMARY KEY and entry 3 UNIQUE; both force active and sort to
        // entry 0 under the guard. Entry 2 writes an empty type with flag 0, and entry 1 an empty
        // type with flag 1.
        const bool constraint = rule == 0 || rule == 3;
        if (constraint) {
            BusyPanel busy(panel_busy);
            cmb_active->setCurrentIndex(0);
            cmb_sort->setCurrentIndex(0);
        }
        cmb_active->setEnabled(!constraint);
        cmb_sort->setEnabled(!constraint);
        values.type = rule == 0 ? "PRIMARY KEY" : rule == 3 ? "UNIQUE" : "";
        values.flag = rule == 2 ? 0 : 1;
        values.inactive = cmb_active->currentIndex() == 1 ? 1 : 0;
        values.sort = cmb_sort->currentIndex() == 1 ? 1 : 0;
        m_design->SetIndex(cur_index, values);
        showPrimaryKeyGlyph();
    });
}

void TF_table::foreignPanelChange() {
    if (panel_busy || !panelMatchesSelection(DesignKind::ForeignKey)) return;
    RunGuarded([this] {
        renameFromPanel(DesignKind::ForeignKey, edt_foreign_name);
        m_design->SetForeignKey(cur_fk, {keyTable(), IndexToRule(cmb_ref_update->currentIndex()),
                                         IndexToRule(cmb_ref_delete->currentIndex())});
    });
}

// A listed table as listed; a table not listed (the designed new table, one created since the
// list was read) as typed.
std::string TF_table::keyTable() const {
    // The untrimmed text goes to listedTable so its exact try sees leading blanks. An unlisted
    // table is passed to TypedName.
    const QString text = cmb_key->currentText().trimmed();
    if (text.isEmpty()) return {};
    const int at = listedTable(cmb_key, cmb_key->currentText());
    return at >= 0 ? fromQString(cmb_key->itemText(at)) : m_design->TypedName(fromQString(text));
}

void TF_table::checkPanelChange() {
    if (panel_busy || !panelMatchesSelection(DesignKind::Check)) return;
    RunGuarded([this] {
        renameFromPanel(DesignKind::Check, edt_check_name);
        m_design->SetCheck(cur_check, fromQString(mem_check->toPlainText()));
    });
}

void TF_table::triggerPanelChange() {
    if (panel_busy || !panelMatchesSelection(DesignKind::Trigger)) return;
    RunGuarded([this] {
        renameFromPanel(DesignKind::Trigger, edt_trigger_name);
        m_design->SetTrigger(
            cur_trigger,
            {edt_postion->value(),
             EventToTriggerType(cmb_event->currentIndex(), offersTableEvents()),
             cmb_trigger_active->currentIndex() == 1 ? 1 : 0,
             fromQString(edt_trigger_sql->toPlainText())});
    });
}

// The referenced table's columns fill the left column of the pair grid.
void TF_table::cmb_keyExit() {
    if (panel_busy) return;
    const QString typed = cmb_key->currentText().trimmed();
    // The same table as last loaded does nothing; this also absorbs the double firing from
    // activated and editingFinished.
    if (shownName(cmb_key->currentText()) == last_key_table) return;
    if (!typed.isEmpty()) {
        const int at = listedTable(cmb_key, cmb_key->currentText());
        // An unlisted name keeps the focus in the combo and changes nothing; a listed one is
        // replaced by its listed spelling, so "pair" becomes PAIR.
        if (at < 0) {
            cmb_key->setFocus();
            return;
        }
        cmb_key->setCurrentIndex(at);
    }
    RunGuarded([this] {
        QStringList columns;
        if (db_rec && db_rec->connection.connected()) {
            for (const std::string& column : catalog::TableColumnNames(
                     db_rec->connection, fromQString(cmb_key->currentText())))
                columns << toQString(column);
        }
        {
            // setComboEntries fires currentIndexChanged on each slot combo; the guard keeps
            // slotChanged from writing blanks into the model.
            BusyPanel busy(panel_busy);
            setComboEntries(cxGrid3, 0, columns);
        }
        last_key_table = fromQString(cmb_key->currentText());
        // The key table goes to the model only while the panel still shows the selected key, with
        // the rules as the combos show them.
        if (!cur_fk.empty() && selectedName(DesignKind::ForeignKey) == cur_fk)
            m_design->SetForeignKey(cur_fk, {last_key_table,
                                             IndexToRule(cmb_ref_update->currentIndex()),
                                             IndexToRule(cmb_ref_delete->currentIndex())});
    });
}

// --- adding and deleting ---

static DesignKind kindOfPage(QWidget* page, QWidget* index, QWidget* foreign, QWidget* check) {
    // Any page other than these three counts as the trigger page; callers rule out the table and
    // script pages first.
    if (page == index) return DesignKind::Index;
    if (page == foreign) return DesignKind::ForeignKey;
    if (page == check) return DesignKind::Check;
    return DesignKind::Trigger;
}

void TF_table::p_obj_addClick() {
    if (m_design->script_only) return;
    QWidget* page = PageControl1->currentWidget();
    // On the column page, adding means inserting a column row.
    if (page == tab_table) return nav_insertClick();
    if (page == tab_sql) return;
    const DesignKind kind = kindOfPage(page, tab_index, tab_foreign, tab_chk);
    RunGuarded([&] {
        readTakenNames();
        // The new name is made the shown one so fillList keeps it and selects it.
        const std::string name = m_design->AddObject(kind);
        currentNameOf(kind) = name;
        fillList(kind);
        selectName(kind, name);
    });
}

void TF_table::p_obj_deleteClick() {
    if (m_design->script_only) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == tab_sql) return;
    if (page == tab_table) {
        std::set<int> rows;
        // Each selected cell adds its row; the set drops repeats from one row and sorts the record
        // numbers for the reverse walk.
        for (const QModelIndex& index : dgrid_table->selectionModel()->selectedIndexes())
            rows.insert(m_grid->recNoOfRow(index.row()));
        if (rows.empty() ||
            ShowMessageDialog(DialogType::Warning, utf8("是否删除所选字段?"),
                              {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
            return;
        // Deleting from the last record on keeps the lower record numbers valid.
        RunGuarded([&] {
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_design->DeleteColumn(*it);
        });
        // Refreshed even when a deletion stopped with an error, so the grid shows the columns that
        // remain.
        m_grid->refresh();
        return;
    }
    const DesignKind kind = kindOfPage(page, tab_index, tab_foreign, tab_chk);
    QListWidget* list = listOf(kind);
    if (list->count() == 0 ||
        ShowMessageDialog(DialogType::Warning, utf8(deleteQuestion(kind)),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return;
    std::vector<std::string> names;
    // Every selected entry is deleted, last first; an error stops the rest, and the list is
    // refilled in either case.
    for (QListWidgetItem* item : list->selectedItems()) names.push_back(fromQString(item->text()));
    RunGuarded([&] {
        for (auto it = names.rbegin(); it != names.rend(); ++it) m_design->DeleteObject(kind, *it);
    });
    // With no shown name, fillList selects the opened object, else the first entry.
    currentNameOf(kind).clear();
    fillList(kind);
    // Runs after an index page deletion, once the index list has been refilled.
    if (kind == DesignKind::Index) m_design->FlagKeyColumns();
}
