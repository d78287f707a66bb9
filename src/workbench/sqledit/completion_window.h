// The completion popup's list window: entries under the caret, narrowed by what is typed,
// moved through with keys (forwarded by the popup), the mouse and the wheel. A frameless tool
// window that is shown without activation and never takes the focus from the editor.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "workbench/sqledit/completion_options.h"
#include "workbench/sqledit/pretty_text_paint.h"

class QAction;
class QMenu;
class QScrollBar;

// One entry the window may show: its markup, its plain text (matched and inserted) and its
// index in the list it comes from.
struct ProposalEntry {
    QString text;
    QString plain;
    int index = 0;
};

// Where the window goes: below the caret line, moved left at the desktop's right edge and above
// the caret line at its bottom edge. at is the caret's screen position one line lower.
QPoint PlaceProposal(QPoint at, QSize size, int lineHeight, const QRect& desktop);

// The entry matches when its plain text starts with the current string.
bool EntryMatches(const QString& plain, const QString& current, bool caseSensitive);

class CompletionPopupForm : public QWidget {
    Q_OBJECT

public:
    CompletionPopupForm();

    void setOptions(TSynCompletionOptions options) { m_options = options; }
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    TProposalColumns Columns{TProposalColumn{}};
    int Margin = 2;
    bool Resizeable = true;
    int ItemHeight = 0;  // 0: from the item font

    // Every entry of the mode, in order; filtering picks from these.
    void setEntries(std::vector<ProposalEntry> entries);
    // Sizes the window for rows entries and width pixels, places it at `at`, sets the current
    // string (which filters) and shows the window when entries are left.
    void ShowProposalAt(const QString& currentInput, QPoint at, int lineHeight, int rows,
                        int width);

    const QString& currentString() const { return m_current; }
    // Stores and filters; with no entry left the window cancels itself.
    void setCurrentString(const QString& text);
    const std::vector<ProposalEntry>& shownEntries() const { return m_shown; }
    int position() const { return m_position; }  // the selected row, -1 for none
    void setPosition(int row);
    void moveSelection(int delta);
    int visibleRows() const { return m_rows; }
    int firstVisibleRow() const { return m_first; }
    int itemHeight() const;
    int titleHeight() const;

    QMenu* popupMenu() const { return m_menu; }

signals:
    // A choice: the selected entry, or every item ("全部获取").
    void chosen(bool allItems);
    void cancelled();
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void sbValueChanged(int value);
    void p_checkallClick();
    void p_refreshitemClick();

private:
    void buildScrollBar();
    void buildPopupMenu();
    void filter();
    void layoutScrollBar();
    QRect itemArea() const;
    int rowAt(QPoint point) const;
    QSize snappedSize(QSize size) const;
    void paintTitle(QPainter& painter);
    void paintRows(QPainter& painter);

    QScrollBar* sb = nullptr;
    QMenu* m_menu = nullptr;
    QAction* p_checkall = nullptr;
    QAction* p_refreshitem = nullptr;

    TSynCompletionOptions m_options = kEditorCompletionOptions;
    QString m_title;
    QFont m_itemFont, m_titleFont;
    std::vector<ProposalEntry> m_entries;
    std::vector<ProposalEntry> m_shown;
    QString m_current;
    int m_position = -1;
    int m_first = 0;
    int m_rows = 8;
    int m_wheelRemainder = 0;
    bool m_resizing = false;
    QPoint m_resizeOrigin;
    QSize m_resizeStart;
};
