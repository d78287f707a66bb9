// A grid column edited through a drop-down list of texts, with free text allowed or not.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <utility>

class ListDelegate : public QStyledItemDelegate {
public:
    // freeText lets the user type what the list lacks.
    ListDelegate(QStringList items, bool freeText, QObject* parent);

    // The texts offered from the next edit on.
    void setItems(QStringList items) { m_items = std::move(items); }
    const QStringList& items() const { return m_items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QStringList m_items;
    bool m_freeText;
};
