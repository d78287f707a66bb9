// The donation dialog of the menu "关于" → "支助": a text and two pictures, all shipped
// enciphered and deciphered when the dialog is shown.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string_view>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TF_support : public QDialog {
    Q_OBJECT

public:
    // The enciphered bytes of a raw-data resource by name; nothing when it is missing.
    using ResourceFinder = std::function<std::optional<std::string_view>(std::string_view)>;

    // By default the program's own resources (support_data.h).
    explicit TF_support(QWidget* owner, ResourceFinder resources = {});

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void Button1Click();

private:
    void FormShow();
    void loadPictures();
    void buildMemo();
    void buildPages();
    QLabel* addPicturePage(const char* sheetName, const char* imageName, const QString& caption);

    ResourceFinder m_resources;
    QPlainTextEdit* Memo1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Button1 = nullptr;
};
