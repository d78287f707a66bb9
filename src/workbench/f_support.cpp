// The donation dialog: its components and the deciphering of its text and pictures.
#include "workbench/f_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/hex_text_cipher.h"
#include "foundation/security_stream.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"
#include "workbench/support_data.h"

namespace {

constexpr int kClientWidth = 443;
constexpr int kClientHeight = 463;
constexpr int kPictureSize = 200;

}  // namespace

TF_support::TF_support(QWidget* owner, ResourceFinder resources)
    : QDialog(owner),
      m_resources(resources ? std::move(resources) : ResourceFinder(SupportResource)) {
    setObjectName("F_support");
    setWindowTitle(QStringLiteral("支助"));
    auto* layout = new QVBoxLayout(this);
    buildMemo();
    buildPages();
    Button1 = makeChild<QPushButton>(this, "Button1");
    Button1->setText(QStringLiteral("关闭"));
    connect(Button1, &QPushButton::clicked, this, &TF_support::Button1Click);
    layout->addWidget(Memo1);
    layout->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

// Read-only, borderless, green on the window's colour, and no edit menu on a right click.
void TF_support::buildMemo() {
    Memo1 = makeChild<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, QColor(0, 128, 0));
    Memo1->setPalette(palette);
    Memo1->setFixedHeight(Memo1->fontMetrics().height() * 4);
}

void TF_support::buildPages() {
    PageControl1 = makeChild<QTabWidget>(this, "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    Image1 = addPicturePage("TabSheet1", "Image1", QStringLiteral("微信"));
    Image2 = addPicturePage("TabSheet2", "Image2", QStringLiteral("支付宝"));
    TabSheet1 = PageControl1->widget(0);
    TabSheet2 = PageControl1->widget(1);
}

QLabel* TF_support::addPicturePage(const char* sheetName, const char* imageName,
                                   const QString& caption) {
    auto* sheet = makeChild<QWidget>(PageControl1, sheetName);
    auto* layout = new QHBoxLayout(sheet);
    auto* image = makeChild<QLabel>(sheet, imageName);
    image->setFixedSize(kPictureSize, kPictureSize);
    image->setScaledContents(true);
    layout->addWidget(image, 0, Qt::AlignCenter);
    PageControl1->addTab(sheet, caption);
    return image;
}

void TF_support::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_support::FormShow() {
    Memo1->setPlainText(toQString(DecodeHexText(SupportTextHex())));
    PageControl1->setCurrentIndex(0);
    loadPictures();
}

namespace {

bool loadPicture(QLabel* image, Tsecurity_stream& stream, std::string_view enciphered) {
    stream.LoadFromBytes(enciphered);
    const std::string png = stream.ReadAll();
    QPixmap picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                              static_cast<uint>(png.size()), "PNG"))
        return false;
    image->setPixmap(picture);
    return true;
}

}  // namespace

// Both resources are found before the first picture loads, so a missing one leaves both
// pictures empty; a picture that fails to load stops there. Nothing is reported.
void TF_support::loadPictures() {
    const std::optional<std::string_view> first = m_resources("image1");
    const std::optional<std::string_view> second = m_resources("image2");
    if (!first || !second) return;
    Tsecurity_stream stream;
    stream.key = DecodeHexText(SupportKeyHex());
    if (!loadPicture(Image1, stream, *first)) return;
    stream.Clear();
    loadPicture(Image2, stream, *second);
}

void TF_support::Button1Click() { close(); }
