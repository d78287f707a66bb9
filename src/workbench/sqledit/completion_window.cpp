// The completion list window: filtering, painting, mouse, wheel and resizing to whole rows.
#include "workbench/sqledit/completion_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "workbench/make_child.h"

namespace {

// Width of the border that paintEvent draws; itemArea, layoutScrollBar and snappedSize each
// subtract it once per side, so the window is 2 * kFrame wider and taller than its contents.
constexpr int kFrame = 1;        // the thin border
// mousePressEvent starts a drag-resize, and mouseMoveEvent shows the diagonal cursor, when the
// pointer is within this many pixels of the right or bottom edge and Resizeable is set.
constexpr int kGripZone = 4;     // pixels at the right and bottom edges that resize
// wheelEvent divides the accumulated angleDelta by this; a delta of 240 gives two steps.
constexpr int kWheelStep = 120;  // angle units of one wheel notch
// Added to the measured text height when ItemHeight is 0; paintRows offsets the text by half the
// difference between row and text height, so the padding is shared above and below.
constexpr int kRowPadding = 2;

// Only the height of this sample's bounding size is used, for both the row and the title height.
const QString kMeasureText = QStringLiteral("CompletionProposal");

}  // namespace

// Each axis is corrected on its own. With a desktop from x 0 to 1920, at.x 1800 and width 260, x
// becomes max(0, 1920 - 260 - 5) = 1655. Vertically the window moves above the caret line (at.y -
// height - lineHeight - 2), but never above the desktop top.
QPoint PlaceProposal(QPoint at, QSize size, int lineHeight, const QRect& desktop) {
    QPoint place = at;
    if (place.x() + size.width() > desktop.left() + desktop.width())
        place.setX(std::max(desktop.left(), desktop.left() + desktop.width() - size.width() - 5));
    if (place.y() + size.height() > desktop.top() + desktop.height())
        place.setY(std::max(desktop.top(), at.y() - size.height() - lineHeight - 2));
    return place;
}

