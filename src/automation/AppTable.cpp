/*
 * Hands out one identity table, read from the built-in resource on first use, and starts programs
 * from an argument list. A resource that can't be opened or parsed leaves an empty table and a log
 * line, so callers get a valid reference either way.
 */
#include "automation/AppTable.h"

#include "base/Log.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found at
// global scope.
static void initAppTableResource() {
    Q_INIT_RESOURCE(automation_assets);
}

namespace automation {

const platform::IdentityTable& appTable() {
    static const platform::IdentityTable table = [] {
        initAppTableResource();
        QFile f(QStringLiteral(":/tulo/apps.json"));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (auto t = platform::IdentityTable::parse(
                    std::string_view(text.constData(), std::size_t(text.size()))))
                return *t;
        }
        base::log("the app identity table is missing; apps are known by their window class only");
        return platform::IdentityTable{};
    }();
    return table;
}

bool launchDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    QStringList args;
    // The first element is the program itself, so the arguments begin at index 1.
    for (std::size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    // The app sets nothing in its own environment, so the child's is the one the app started with.
    return QProcess::startDetached(QString::fromStdString(argv.front()), args);
}

} // namespace automation
