// The one pair of conversions between the core's UTF-8 texts and the GUI's QString.
#pragma once

#include <QString>
#include <string>

inline QString toQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string fromQString(const QString& text) { return text.toStdString(); }
