/*
 * Keeps a copy of what the permissions window displays and passes its button presses on to Setup.
 * Each of three Setup signals leads to refresh(), which reads everything anew, compares it with
 * the copy and emits one signal if anything differs. Property getters answer from that copy or
 * from fixed texts, while actions go straight to Setup. Permissions cross to QML as text ids,
 * translated by the functions of SetupRules.
 */
#include "setup/SetupViewModel.h"

#include "setup/Setup.h"

namespace setup {

namespace {

// The length is passed along because a string_view need not end in a NUL.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Holds setup by reference, so it must outlive this object. The closing refresh() fills the copy
// before the view first reads it.
SetupViewModel::SetupViewModel(Setup& setup, Buddy buddy, QObject* parent)
    : QObject(parent), setup_(setup), buddy_(std::move(buddy)) {
    connect(&setup_, &Setup::statesChanged, this, &SetupViewModel::refresh);
    connect(&setup_, &Setup::needsReopenChanged, this, &SetupViewModel::refresh);
    connect(&setup_, &Setup::howToChanged, this, &SetupViewModel::refresh);
    refresh();
}

void SetupViewModel::refresh() {
    // Either callback may be left empty; its text is then empty too.
    const QString name = buddy_.name ? QString::fromStdString(buddy_.name()) : QString();
    const QString avatar = buddy_.avatar ? QString::fromStdString(buddy_.avatar()) : QString();
    QVariantMap states;
    for (const auto& [perm, state] : setup_.states())
        states.insert(qs(text(perm).id), qs(stateId(state)));
    const QString howTo = QString::fromStdString(setup_.howTo());
    const bool reopen = setup_.needsReopen();
    const bool done = setup_.allDone();
    // Several Setup signals can follow one change; those that find nothing new stop here and cause
    // no QML updates.
    if (name == name_ && avatar == avatar_ && states == states_ && howTo == howTo_ &&
        reopen == needsReopen_ && done == allDone_)
        return;
    name_ = name;
    avatar_ = avatar;
    states_ = std::move(states);
    howTo_ = howTo;
    needsReopen_ = reopen;
    allDone_ = done;
    // Emitted after every field is stored, so a handler that reads several properties sees one
    // consistent set.
    emit changed();
}

QString SetupViewModel::title() const {
    return QStringLiteral("Let ") + name_ + QStringLiteral(" help");
}

QString SetupViewModel::subtitle() const {
    return QStringLiteral(
        "Allow these once and nothing will interrupt you later. Everything stays on this Mac.");
}

QVariantList SetupViewModel::perms() const {
    QVariantList out;
    for (Perm p : allPerms) {
        const PermText& t = text(p);
        out.push_back(QVariantMap{{QStringLiteral("id"), qs(t.id)},
                                  {QStringLiteral("title"), qs(t.title)},
                                  {QStringLiteral("why"), qs(t.why)},
                                  {QStringLiteral("symbol"), qs(t.symbol)}});
    }
    return out;
}

QString SetupViewModel::mainTitle() const {
    return allDone_ ? QStringLiteral("Start using ") + name_ : QStringLiteral("Allow everything");
}

// An id that names no permission is ignored.
void SetupViewModel::allow(const QString& perm) {
    if (auto p = permFromId(perm.toStdString())) setup_.allow(*p);
}

void SetupViewModel::openSettings(const QString& perm) {
    if (auto p = permFromId(perm.toStdString())) setup_.openSettings(*p);
}

void SetupViewModel::reopen() {
    setup_.reopen();
}

void SetupViewModel::skip() {
    setup_.finish();
}

void SetupViewModel::mainPressed() {
    // Asks Setup directly rather than using allDone_, so the choice rests on its answer at the
    // moment of the press.
    if (setup_.allDone())
        setup_.finish();
    else
        setup_.allowAll();
}

} // namespace setup
