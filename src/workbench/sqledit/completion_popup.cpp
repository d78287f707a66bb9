// The completion popup's key flow around its window: opening by typing or the shortcut, keys
// forwarded to the window while it is open, and the insertion of the chosen entry.
#include "workbench/sqledit/completion_popup.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "workbench/command_guard.h"
#include "workbench/sqledit/pretty_text.h"
#include "workbench/sqledit/sql_scanner.h"
#include "workbench/sqledit/sql_syntax.h"
#include "workbench/sqledit/word_break.h"
#include "workbench/sqledit/word_reports.h"

namespace {

// The document's blocks as lines, read one at a time.
class DocumentLines final : public TextLines {
public:
    explicit DocumentLines(const QTextDocument* document) : m_document(document) {}
    int lineCount() const override { return m_document->blockCount(); }
    QString line(int index) const override { return m_document->findBlockByNumber(index).text(); }

private:
    const QTextDocument* m_document;
};

// Without a highlighter: ASCII words, none of them a keyword.
class PlainWordKinds final : public WordKinds {
public:
    bool isIdentifierChar(char16_t c) const override {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    }
    TtkTokenKind KeywordKind(const QString&) const override { return tkIdentifier; }
};

bool isControlChar(QChar c) { return c.unicode() < u' ' || c.unicode() == 0x7F; }

bool hasCommandModifier(const QKeyEvent* event) {
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The end of the word the caret is in or before: the next word-break character.
int wordEnd(const QString& line, int position) {
    while (position < line.size() && !IsWordBreakChar(line[position].unicode())) ++position;
    return position;
}

void appendEntries(std::vector<ProposalEntry>& entries, const QStringList& list, bool pretty) {
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.push_back({list[i], pretty ? PrettyTextPlain(list[i]) : list[i], int(i)});
}

}  // namespace

// The reports of the attached editor's words into paramList.
struct CompletionPopup::Reports {
    DocumentWordReports reports;
};

CompletionPopup::CompletionPopup(QObject* parent)
    : QObject(parent),
      m_form(std::make_unique<CompletionPopupForm>()),
      m_kinds(std::make_unique<PlainWordKinds>()) {
    connect(m_form.get(), &CompletionPopupForm::chosen, this, &CompletionPopup::formChosen);
    connect(m_form.get(), &CompletionPopupForm::cancelled, this, &CompletionPopup::formCancelled);
    connect(m_form.get(), &CompletionPopupForm::refreshRequested, this,
            &CompletionPopup::formRefreshRequested);
}

CompletionPopup::~CompletionPopup() {
    CloseCompletion();
    for (const AttachedEditor& attached : m_attached) {
        if (attached.editor) attached.editor->removeEventFilter(this);
        if (attached.viewport) attached.viewport->removeEventFilter(this);
    }
}

void CompletionPopup::setEditor(QPlainTextEdit* editor) {
    if (QPlainTextEdit* previous = this->editor()) DetachEditor(previous);
    if (editor) AttachEditor(editor);
    m_editor = editor;
}

void CompletionPopup::AttachEditor(QPlainTextEdit* editor) {
    if (isAttached(editor)) return;
    m_attached.push_back({editor, editor->viewport()});
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(m_attached, [](const AttachedEditor& a) { return a.editor.isNull(); });
        if (m_editor.isNull() || m_editor == gone) {
            CloseCompletion();
            m_reports.reset();
        }
    });
    if (!m_editor) m_editor = editor;
    startWordReports(editor);
}

void CompletionPopup::DetachEditor(QPlainTextEdit* editor) {
    if (m_editor == editor) {
        CloseCompletion();
        m_editor = nullptr;
        m_reports.reset();
    }
    std::erase_if(m_attached, [editor](const AttachedEditor& a) { return a.editor == editor; });
    editor->removeEventFilter(this);
    editor->viewport()->removeEventFilter(this);
    disconnect(editor, &QObject::destroyed, this, nullptr);
}

void CompletionPopup::setSyntax(const SqlSyntax* syntax) {
    m_syntax = syntax;
    if (syntax)
        m_kinds = std::make_unique<SyntaxWordKinds>(*syntax);
    else
        m_kinds = std::make_unique<PlainWordKinds>();
    if (QPlainTextEdit* current = editor()) startWordReports(current);
}

