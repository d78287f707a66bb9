// The donation dialog: the shipped data deciphers to a text and two PNG pictures; showing the
// dialog starts on the first page; a missing or broken picture leaves what the rules say.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <string>

#include "foundation/hex_text_cipher.h"
#include "foundation/security_stream.h"
#include "platform/rtl/text_codec.h"
#include "workbench/f_support.h"
#include "workbench/support_data.h"

namespace {

// Deciphers one shipped resource the way the dialog reads it: a security stream keyed with the
// decoded support key is loaded with the resource bytes and read to the end. value() throws
// std::bad_optional_access for a name with no resource, so only shipped names are passed.
std::string decipheredResource(const char* name) {
    Tsecurity_stream stream;
    stream.key = DecodeHexText(SupportKeyHex());
    stream.LoadFromBytes(SupportResource(name).value());
    return stream.ReadAll();
}

TEST(SupportData, DeciphersToATextAndTwoPictures) {
    EXPECT_EQ(SupportTextHex().size(), 190u);
    EXPECT_EQ(SupportKeyHex().size(), 32u);
    const std::string text = DecodeHexText(SupportTextHex());
    EXPECT_EQ(text.size(), 94u);
    EXPECT_TRUE(rtl::isValidUtf8(text));
    EXPECT_NE(text.find("Velmora"), std::string::npos);
    EXPECT_EQ(DecodeHexText(SupportKeyHex()).size(), 15u);
    // Each shipped picture must decipher to bytes that QImage loads as a PNG of 200 by 200;
    // SCOPED_TRACE tags any failure with the resource name.
    for (const char* name : {"image1", "image2"}) {
        SCOPED_TRACE(name);
        const std::string png = decipheredResource(name);
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                       static_cast<int>(png.size()), "PNG"));
        EXPECT_EQ(image.size(), QSize(200, 200));
        // Stored enciphered: the PNG signature is not in the shipped bytes.
        EXPECT_NE(SupportResource(name)->substr(1, 3), "PNG");
    }
    // Only two pictures are shipped, so a third name gives an empty optional rather than bytes.
    EXPECT_FALSE(SupportResource("image3").has_value());
}

// findChild returns null when no label has that name, and the dereference would then crash, so
// only labels the dialog creates are asked for. An empty pixmap counts as no picture.
bool hasPicture(const TF_support& dialog, const char* name) {
    return !dialog.findChild<QLabel*>(name)->pixmap().isNull();
}

TEST(TF_support, ShowsTheTextAndBothPicturesFromTheFirstPage) {
    TF_support dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("F_support"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("支助"));
    auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("微信"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("支付宝"));
    // Image1 has no pixmap before show() and has one after, so the pictures are filled in when the
    // dialog shows, not when it is built.
    EXPECT_FALSE(hasPicture(dialog, "Image1"));
    dialog.show();
    auto* memo = dialog.findChild<QPlainTextEdit*>("Memo1");
    EXPECT_EQ(memo->toPlainText().toStdString(), DecodeHexText(SupportTextHex()));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(hasPicture(dialog, "Image1"));
    EXPECT_TRUE(hasPicture(dialog, "Image2"));
    // Only lower bounds are required, so a larger shown size still passes.
    EXPECT_GE(dialog.width(), 443);
    EXPECT_GE(dialog.height(), 463);

    // The dialog is left on the second page and closed with Button1; showing it again must bring
    // back page 0, so the page is reset on every show.
    pages->setCurrentIndex(1);
    dialog.findChild<QPushButton*>("Button1")->click();
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_EQ(pages->currentIndex(), 0);
}

// One case: which resource the injected lookup withholds or replaces with bytes that are no
// picture, and whether each label should then hold a picture.
struct ResourceCase {
    const char* name;
    bool firstMissing, secondMissing, secondBroken;
    bool firstShown, secondShown;
};

// A missing resource of either picture leaves both labels empty, while a broken second picture
// still lets the first one show.
const ResourceCase kResources[] = {
    {"the first resource missing", true, false, false, false, false},
    {"the second resource missing", false, true, false, false, false},
    {"the second picture broken", false, false, true, true, false},
};

TEST(TF_support, AMissingOrBrokenPictureLeavesWhatTheRulesSay) {
    for (const ResourceCase& c : kResources) {
        SCOPED_TRACE(c.name);
        // The second argument replaces the resource lookup: withheld names give nullopt, a broken
        // second picture gives non-PNG bytes, and every other name falls back to the shipped
        // resources. The lambda holds c by reference, which stays valid because the dialog dies
        // inside the same loop pass.
        TF_support dialog(nullptr, [&c](std::string_view name) -> std::optional<std::string_view> {
            if (name == "image1" && c.firstMissing) return std::nullopt;
            if (name == "image2" && c.secondMissing) return std::nullopt;
            if (name == "image2" && c.secondBroken) return std::string_view("not a picture");
            return SupportResource(name);
        });
        dialog.show();
        EXPECT_EQ(hasPicture(dialog, "Image1"), c.firstShown);
        EXPECT_EQ(hasPicture(dialog, "Image2"), c.secondShown);
        // The text is filled in whatever happens to the pictures.
        EXPECT_FALSE(dialog.findChild<QPlainTextEdit*>("Memo1")->toPlainText().isEmpty());
    }
}

}  // namespace
