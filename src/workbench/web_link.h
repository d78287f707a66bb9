// Web addresses that the program opens in the desktop's browser: http and https only, so a
// caption can never start a program or open a local file.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// An absolute http or https address with a host, nothing around it.
bool IsWebAddress(const QString& address);
// Hands a web address to the opener; anything else is refused. False when not opened.
bool OpenWebAddress(const QString& address);

// The desktop's browser (QDesktopServices) unless a test installed its own; an empty
// function restores the desktop's.
using WebOpener = std::function<bool(const QUrl&)>;
void SetWebOpener(WebOpener opener);
