#pragma once
// What the explanation card's views show, read from the explanation's properties (`answer`,
// `busy`, `question`, `image`, `shot`, `onDevice`, `seen`, `brainLabel`, `brainThinking`,
// `agents`) and laid out by the card's rules; the views' buttons call the explanation's
// operations through it. It follows the explanation's change signals, whatever object holds
// them. Main thread only.
#include "explain/ExplainLayout.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ExplainCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the card")
    Q_PROPERTY(QString answer READ answer NOTIFY changed)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QString shot READ shot NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool copyShown READ copyShown NOTIFY changed)
    // "status", "answer" or "notice".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool followUpRunning READ followUpRunning NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString excerpt READ excerpt NOTIFY changed)
    Q_PROPERTY(bool field READ field NOTIFY changed)
    Q_PROPERTY(QString lead READ lead NOTIFY changed)
    Q_PROPERTY(bool ring READ ring NOTIFY changed)
    // Maps of id, name, symbol, tint and primary: the first three services offered.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)

public:
    explicit ExplainCardModel(QObject* explanation = nullptr, QObject* parent = nullptr);

    void setExplanation(QObject* explanation);
    QObject* explanation() const { return source_; }
    // Moves the card's window with the pointer (a press on the card's background).
    std::function<void()> onMove;

    ExplainLayout::State state() const;
    const ExplainLayout::Shown& shown() const { return shown_; }

    QString answer() const;
    QString question() const;
    void setQuestion(const QString& q);
    bool busy() const { return state_.busy; }
    bool hasImage() const;
    QString shot() const;
    QString subtitle() const { return QString::fromStdString(shown_.subtitle); }
    bool copyShown() const { return shown_.copy; }
    QString body() const;
    QString status() const { return QString::fromStdString(shown_.status); }
    bool followUpRunning() const { return shown_.followUpRunning; }
    QString notice() const { return QString::fromStdString(shown_.notice); }
    QString excerpt() const { return QString::fromStdString(shown_.excerpt); }
    bool field() const { return shown_.field; }
    QString lead() const { return QString::fromStdString(shown_.lead); }
    bool ring() const { return shown_.ring; }
    QVariantList buttons() const { return buttons_; }

    Q_INVOKABLE void close();
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE void followUp();
    Q_INVOKABLE void handOff(const QString& agentId);
    Q_INVOKABLE void moveCard();

signals:
    void changed();

private slots:
    void refresh();

private:
    QVariant read(const char* name) const;
    void call(const char* method);

    QPointer<QObject> source_;
    ExplainLayout::State state_;
    ExplainLayout::Shown shown_;
    QVariantList buttons_;
    std::vector<QMetaObject::Connection> watched_;
};
