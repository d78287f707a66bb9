// The about dialog and the web addresses it may open: only http(s), through the opener; the
// hand cursor over the link; the dialog's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <vector>

#include "workbench/f_about.h"
#include "workbench/web_link.h"

namespace {

// One address and whether IsWebAddress must accept it. Both WebLink tests walk the same table, so
// the acceptance check and what reaches the opener are always tested on identical inputs.
struct AddressCase {
    const char* address;
    bool web;
};

// Accepted rows are http or https in either letter case and carry a host, with or without a port.
// Refused rows cover other schemes, no scheme, a scheme with an empty host, a leading blank, a
// blank inside, and empty text.
const AddressCase kAddresses[] = {
    {"https://velmora.example.org/", true},
    {"http://velmora.example.org/help?page=1", true},
    {"HTTPS://VELMORA.EXAMPLE.ORG", true},
    {"https://127.0.0.1:8080/x", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://velmora.example.org/", false},
    {"mailto:someone@example.org", false},
    {"/usr/bin/xterm", false},
    {"velmora.example.org", false},
    {"https://", false},
    {"https:///etc/passwd", false},
    {" https://velmora.example.org/", false},
    {"https://velmora.example.org/ x", false},
    {"", false},
};

TEST(WebLink, OnlyHttpAddressesWithAHost) {
    for (const AddressCase& c : kAddresses) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsWebAddress(QString::fromUtf8(c.address)), c.web);
    }
}

// Installs an opener that records, and takes it away again.
class RecordingOpener {
public:
    // The lambda records each URL and returns true, so OpenWebAddress sees a successful open
    // without anything being launched. It captures this, so the object must outlive its
    // installation.
    RecordingOpener() {
        SetWebOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // An empty function is installed before the recording vector and the captured this go away, so
    // a later call cannot reach a destroyed object.
    ~RecordingOpener() { SetWebOpener({}); }
    std::vector<QUrl> opened;
};

TEST(WebLink, ARefusedAddressNeverReachesTheOpener) {
    RecordingOpener opener;
    for (const AddressCase& c : kAddresses) {
        SCOPED_TRACE(c.address);
        // Counting before each call shows that an accepted address adds exactly one entry and a
        // refused one adds none, not just that the totals come out right.
        const std::size_t before = opener.opened.size();
        EXPECT_EQ(OpenWebAddress(QString::fromUtf8(c.address)), c.web);
        EXPECT_EQ(opener.opened.size(), before + (c.web ? 1 : 0));
    }
    // The first recorded URL must equal the table's first accepted row, so the opener receives the
    // text unchanged and in table order.
    EXPECT_EQ(opener.opened.front(), QUrl(QStringLiteral("https://velmora.example.org/")));
}

// A missing label yields a marker text instead of a null dereference, so a renamed label fails the
// comparison rather than crashing the test.
QString textOf(const TF_about& dialog, const char* name) {
    const QLabel* label = dialog.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

TEST(TF_about, ShowsTheProductAndItsPlaces) {
    TF_about dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("F_about"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("帮助"));
    EXPECT_EQ(textOf(dialog, "Label1"), QStringLiteral("Velmora(1.1.01)"));
    EXPECT_TRUE(dialog.findChild<QLabel*>("Label1")->font().bold());
    EXPECT_TRUE(textOf(dialog, "Label2").contains(QStringLiteral("Velmora")));
    EXPECT_EQ(textOf(dialog, "Label4"), QStringLiteral("交流平台："));
    EXPECT_EQ(textOf(dialog, "Label6"), QStringLiteral("公众号"));
    EXPECT_EQ(textOf(dialog, "Label5"), QStringLiteral("QQ群"));
    EXPECT_TRUE(IsWebAddress(textOf(dialog, "Label3")));
    for (const char* image : {"Image1", "Image2", "Image3"}) {
        SCOPED_TRACE(image);
        const QLabel* picture = dialog.findChild<QLabel*>(image);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().size(), QSize(129, 129));
    }
    EXPECT_GE(dialog.width(), 491);
    EXPECT_GE(dialog.height(), 442);
    // expandedTo only grows a size, so this equality holds only when the dialog is at least as
    // wide and as tall as its size hint.
    EXPECT_TRUE(dialog.size().expandedTo(dialog.sizeHint()) == dialog.size());
}

TEST(TF_about, TheLinkShowsAHandAndOpensItsCaption) {
    RecordingOpener opener;
    TF_about dialog(nullptr);
    dialog.show();
    QLabel* link = dialog.findChild<QLabel*>("Label3");
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    // The event goes to the label, but the cursor is read from the dialog: entering the link
    // changes the dialog's cursor, and leaving restores the arrow.
    EXPECT_EQ(dialog.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);

    // No press comes before this release, and no buttons are left held, so the label opens its
    // link on a release alone.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &release);
    ASSERT_EQ(opener.opened.size(), 1u);
    // The opener receives a URL built from the label's own caption, which the previous test
    // already required to pass IsWebAddress.
    EXPECT_EQ(opener.opened[0], QUrl(link->text()));

    dialog.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