// The editor reports the variables of its text into paramList, starting from all of it.
void CompletionPopup::startWordReports(QPlainTextEdit* editor) {
    m_reports.reset();
    m_lists.paramList.clear();
    if (!m_syntax) return;
    auto added = [this](const QString& word, int, int count) {
        m_lists.ParamWordAdded(word, m_syntax, count);
    };
    auto removed = [this](const QString& word, int, int count) {
        m_lists.ParamWordRemoved(word, m_syntax, count);
    };
    m_reports.reset(
        new Reports{DocumentWordReports(editor->document(), *m_syntax, added, removed)});
}

void CompletionPopup::setOptions(TSynCompletionOptions options) {
    m_state.Options = options;
    m_form->setOptions(options);
    setBuiltInTimer(options.contains(scoUseBuiltInTimer));
}

void CompletionPopup::setBuiltInTimer(bool on) {
    if (!on) {
        m_timer.reset();
        return;
    }
    if (m_timer) return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setInterval(TimerInterval);
    connect(m_timer.get(), &QTimer::timeout, this, &CompletionPopup::timerTimeout);
}

void CompletionPopup::stopTimer() {
    if (m_timer) m_timer->stop();
}

bool CompletionPopup::IsApplicationActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The opening a typed "." delayed; the caret is now past the dot.
void CompletionPopup::timerTimeout() {
    QPlainTextEdit* const current = editor();
    if (!current) return;
    bool failed = true;
    RunGuarded([&] {
        openByTyping(current, m_timerOpening);
        failed = false;
    });
    if (failed) CloseCompletion();
}

// Typing opens the window only in the application the user works in.
void CompletionPopup::openByTyping(QPlainTextEdit* editor, QChar opening) {
    m_editor = editor;
    if (ApplicationActive && ApplicationActive())
        OpenCompletion(editor, opening);
    else
        CloseCompletion();
}

bool CompletionPopup::isOpen() const { return m_form->isVisible(); }

void CompletionPopup::OpenCompletion(QPlainTextEdit* editor, QChar opening) {
    if (!editor || editor->isReadOnly()) return;
    if (!isAttached(editor)) return;
    m_editor = editor;
    const QTextCursor cursor = editor->textCursor();
    if (caretInComment(cursor)) {
        CloseCompletion();
        return;
    }
    const DocumentLines lines(editor->document());
    const QString input = ComputeCompletionInput(
        lines, *m_kinds, {cursor.positionInBlock() + 1, cursor.blockNumber()}, opening,
        OnGetObjectItems, m_state, m_lists.ItemList);
    m_form->setOptions(m_state.Options);
    m_form->setTitle(m_state.Title);
    if (initialFillEmpty()) {
        CloseCompletion();
        return;
    }
    m_form->setEntries(entriesOfMode());
    const QRect caret = editor->cursorRect();
    const QPoint below = editor->viewport()->mapToGlobal(QPoint(caret.left(), caret.bottom() + 1));
    m_form->ShowProposalAt(input, below, caret.height(), NbLinesInWindow, Width);
}

// A comment, like a string, takes no completion. A block comment opened on a line above is
// known from the state the highlighter left on the lines above; lines it has not painted are
// read here.
bool CompletionPopup::caretInComment(const QTextCursor& cursor) const {
    if (!m_syntax) return false;
    std::vector<QTextBlock> unpainted;
    QTextBlock above = cursor.block().previous();
    for (; above.isValid() && above.userState() < 0; above = above.previous())
        unpainted.push_back(above);
    auto range = static_cast<std::uint8_t>(above.isValid() ? above.userState() : rsNone);
    for (auto line = unpainted.rbegin(); line != unpainted.rend(); ++line)
        ScanSqlLine(*m_syntax, line->text().toStdU16String(), range);
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    return EndsInComment(*m_syntax, before.toStdU16String(), range);
}

bool CompletionPopup::initialFillEmpty() const {
    if (!m_state.listsAllowed) return true;
    switch (ModeOf(m_state.Options)) {
        case ProposalMode::ObjectItems:
            return m_lists.ItemList.isEmpty();
        case ProposalMode::Variables:
            return m_lists.paramList.count() == 0;
        case ProposalMode::Keywords:
            return m_lists.KeyList.count() + m_lists.tableList.count() +
                       m_lists.procedureList.count() + m_lists.functionlist.count() +
                       m_lists.paramList.count() ==
                   0;
    }
    return true;
}