bool EntryMatches(const QString& plain, const QString& current, bool caseSensitive) {
    return plain.startsWith(current, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// The fonts are set before the first resize because itemHeight measures m_itemFont; the starting
// height is m_rows (8) rows plus the frame, with no title band since m_title is still empty.
CompletionPopupForm::CompletionPopupForm()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName("F_completion");
    // The editor keeps the focus: keys reach the window only through the popup's filter.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not erase the background before paintEvent; the border, the title band and the item
    // area are drawn there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, mouseMoveEvent would run only while a button is held, and the cursor could
    // not change over the resize edge.
    setMouseTracking(true);
    m_itemFont = QApplication::font();
    m_titleFont = m_itemFont;
    m_titleFont.setBold(true);
    buildScrollBar();
    buildPopupMenu();
    resize(260, m_rows * itemHeight() + 2 * kFrame);
}

void CompletionPopupForm::buildScrollBar() {
    // The scroll value is the index of the first visible row; sbValueChanged copies it into
    // m_first.
    sb = makeChild<QScrollBar>(this, "sb");
    sb->setOrientation(Qt::Vertical);
    sb->setFocusPolicy(Qt::NoFocus);
    connect(sb, &QScrollBar::valueChanged, this, &CompletionPopupForm::sbValueChanged);
}

void CompletionPopupForm::buildPopupMenu() {
    m_menu = makeChild<QMenu>(this, "pm_completion");
    p_checkall = makeChild<QAction>(this, "p_checkall");
    // Triggering this action emits chosen(true), the every-item choice; the second action emits
    // refreshRequested.
    p_checkall->setText(QStringLiteral("全部获取"));
    p_refreshitem = makeChild<QAction>(this, "p_refreshitem");
    p_refreshitem->setText(QStringLiteral("重新获取"));
    m_menu->addAction(p_checkall);
    m_menu->addAction(p_refreshitem);
    connect(p_checkall, &QAction::triggered, this, &CompletionPopupForm::p_checkallClick);
    connect(p_refreshitem, &QAction::triggered, this, &CompletionPopupForm::p_refreshitemClick);
}

void CompletionPopupForm::setTitle(const QString& title) {
    m_title = title;
    update();
}

// A positive ItemHeight overrides the measurement.
int CompletionPopupForm::itemHeight() const {
    // The font's line height and a pixel above and below: Chinese glyphs come from a fallback
    // font that rises higher than the item font's ascent.
    return ItemHeight > 0 ? ItemHeight
                          : QFontMetrics(m_itemFont).size(0, kMeasureText).height() + kRowPadding;
}

// Zero without a title, so itemArea, layoutScrollBar and snappedSize drop the band; otherwise the
// title font's height plus 4 pixels.
int CompletionPopupForm::titleHeight() const {
    return m_title.isEmpty() ? 0 : QFontMetrics(m_titleFont).size(0, kMeasureText).height() + 4;
}

// Selects the first row, or none when empty, but neither filters nor repaints; ShowProposalAt
// filters against the typed text afterwards.
void CompletionPopupForm::setEntries(std::vector<ProposalEntry> entries) {
    m_entries = std::move(entries);
    m_shown = m_entries;
    m_position = m_shown.empty() ? -1 : 0;
    m_first = 0;
}

void CompletionPopupForm::ShowProposalAt(const QString& currentInput, QPoint at, int lineHeight,
                                         int rows, int width) {
    // At least one row, so the window is never just a title and a frame.
    m_rows = std::max(1, rows);
    // The width is at least the scroll bar plus the frame. With 8 rows, itemHeight 18 and no
    // title, the height is 8 * 18 + 2 = 146.
    const QSize size(std::max(width, sb->sizeHint().width() + 2 * kFrame),
                     m_rows * itemHeight() + titleHeight() + 2 * kFrame);
    // Without a screen, placement is clamped against a rectangle of the window's own size at the
    // origin.
    const QRect desktop = screen() ? screen()->geometry() : QRect(QPoint(), size);
    setGeometry(QRect(PlaceProposal(at, size, lineHeight, desktop), size));
    // Both are reset so filtering starts from the full list and not from one narrowed by an
    // earlier showing.
    m_current.clear();
    m_shown = m_entries;
    setCurrentString(currentInput);
    // When nothing is left, filter has already emitted cancelled and the window stays hidden.
    if (!m_shown.empty()) show();
}

void CompletionPopupForm::setCurrentString(const QString& text) {
    m_current = text;
    filter();
}

// With scoLimitToMatchedText the shown list is rebuilt from m_entries, keeping only matches, and
// scrolled to the top with the first match selected. Otherwise the list stays whole and only the
// selection jumps to the first match, or to row 0 when nothing matches.
void CompletionPopupForm::filter() {
    const bool caseSensitive = m_options.contains(scoCaseSensitive);
    if (m_options.contains(scoLimitToMatchedText)) {
        m_shown.clear();
        for (const ProposalEntry& e : m_entries)
            if (EntryMatches(e.plain, m_current, caseSensitive)) m_shown.push_back(e);
        m_first = 0;
        // This runs before setPosition because setPosition scrolls through sb, whose range must
        // already fit the new list length.
        layoutScrollBar();
        if (m_shown.empty()) {
            m_position = -1;
            emit cancelled();
            return;
        }
        setPosition(0);
        return;
    }
    // Outside the limiting mode m_shown equals m_entries, so this finds the first match in the
    // full list.
    const auto match = std::find_if(m_shown.begin(), m_shown.end(), [&](const ProposalEntry& e) {
        return EntryMatches(e.plain, m_current, caseSensitive);
    });
    layoutScrollBar();
    setPosition(match == m_shown.end() ? 0 : int(match - m_shown.begin()));
}

// Out-of-range rows are ignored. It scrolls just enough to show the row: with 8 rows, first row 0
// and row 10, the scroll value becomes 3, so rows 3 to 10 are visible. setValue runs
// sbValueChanged, which updates m_first.
void CompletionPopupForm::setPosition(int row) {
    if (row < 0 || row >= int(m_shown.size())) return;
    m_position = row;
    if (row < m_first)
        sb->setValue(row);
    else if (row >= m_first + m_rows)
        sb->setValue(row - m_rows + 1);
    update();
}

// Clamped, so stepping past either end stops at the first or last row rather than wrapping.
void CompletionPopupForm::moveSelection(int delta) {
    if (m_shown.empty()) return;
    setPosition(std::clamp(m_position + delta, 0, int(m_shown.size()) - 1));
}

// The scroll bar sits right of the items, below the title and inside the frame. Its maximum is the
// entry count minus the visible rows: 20 entries and 8 rows give 0 to 12.
void CompletionPopupForm::layoutScrollBar() {
    const int itemsTop = kFrame + titleHeight();
    const int width = sb->sizeHint().width();
    sb->setGeometry(this->width() - kFrame - width, itemsTop, width, height() - itemsTop - kFrame);
    // The blocker keeps setRange and setValue from running sbValueChanged, which would move
    // m_position; m_first is re-read after the clamp instead.
    QSignalBlocker block(sb);
    sb->setRange(0, std::max(0, int(m_shown.size()) - m_rows));
    sb->setPageStep(m_rows);
    sb->setValue(std::clamp(m_first, sb->minimum(), sb->maximum()));
    m_first = sb->value();
}

// Runs both when the user scrolls and when setPosition calls setValue.
void CompletionPopupForm::sbValueChanged(int value) {
    m_first = value;
    // The selection stays while it is visible; otherwise the nearest visible row takes it.
    if (m_position >= 0 && m_position < m_first) m_position = m_first;
    if (m_position >= m_first + m_rows) m_position = m_first + m_rows - 1;
    update();
}

// Left of the scroll bar and below the title; its height is exactly m_rows rows.
QRect CompletionPopupForm::itemArea() const {
    const int top = kFrame + titleHeight();
    return QRect(kFrame, top, width() - 2 * kFrame - sb->width(), m_rows * itemHeight());
}

// Can return a row past the end of m_shown when the list is shorter than the window; setPosition
// ignores such a row, and mouseDoubleClickEvent checks it itself.
int CompletionPopupForm::rowAt(QPoint point) const {
    const QRect area = itemArea();
    if (!area.contains(point)) return -1;
    return m_first + (point.y() - area.top()) / itemHeight();
}

void CompletionPopupForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    // The outline is shrunk by one pixel on the right and bottom so that it falls inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    paintTitle(painter);
    paintRows(painter);
}

