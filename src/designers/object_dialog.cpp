// The frame the small object dialogs share and their common "确定".
#include "designers/object_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/database_rec.h"
#include "foundation/ddl_text.h"
#include "workbench/dialogs.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"

ObjectDialog::ObjectDialog(QWidget* owner, const char* formName, const QString& caption,
                           Tdatabase_rec& database, SqlTabOpener openSqlTab)
    : QDialog(owner), m_database(database), m_openSqlTab(std::move(openSqlTab)) {
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
    pnl_main = makeChild<QWidget>(this, "pnl_main");
    // The bottom panel is built here, in the constructor, so that ck_only_sql already exists when
    // setOnlySql is called on the dialog before exec().
    buildBottomPanel();
}

void ObjectDialog::buildBottomPanel() {
    pnl_bottom = makeChild<QWidget>(this, "pnl_bottom");
    auto* row = new QHBoxLayout(pnl_bottom);
    ck_only_sql = makeChild<QCheckBox>(pnl_bottom, "ck_only_sql");
    ck_only_sql->setText(QStringLiteral("只生成删除语句"));
    btn_ok = makeChild<QPushButton>(pnl_bottom, "btn_ok");
    btn_ok->setText(QStringLiteral("确定"));
    row->addWidget(ck_only_sql);
    row->addStretch(1);
    row->addWidget(btn_ok);
    // clicked leads to the pure virtual btn_okClick, where each subclass passes its own apply to
    // runOk.
    connect(btn_ok, &QPushButton::clicked, this, &ObjectDialog::btn_okClick);
}

// A fixed dialog border, sized to what the Chinese texts need.
void ObjectDialog::finishLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnl_main, 1);
    layout->addWidget(pnl_bottom);
    // Activating the layout first makes sizeHint count both panels; called before the subclass has
    // filled pnl_main, the fixed size would fit an empty panel.
    layout->activate();
    setFixedSize(sizeHint());
}

void ObjectDialog::setOnlySql(bool on) { ck_only_sql->setChecked(on); }

void ObjectDialog::runOk(const std::function<int(const StatementHandOver&, int)>& apply) {
    // The check box is read once, before apply, so every statement of one "确定" is handed over the
    // same way.
    const bool onlySql = ck_only_sql->isChecked();
    // The lambda captures by reference; it is used only while apply runs inside this call.
    const StatementHandOver handOver = [&](const std::string& sql) {
        return HandOverStatement(&m_database.connection, sql, onlySql, m_openSqlTab);
    };
    try {
        const int handedOver = apply(handOver, m_database.connection.databaseDialect());
        // With onlySql the statements went to editor tabs, so no success message; an apply that
        // answers 0 closes the dialog silently too.
        if (!onlySql && handedOver > 0)
            ShowMessageDialog(DialogType::Information, QStringLiteral("执行成功!"),
                              {DialogButton::Yes});
        accept();
    } catch (const InputWarning& e) {
        ShowMessageDialog(DialogType::Warning, toQString(e.what()), {DialogButton::Yes});
    } catch (const InvalidObjectNameError& e) {
        ShowMessageDialog(DialogType::Warning, toQString(e.what()), {DialogButton::Yes});
    } catch (const UserError& e) {
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
    }
}
