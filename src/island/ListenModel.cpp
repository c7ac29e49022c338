/*
 * Watches the hub's dictation and turns each change into a text, a hint flag and bar heights,
 * announced by one signal. attach() drops the old watch before it takes a new one, then refreshes
 * at once. The destructor drops the watch too, since its callback uses this object.
 */
#include "island/ListenModel.h"

#include "island/Hub.h"
#include "island/services/Neighbours.h"

#include <QTextBoundaryFinder>
#include <algorithm>

ListenModel::ListenModel(QObject* parent) : QObject(parent) {}

ListenModel::~ListenModel() {
    if (unwatch_) unwatch_();
}

QString ListenModel::shownText(const std::string& partial, bool handsFree) {
    if (partial.empty())
        return handsFree ? QStringLiteral("Listening. Tap Fn when you're done.")
                         : QStringLiteral("Listening…");
    const QString all = QString::fromStdString(partial);
    // Counted in characters as the user sees them, from the end.
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, all);
    f.toEnd();
    // Steps back one grapheme at a time, with cut at the start of the last one counted. With 91
    // characters the 91st step returns "…" and the last 90; with exactly 90, cut reaches 0 first
    // and the whole text is returned.
    int count = 0;
    qsizetype cut = 0;
    while (f.toPreviousBoundary() >= 0) {
        if (++count > textLimit) return QStringLiteral("…") + all.mid(cut);
        cut = f.position();
        if (cut == 0) break;
    }
    return all;
}

std::vector<double> ListenModel::barHeights(const std::vector<double>& levels) {
    // Keeps the newest levels: 25 of them start at index 5. A level of 0.5 gives 11, while 0.05
    // gives 1.1 and is raised to 2.5.
    const std::size_t first = levels.size() > std::size_t(barCount) ? levels.size() - barCount : 0;
    std::vector<double> out;
    for (std::size_t i = first; i < levels.size(); ++i)
        out.push_back(std::max(levels[i] * barMax, barMin));
    return out;
}

void ListenModel::finish() {
    if (hub_) hub_->neighbours().dictation.finish();
}

QObject* ListenModel::hubObject() const {
    return hub_.data();
}

void ListenModel::setHubObject(QObject* hub) {
    // An object that is not a Hub casts to null and so detaches the model.
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void ListenModel::attach(Hub* hub) {
    if (unwatch_) unwatch_();
    unwatch_ = nullptr;
    hub_ = hub;
    if (hub_) unwatch_ = hub_->neighbours().dictation.watch([this] { refresh(); });
    refresh();
}

void ListenModel::refresh() {
    // Without a hub the last text and bars stay, and changed() is not emitted.
    if (!hub_) return;
    const services::Dictation& d = hub_->neighbours().dictation;
    const std::string partial = d.partial();
    text_ = shownText(partial, d.handsFree());
    hint_ = partial.empty();
    bars_ = barHeights(d.levels());
    emit changed();
}

QVariantList ListenModel::barsValue() const {
    QVariantList out;
    for (double b : bars_)
        out.push_back(b);
    return out;
}
