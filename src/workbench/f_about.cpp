// The about dialog: its components, its pictures drawn in code and its link.
#include "workbench/f_about.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "workbench/make_child.h"
#include "workbench/web_link.h"

namespace {

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 442;
constexpr int kPictureSize = 129;

// The product's pictures: a coloured tile with a word, drawn rather than stored.
QPixmap drawPicture(const QColor& colour, const QString& word) {
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(picture.rect().adjusted(4, 4, -4, -4), 18, 18);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(word.size() == 1 ? 72 : 22);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, word);
    return picture;
}

QLabel* makePicture(QWidget* parent, const char* name, const QPixmap& picture) {
    auto* image = makeChild<QLabel>(parent, name);
    image->setFixedSize(kPictureSize, kPictureSize);
    image->setScaledContents(true);
    image->setPixmap(picture);
    return image;
}

QLabel* makeText(QWidget* parent, const char* name, const QString& text, bool bold) {
    auto* label = makeChild<QLabel>(parent, name);
    label->setText(text);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

TF_about::TF_about(QWidget* owner) : QDialog(owner) {
    setObjectName("F_about");
    setWindowTitle(QStringLiteral("帮助"));
    auto* layout = new QVBoxLayout(this);
    buildHeader();
    buildPictures();
    buildButton();
    auto* header = new QGridLayout;
    header->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    header->addWidget(Label1, 0, 1, 1, 2);
    header->addWidget(Label2, 1, 1, 1, 2);
    header->addWidget(Label4, 2, 1);
    header->addWidget(Label3, 2, 2);
    header->setColumnStretch(2, 1);
    layout->addLayout(header);
    layout->addStretch(1);
    auto* pictures = new QGridLayout;
    pictures->addWidget(Image2, 0, 0, Qt::AlignHCenter);
    pictures->addWidget(Image3, 0, 1, Qt::AlignHCenter);
    pictures->addWidget(Label6, 1, 0, Qt::AlignHCenter);
    pictures->addWidget(Label5, 1, 1, Qt::AlignHCenter);
    layout->addLayout(pictures);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

void TF_about::buildHeader() {
    Image1 = makePicture(this, "Image1", drawPicture(QColor(40, 96, 160), QStringLiteral("V")));
    Label1 = makeText(this, "Label1", QStringLiteral("Velmora(1.1.01)"), true);
    Label2 = makeText(this, "Label2", QStringLiteral("技术支持：Velmora 开发组"), true);
    Label4 = makeText(this, "Label4", QStringLiteral("交流平台："), false);
    Label3 = makeText(this, "Label3", QString::fromUtf8(kSupportSiteAddress), true);
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(palette);
    QFont font = Label3->font();
    font.setUnderline(true);
    Label3->setFont(font);
    Label3->installEventFilter(this);
}

void TF_about::buildPictures() {
    Image2 = makePicture(this, "Image2", drawPicture(QColor(46, 160, 67), QStringLiteral("资讯")));
    Image3 = makePicture(this, "Image3", drawPicture(QColor(230, 126, 34), QStringLiteral("交流")));
    Label6 = makeText(this, "Label6", QStringLiteral("公众号"), false);
    Label5 = makeText(this, "Label5", QStringLiteral("QQ群"), false);
}

void TF_about::buildButton() {
    Button1 = makeChild<QPushButton>(this, "Button1");
    Button1->setText(QStringLiteral("确定"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TF_about::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3) {
        switch (event->type()) {
            case QEvent::Enter: Label3MouseEnter(); break;
            case QEvent::Leave: Label3MouseLeave(); break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Label3Click();
                break;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_about::Label3Click() { OpenWebAddress(Label3->text()); }
void TF_about::Label3MouseEnter() { setCursor(Qt::PointingHandCursor); }
void TF_about::Label3MouseLeave() { unsetCursor(); }
