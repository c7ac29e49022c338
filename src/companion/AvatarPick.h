#pragma once
// The character choice of one naming dialog, shared by the host and the picker's tiles. The
// host's `changed` runs once, synchronously, for each real change, from a tile or from code.
#include "companion/Avatar.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AvatarPick : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host")
    // The chosen character's identifier; an unknown one picks Tulo.
    Q_PROPERTY(QString pick READ pickId WRITE setPickId NOTIFY pickChanged)
    // The characters' identifiers in their order, for the row of tiles.
    Q_PROPERTY(QStringList avatars READ avatars CONSTANT)

public:
    explicit AvatarPick(Avatar start, QObject* parent = nullptr);

    Avatar pick() const { return pick_; }
    void setPick(Avatar a);
    QString pickId() const;
    void setPickId(const QString& id);
    QStringList avatars() const;

    Q_INVOKABLE QString defaultName(const QString& id) const;
    Q_INVOKABLE QString blurb(const QString& id) const;
    Q_INVOKABLE QColor tint(const QString& id) const;

    // (previous, new); empty at creation.
    std::function<void(Avatar, Avatar)> changed;

signals:
    void pickChanged();

private:
    Avatar pick_;
};