std::vector<ProposalEntry> CompletionPopup::entriesOfMode() const {
    const bool pretty = m_state.Options.contains(scoUsePrettyText);
    std::vector<ProposalEntry> entries;
    switch (ModeOf(m_state.Options)) {
        case ProposalMode::ObjectItems:
            appendEntries(entries, m_lists.ItemList, pretty);
            appendEntries(entries, m_lists.functionlist.entries(), pretty);
            break;
        case ProposalMode::Variables:
            appendEntries(entries, m_lists.paramList.entries(), pretty);
            break;
        case ProposalMode::Keywords:
            for (const SortedEntryList* list :
                 {&m_lists.KeyList, &m_lists.tableList, &m_lists.procedureList,
                  &m_lists.functionlist, &m_lists.paramList})
                appendEntries(entries, list->entries(), pretty);
            break;
    }
    return entries;
}

void CompletionPopup::CloseCompletion() {
    stopTimer();
    if (!m_form->isVisible()) return;
    // The next opening has the size the user gave the window.
    Width = m_form->width();
    NbLinesInWindow = m_form->visibleRows();
    m_form->hide();
}

void CompletionPopup::cancel() {
    CloseCompletion();
    if (QPlainTextEdit* current = editor()) current->setFocus();
}

QString CompletionPopup::replacementText(QChar endChar, bool allItems,
                                         const QString& selected) const {
    if (allItems) {
        // Every item is offered only for an object's items; otherwise nothing changes.
        if (ModeOf(m_state.Options) == ProposalMode::Keywords) return selected;
        const QTextCursor cursor = editor()->textCursor();
        return AllItemsText(
            m_lists.ItemList,
            AliasBeforeDot(cursor.block().text(), cursor.positionInBlock() + 1, *m_kinds));
    }
    const int row = m_form->position();
    const auto& shown = m_form->shownEntries();
    if (row >= 0 && row < int(shown.size()) &&
        (m_state.Options.contains(scoEndCharCompletion) || endChar.isNull()))
        return shown[std::size_t(row)].plain;
    return selected;
}

void CompletionPopup::ApplyCompletion(QChar endChar, bool allItems) {
    QPlainTextEdit* const target = editor();
    if (!target) return;
    QTextCursor cursor = target->textCursor();
    const QTextBlock block = cursor.block();
    const QString line = block.text();
    const int caret = cursor.positionInBlock();
    const int end = endChar.isNull() ? wordEnd(line, caret) : caret;
    const int start = std::clamp(m_state.completionStart - 1, 0, end);
    const QString selected = line.mid(start, end - start);
    const QString text = replacementText(endChar, allItems, selected);
    if (text != selected) {
        cursor.beginEditBlock();
        cursor.setPosition(block.position() + start);
        cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        cursor.endEditBlock();
        target->setTextCursor(cursor);
    }
    CloseCompletion();
    target->setFocus();
    target->ensureCursorVisible();
}

void CompletionPopup::formChosen(bool allItems) { ApplyCompletion(QChar(), allItems); }

void CompletionPopup::formCancelled() { cancel(); }

void CompletionPopup::formRefreshRequested() {
    if (!OnGetObjectItems) return;
    RunGuarded([&] {
        m_lists.ItemList = ItemListFromText(
            OnGetObjectItems(m_state.Title, m_state.Title_kind, QStringLiteral("rest=yes")));
        m_form->setEntries(entriesOfMode());
        m_form->setCurrentString(m_form->currentString());
    });
}

bool CompletionPopup::isAttached(const QPlainTextEdit* editor) const {
    return std::any_of(m_attached.begin(), m_attached.end(),
                       [editor](const AttachedEditor& a) { return a.editor == editor; });
}

// Null for an editor being destroyed: its type is QWidget's by then.
QPlainTextEdit* CompletionPopup::editorOf(QObject* watched) const {
    for (const AttachedEditor& attached : m_attached)
        if (attached.editor && (watched == attached.editor || watched == attached.viewport))
            return qobject_cast<QPlainTextEdit*>(attached.editor.data());
    return nullptr;
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event) {
    QPlainTextEdit* editor = editorOf(watched);
    if (!editor) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The shortcut's key never reaches the editor, so it types no character.
            bool consumed = isShortcut(key);
            bool failed = true;
            // A failing catalog query ends here, shown to the user: it must not unwind
            // through the event loop.
            RunGuarded([&] {
                consumed = keyPressed(editor, key);
                failed = false;
            });
            if (failed) CloseCompletion();
            return consumed;
        }
        case QEvent::FocusOut:
            if (editor == m_editor && watched == editor) CloseCompletion();
            return false;
        case QEvent::MouseButtonPress:
            if (editor == m_editor) CloseCompletion();
            return false;
        default:
            return false;
    }
}

