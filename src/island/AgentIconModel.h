#pragma once
// What an AI service's small picture shows: its desktop app's icon when that app is installed
// and gives one, else nothing (the view draws the service's symbol in a tinted circle).
// Also the one form in which views get a service: a map of id, name, symbol, tint, appID,
// installed and lastTitle. Main thread only.
#include "island/services/AiServices.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A service as the views read it (appID and lastTitle empty when absent).
QVariantMap agentValue(const services::ShownAgent& agent);

class AgentIconModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY changed)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY changed)
    Q_PROPERTY(QImage icon READ icon NOTIFY changed)

public:
    explicit AgentIconModel(QObject* parent = nullptr) : QObject(parent) {}

    QString appID() const { return appID_; }
    void setAppID(const QString& id);
    bool hasIcon() const { return !icon_.isNull(); }
    QImage icon() const { return icon_; }

signals:
    void changed();

private:
    QString appID_;
    QImage icon_;
};
