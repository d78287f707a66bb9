// The check and the opening of web addresses.
#include "workbench/web_link.h"

#include <QDesktopServices>

namespace {

// A function-local static, created on first use and shared by OpenWebAddress and SetWebOpener.
WebOpener& installedOpener() {
    static WebOpener opener;
    return opener;
}

}  // namespace

bool IsWebAddress(const QString& address) {
    if (address.isEmpty() || address.trimmed() != address) return false;
    const QUrl url(address, QUrl::StrictMode);
    // A host is required, so "http:page" is refused.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenWebAddress(const QString& address) {
    if (!IsWebAddress(address)) return false;
    const QUrl url(address, QUrl::StrictMode);
    // An empty std::function tests false, so the desktop's handler is used.
    if (installedOpener()) return installedOpener()(url);
    return QDesktopServices::openUrl(url);
}

void SetWebOpener(WebOpener opener) { installedOpener() = std::move(opener); }