void CompletionPopupForm::paintTitle(QPainter& painter) {
    if (m_title.isEmpty()) return;
    const QRect band(kFrame, kFrame, width() - 2 * kFrame, titleHeight());
    painter.fillRect(band, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    painter.setFont(m_titleFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect text = band.adjusted(2, 0, -2, -1);
    const int align =
        m_options.contains(scoTitleIsCentered) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(text, align, m_title);
}

// Fills the whole item area, then draws at most m_rows existing rows from m_first on. The clip
// keeps text out of the scroll bar and the frame. With itemHeight 18 and text height 16, the text
// starts 1 pixel below the row top.
void CompletionPopupForm::paintRows(QPainter& painter) {
    const QRect area = itemArea();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setClipRect(area);
    const int height = itemHeight();
    const int textHeight = QFontMetrics(m_itemFont).height();
    // When m_first is at or past the end, count is zero or negative and no row is drawn.
    const int count = std::min(m_rows, int(m_shown.size()) - m_first);
    const bool pretty = m_options.contains(scoUsePrettyText);
    for (int i = 0; i < count; ++i) {
        const int row = m_first + i;
        const QRect rowRect(area.left(), area.top() + i * height, area.width(), height);
        const bool selected = row == m_position;
        if (selected) painter.fillRect(rowRect, palette().color(QPalette::Highlight));
        painter.setFont(m_itemFont);
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect(rowRect.left() + Margin, rowRect.top() + (height - textHeight) / 2,
                             rowRect.width() - Margin, textHeight);
        const ProposalEntry& entry = m_shown[std::size_t(row)];
        // With scoUsePrettyText the markup in text goes through DrawPrettyText with Columns;
        // otherwise it is drawn as plain text.
        if (pretty)
            DrawPrettyText(painter, textRect, entry.text, Columns, selected);
        else
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, entry.text);
    }
    painter.setClipping(false);
}

// Whole rows (at least one) plus the title and the frame; never narrower than the scroll bar.
QSize CompletionPopupForm::snappedSize(QSize size) const {
    const int fixed = titleHeight() + 2 * kFrame;
    // Rounds down to whole rows: with itemHeight 18 and no title, a request of 100 gives (100 - 2)
    // / 18 = 5 rows and a height of 92.
    const int rows = std::max(1, (size.height() - fixed) / itemHeight());
    return QSize(std::max(size.width(), sb->sizeHint().width() + 2 * kFrame),
                 rows * itemHeight() + fixed);
}

// A size that is not whole rows starts a second resize and returns; the nested call then sees a
// snapped size and recomputes m_rows and the scroll bar.
void CompletionPopupForm::resizeEvent(QResizeEvent*) {
    const QSize snapped = snappedSize(size());
    if (snapped != size()) {
        resize(snapped);
        return;
    }
    m_rows = std::max(1, (height() - titleHeight() - 2 * kFrame) / itemHeight());
    layoutScrollBar();
}

// A left press in the grip zone records the global start point and size for mouseMoveEvent;
// elsewhere a press on a row selects it.
void CompletionPopupForm::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (Resizeable && event->button() == Qt::LeftButton &&
        (p.x() >= width() - kGripZone || p.y() >= height() - kGripZone)) {
        m_resizing = true;
        m_resizeOrigin = event->globalPosition().toPoint();
        m_resizeStart = size();
        return;
    }
    const int row = rowAt(p);
    if (row >= 0) setPosition(row);
}

void CompletionPopupForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_resizing) {
        const QPoint moved = event->globalPosition().toPoint() - m_resizeOrigin;
        // The new size is the start size plus the pointer's travel since the press, snapped to
        // whole rows.
        resize(snappedSize(m_resizeStart + QSize(moved.x(), moved.y())));
        return;
    }
    const bool onEdge =
        Resizeable && (p.x() >= width() - kGripZone || p.y() >= height() - kGripZone);
    setCursor(onEdge ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

// Any button release ends a resize.
void CompletionPopupForm::mouseReleaseEvent(QMouseEvent*) { m_resizing = false; }

// Emits chosen(false), the single-entry choice, only for a row that exists.
void CompletionPopupForm::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || row >= int(m_shown.size())) return;
    setPosition(row);
    emit chosen(false);
}

void CompletionPopupForm::wheelEvent(QWheelEvent* event) {
    // Notches of 120 units; the remainder of a fine-grained wheel carries over.
    m_wheelRemainder += event->angleDelta().y();
    // Division and remainder truncate toward zero for negative sums too: -200 gives -1 step and
    // keeps -80. A positive delta moves the selection up, and Ctrl moves it by a page of m_rows.
    const int steps = m_wheelRemainder / kWheelStep;
    m_wheelRemainder %= kWheelStep;
    const int lines =
        event->modifiers() & Qt::ControlModifier ? m_rows : QApplication::wheelScrollLines();
    moveSelection(-steps * lines);
    event->accept();
}

void CompletionPopupForm::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens at the pointer's screen position; its actions lead to p_checkallClick and
    // p_refreshitemClick.
    m_menu->popup(event->globalPos());
}

void CompletionPopupForm::p_checkallClick() { emit chosen(true); }

void CompletionPopupForm::p_refreshitemClick() { emit refreshRequested(); }
