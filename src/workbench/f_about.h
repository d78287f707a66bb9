// The about dialog of the menu "关于" → "帮助": the product, its supporter, the address of its
// support site and two pictures.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The address that Label3 shows and opens.
inline constexpr const char* kSupportSiteAddress = "https://velmora.example.org/";

class TF_about : public QDialog {
    Q_OBJECT

public:
    explicit TF_about(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Label3 is a label: its events come through the event filter.
    void Label3Click();
    void Label3MouseEnter();
    void Label3MouseLeave();
    void buildHeader();
    void buildPictures();
    void buildButton();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button1 = nullptr;
};
