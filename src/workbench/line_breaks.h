// The line breaks of a text edited in a text editor, which holds every break (CR LF, LF, a
// lone CR) as one break of its own and gives each back as LF.
#pragma once

#include <QString>

class QTextDocument;

// The edited text (each break one '\n') with the breaks of the original put back: a break
// between lines the user left as they were, or at the end of such a line, is the one the
// original had there; a break the user made is the original's first kind of break (LF when it
// had none).
QString RestoreLineBreaks(const QString& original, const QString& edited);

// The text an editor gives back after showing `text`: each break it makes a line of its own
// (CR LF, a lone CR, LF, the paragraph separator) one LF, every other character as it stands,
// a no-break space and a line separator inside a line too. What an editor tab runs and stores
// is this text, so a script run without one must be read the same way.
QString EditorShownText(const QString& text);

// The characters a document holds, each end of its lines one LF: what was typed, a no-break
// space and a line separator included, where toPlainText would give a blank and a break.
QString TypedText(const QTextDocument& document);
