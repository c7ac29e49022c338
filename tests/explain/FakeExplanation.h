#pragma once
// An explanation as the card reads it: the properties the views bind to, set by the test, and
// the operations the card's buttons call, recorded.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class FakeExplanation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString answer MEMBER answer NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
    Q_PROPERTY(QString question MEMBER question NOTIFY questionChanged)
    Q_PROPERTY(QUrl image MEMBER image NOTIFY changed)
    Q_PROPERTY(QString shot MEMBER shot NOTIFY changed)
    Q_PROPERTY(bool onDevice MEMBER onDevice NOTIFY changed)
    Q_PROPERTY(QString seen MEMBER seen NOTIFY changed)
    Q_PROPERTY(QString brainLabel MEMBER brainLabel NOTIFY changed)
    Q_PROPERTY(QString brainThinking MEMBER brainThinking NOTIFY changed)
    Q_PROPERTY(QVariantList agents MEMBER agents NOTIFY changed)

public:
    QString answer, question, shot, seen, brainLabel, brainThinking;
    bool busy = false, onDevice = true;
    QUrl image;
    QVariantList agents;
    QStringList calls;

    // Sets what the test changed in one go, as the explanation notifies.
    void publish() { emit changed(); }
    static QVariantMap agent(const QString& id, const QString& name) {
        return {{"id", id}, {"name", name}, {"symbol", "sparkles"}, {"tint", "#D97757"}};
    }

    Q_INVOKABLE void close() { calls << "close"; }
    Q_INVOKABLE void copyAnswer() { calls << "copyAnswer"; }
    Q_INVOKABLE void followUp() { calls << "followUp:" + question; }
    Q_INVOKABLE void handOff(const QString& id) { calls << "handOff:" + id; }

signals:
    void changed();
    void questionChanged();
};
