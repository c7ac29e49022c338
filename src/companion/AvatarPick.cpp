/*
 * Holds the chosen character and offers the character data to QML as Qt types. Changes from tiles
 * and from code both end in `setPick`, so they notify alike.
 */
#include "companion/AvatarPick.h"

#include "base/Text.h"

#include <QColor>

AvatarPick::AvatarPick(Avatar start, QObject* parent) : QObject(parent), pick_(start) {}

void AvatarPick::setPick(Avatar a) {
    const Avatar previous = pick_;
    // Picking the same character again is silent, which also ends binding loops.
    if (a == previous) return;
    // Stored before the signal and the callback, so both see the new value when they read the pick
    // back.
    pick_ = a;
    emit pickChanged();
    if (changed) changed(previous, a);
}

QString AvatarPick::pickId() const {
    return base::text::toQString(Avatars::id(pick_));
}

void AvatarPick::setPickId(const QString& id) {
    setPick(Avatars::orTulo(base::text::fromQString(id)));
}

QStringList AvatarPick::avatars() const {
    QStringList out;
    for (Avatar a : Avatars::allCases)
        out << base::text::toQString(Avatars::id(a));
    return out;
}

QString AvatarPick::defaultName(const QString& id) const {
    return base::text::toQString(Avatars::defaultName(Avatars::orTulo(base::text::fromQString(id))));
}

QString AvatarPick::blurb(const QString& id) const {
    return base::text::toQString(Avatars::blurb(Avatars::orTulo(base::text::fromQString(id))));
}

QColor AvatarPick::tint(const QString& id) const {
    const Color c = Avatars::tint(Avatars::orTulo(base::text::fromQString(id)));
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}
