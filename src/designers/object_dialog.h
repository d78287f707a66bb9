// What the generator, exception and external-function dialogs share: the main panel for their
// fields, the bottom panel with "只生成删除语句" and "确定", and the way "确定" ends.
#pragma once

#include <QDialog>
#include <functional>

#include "designers/object_ddl.h"

class QCheckBox;
class QPushButton;
class QString;
class Tdatabase_rec;

class ObjectDialog : public QDialog {
    Q_OBJECT

public:
    // The initial state of ck_only_sql.
    void setOnlySql(bool on);

protected:
    // formName is the objectName ("F_generator"); the subclass fills pnl_main and then calls
    // finishLayout().
    ObjectDialog(QWidget* owner, const char* formName, const QString& caption,
                 Tdatabase_rec& database, SqlTabOpener openSqlTab);

    void finishLayout();
    // The common course of "确定": apply builds and hands over the statements and answers how
    // many; a warning or an error leaves the dialog open; otherwise "执行成功!" when anything
    // ran, and the dialog closes.
    void runOk(const std::function<int(const StatementHandOver&, int dialect)>& apply);

    Tdatabase_rec& database() const { return m_database; }

    QWidget* pnl_main = nullptr;

protected slots:
    virtual void btn_okClick() = 0;

private:
    void buildBottomPanel();

    Tdatabase_rec& m_database;
    SqlTabOpener m_openSqlTab;

    QWidget* pnl_bottom = nullptr;
    QCheckBox* ck_only_sql = nullptr;
    QPushButton* btn_ok = nullptr;
};