bool CompletionPopup::isShortcut(const QKeyEvent* event) const {
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return !ShortCut.isEmpty() && ShortCut[0] == pressed;
}

bool CompletionPopup::keyPressed(QPlainTextEdit* editor, QKeyEvent* event) {
    const QString text = event->text();
    // "." is the trigger character; any other key stops its pending opening.
    const bool trigger = text == u"." && !hasCommandModifier(event);
    if (!trigger) stopTimer();
    if (isShortcut(event)) {
        OpenCompletion(editor);
        return true;
    }
    if (isOpen() && editor == m_editor) return windowKeyPressed(event);
    if (text.size() != 1 || hasCommandModifier(event) || editor->isReadOnly()) return false;
    const QChar c = text[0];
    if (trigger && m_timer) {
        m_editor = editor;
        m_timerOpening = c;
        m_timer->start(TimerInterval);
    } else if (!isControlChar(c) && OpensCompletion(c)) {
        openByTyping(editor, c);
    }
    return false;  // the editor types the character after the popup has opened
}

bool CompletionPopup::navigationKey(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int last = int(m_form->shownEntries().size()) - 1;
    switch (event->key()) {
        case Qt::Key_PageUp:
            m_form->moveSelection(-m_form->visibleRows());
            return true;
        case Qt::Key_PageDown:
            m_form->moveSelection(m_form->visibleRows());
            return true;
        case Qt::Key_Home:
            m_form->setPosition(0);
            return true;
        case Qt::Key_End:
            m_form->setPosition(last);
            return true;
        case Qt::Key_Up:
            ctrl ? m_form->setPosition(0) : m_form->moveSelection(-1);
            return true;
        case Qt::Key_Down:
            ctrl ? m_form->setPosition(last) : m_form->moveSelection(1);
            return true;
        default:
            return false;
    }
}

// Escape, Tab and Enter: true when the window used the key.
bool CompletionPopup::choiceKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            cancel();
            return true;
        case Qt::Key_Tab:
            if (!m_state.Options.contains(scoCompleteWithTab)) return false;
            ApplyCompletion(QChar(), false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_state.Options.contains(scoCompleteWithEnter)) return false;
            ApplyCompletion(QChar(), false);
            return true;
        default:
            return false;
    }
}

// Backspace, Left, Right and Delete change the typed word as the editor then changes the text
// or moves the caret; true for these keys.
bool CompletionPopup::caretKey(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Left:
            if (!plain) return false;
            if (m_form->currentString().isEmpty())
                cancel();
            else
                m_form->setCurrentString(m_form->currentString().chopped(1));
            return true;
        case Qt::Key_Right: {
            const QTextCursor cursor = editor()->textCursor();
            const QString line = cursor.block().text();
            const int at = cursor.positionInBlock();
            const QChar right = at < line.size() ? line[at] : QChar(u' ');
            if (IsWordBreakChar(right.unicode()))
                cancel();
            else
                m_form->setCurrentString(m_form->currentString() + right);
            return true;
        }
        case Qt::Key_Delete:
            return true;
        default:
            return false;
    }
}

// Keys while the window is open: true when the window used the key, false when the editor
// still gets it.
bool CompletionPopup::windowKeyPressed(QKeyEvent* event) {
    if (navigationKey(event) || choiceKey(event)) return true;
    if (caretKey(event)) return false;
    const QString text = event->text();
    if (text.isEmpty()) return false;
    return textTyped(text);
}

// A character typed while the window is open; the editor types it afterwards.
bool CompletionPopup::textTyped(const QString& text) {
    const QChar c = text[0];
    if (isControlChar(c)) {
        cancel();
        return false;
    }
    if (c == u'.') {
        // A new "." is a new context: open again for it.
        cancel();
        OpenCompletion(editor(), c);
        return false;
    }
    if (IsWordBreakChar(c.unicode())) ApplyCompletion(c, false);
    if (isOpen()) m_form->setCurrentString(m_form->currentString() + text);
    return false;
}
