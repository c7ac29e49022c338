#pragma once
// What the panel's top bar shows and does: the tab buttons, the flexible space beside the
// notch, the microphone button (its symbol, text and fill) and the settings button. The mic
// state is polled by its service and published by nobody, so it is re-read on every tick and
// notifies only when it changed. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <string>

class Hub;

class PanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(double spacerMinimum READ spacerMinimum NOTIFY changed)
    Q_PROPERTY(double topHeight READ topHeight NOTIFY changed)
    // "muted", "live" or "idle": muted wins over a microphone or camera in use.
    Q_PROPERTY(QString micState READ micState NOTIFY changed)
    Q_PROPERTY(QString micText READ micText NOTIFY changed)
    Q_PROPERTY(QString micSymbol READ micSymbol NOTIFY changed)
    Q_PROPERTY(QString micTooltip READ micTooltip CONSTANT)
    Q_PROPERTY(QString studioTooltip READ studioTooltip CONSTANT)

public:
    explicit PanelModel(QObject* parent = nullptr);
    explicit PanelModel(Hub& hub, QObject* parent = nullptr);

    // Opens the settings page; the app sets it (it collapses the island first, then opens the
    // page). Without it the button only collapses the island.
    static void setStudioOpener(std::function<void(Hub&)> open);

    QStringList tabs() const;
    double spacerMinimum() const { return spacerMinimum_; }
    double topHeight() const { return topHeight_; }
    QString micState() const { return QString::fromLatin1(micState_); }
    QString micText() const;
    QString micSymbol() const;
    static QString micTooltip() { return QStringLiteral("Mute your mic in every app (⌃⌥X)"); }
    static QString studioTooltip() { return QStringLiteral("Tulo Studio"); }

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void openStudio();
    // Any tap in the panel: the interaction that keeps a tapped-open panel from its idle close.
    Q_INVOKABLE void touched();

public slots:
    void refresh();

signals:
    void hubChanged();
    void changed();

private:
    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    void attach(Hub* hub);

    QPointer<Hub> hub_;
    const char* micState_ = "idle";
    double spacerMinimum_ = 24;
    double topHeight_ = 0;
};
