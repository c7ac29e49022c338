/*
 * Finds the address of the settings page and opens it with the hub's current record in the
 * fragment. The address comes from the override, a page file on disk or the built-in one, in that
 * order. The second overload then writes the setup code into it, and open hands the result to the
 * caller's function.
 */
#include "island/Studio.h"

#include "base/Defaults.h"
#include "island/Hub.h"
#include "shell/TuloConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace Studio {

std::string url(const base::Defaults& defaults, const std::vector<std::string>& shippedPages) {
    if (auto text = defaults.text(overrideKey)) {
        const QUrl u(QString::fromStdString(*text), QUrl::StrictMode);
        // Only addresses a browser shows: a default naming another scheme could start any handler.
        const QString scheme = u.scheme().toLower();
        if (u.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http") ||
                            scheme == QLatin1String("file")))
            return u.toString(QUrl::FullyEncoded).toStdString();
    }
    // Order matters: the first path that is a file wins, and a directory of that name is passed
    // over.
    for (const auto& page : shippedPages) {
        const QFileInfo info(QString::fromStdString(page));
        if (info.isFile()) return QUrl::fromLocalFile(info.absoluteFilePath()).toString().toStdString();
    }
    return builtInURL;
}

std::string url(const TuloConfig& config, const base::Defaults& defaults,
                const std::vector<std::string>& shippedPages) {
    QUrl u(QString::fromStdString(url(defaults, shippedPages)));
    const std::string code = config.setupCode();
    // The prefix is cut off by its length, so the code must be at least that long, else substr
    // throws. Were the prefix "P:", the code "P:QUJD" would give the fragment "c=QUJD".
    const std::string fragment = fragmentKey + code.substr(TuloConfig::codePrefix.size());
    u.setFragment(QString::fromStdString(fragment));
    return u.toString(QUrl::FullyEncoded).toStdString();
}

std::vector<std::string> shippedPages() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {(dir + QLatin1Char('/') + QLatin1String(pageName)).toStdString(),
            (dir + QLatin1String("/../share/tulo/") + QLatin1String(pageName)).toStdString()};
}

void open(Hub& hub, const base::Defaults& defaults, const std::function<void(const std::string&)>& openURL) {
    hub.collapse();
    if (openURL) openURL(url(hub.config(), defaults, shippedPages()));
}

} // namespace Studio
