/*
 * Exposes the shared colours, accent and spring to QML. Colours are converted on each read, while
 * the spring is sampled through a plain function over its cached settle time. Each object enters a
 * shared list on construction and leaves it on destruction, and accent changes are sent through
 * that list.
 */
#include "shell/style/LookQml.h"

#include "shell/style/Accent.h"
#include "shell/style/Look.h"
#include "shell/style/Spectrum.h"
#include "base/Text.h"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Live instances, one per QML engine; main thread only, like the accent itself.
std::vector<LookQml*>& instances() {
    static std::vector<LookQml*> list;
    return list;
}

double settleSeconds() {
    // Cached because settleDuration() searches numerically, while the easing function needs the
    // result for every sample.
    static const double seconds = Look::spring().settleDuration();
    return seconds;
}

// QEasingCurve takes a plain function: progress 0...1 over the settle time.
qreal springProgress(qreal progress) {
    if (progress <= 0) return 0;
    // At the settle time the spring may still be off by the tolerance, so the end is pinned to
    // exactly 1 and animations land on their target.
    if (progress >= 1) return 1;
    return Look::spring().value(progress * settleSeconds());
}

} // namespace

LookQml::LookQml(QObject* parent) : QObject(parent) {
    instances().push_back(this);
}

LookQml::~LookQml() {
    // Without this, notifyAccentChanged() would find a dangling pointer in the list.
    std::erase(instances(), this);
}

QColor LookQml::card() const {
    return toQColor(Look::card());
}
QColor LookQml::line() const {
    return toQColor(Look::line());
}
QColor LookQml::dim() const {
    return toQColor(Look::dim());
}
QColor LookQml::faint() const {
    return toQColor(Look::faint());
}
QColor LookQml::red() const {
    return toQColor(Look::red());
}
QColor LookQml::green() const {
    return toQColor(Look::green());
}
QColor LookQml::pink() const {
    return toQColor(Look::pink());
}
QColor LookQml::accent() const {
    return toQColor(Accent::color());
}

QList<QColor> LookQml::spectrum(const QString& name) const {
    QList<QColor> out;
    for (const Color& c : Spectrum::named(base::text::fromQString(name)))
        out.append(toQColor(c));
    return out;
}

QEasingCurve LookQml::springEasing() {
    QEasingCurve curve;
    curve.setCustomType(springProgress);
    return curve;
}

int LookQml::springDurationMs() {
    // Rounded to the nearest millisecond, since QML durations are whole numbers.
    return static_cast<int>(std::lround(settleSeconds() * 1000));
}

void LookQml::notifyAccentChanged() {
    // A slot may create or destroy an engine: walk a copy and skip instances gone meanwhile.
    const auto list = instances();
    // The check compares addresses only, so a deleted instance is not dereferenced.
    for (LookQml* look : list) {
        if (std::find(instances().begin(), instances().end(), look) != instances().end())
            emit look->accentChanged();
    }
}

void registerLookQml() {
    // The static's initialiser runs once, which makes repeated calls harmless.
    static const bool registered = [] {
        qmlRegisterSingletonType<LookQml>("Tulo.Style", 1, 0, "Look",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new LookQml; });
        return true;
    }();
    (void)registered;
}
