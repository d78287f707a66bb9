// The drop-down editor of a grid column.
#include "workbench/list_delegate.h"

#include <QComboBox>
#include <algorithm>

ListDelegate::ListDelegate(QStringList items, bool freeText, QObject* parent)
    : QStyledItemDelegate(parent), m_items(std::move(items)), m_freeText(freeText) {}

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->addItems(m_items);
    box->setEditable(m_freeText);
    return box;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (m_freeText)
        box->setCurrentText(text);
    else
        box->setCurrentIndex(std::max(0, box->findText(text)));
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
}
