#pragma once
// What the permissions window shows: the header's buddy and title, the rows' texts and states,
// the reopen note, the how-to line and the footer's main button, with the buttons' actions, all
// read from the walkthrough's model and the buddy. It tells the view only when something it
// shows changed. Main thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <string>

namespace setup {

class Setup;

class SetupViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    // One entry per permission in the window's order: id, title, why, symbol.
    Q_PROPERTY(QVariantList perms READ perms CONSTANT)
    // Each permission's id to its state's id ("allowed", "missing", "denied", "later"); a
    // permission the model has no state for is absent.
    Q_PROPERTY(QVariantMap states READ states NOTIFY changed)
    Q_PROPERTY(bool needsReopen READ needsReopen NOTIFY changed)
    Q_PROPERTY(QString howTo READ howTo NOTIFY changed)
    Q_PROPERTY(bool allDone READ allDone NOTIFY changed)
    Q_PROPERTY(QString mainTitle READ mainTitle NOTIFY changed)

public:
    struct Buddy {
        std::function<std::string()> name;
        std::function<std::string()> avatar;
    };
    SetupViewModel(Setup& setup, Buddy buddy, QObject* parent = nullptr);

    QString avatar() const { return avatar_; }
    QString title() const;
    QString subtitle() const;
    QVariantList perms() const;
    QVariantMap states() const { return states_; }
    bool needsReopen() const { return needsReopen_; }
    QString howTo() const { return howTo_; }
    bool allDone() const { return allDone_; }
    QString mainTitle() const;

    Q_INVOKABLE void allow(const QString& perm);
    Q_INVOKABLE void openSettings(const QString& perm);
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void skip();
    // "Start using …" finishes; "Allow everything" asks for everything.
    Q_INVOKABLE void mainPressed();

public slots:
    // The buddy was renamed or changed character.
    void refresh();

signals:
    void changed();

private:
    Setup& setup_;
    Buddy buddy_;
    QString name_, avatar_, howTo_;
    QVariantMap states_;
    bool needsReopen_ = false;
    bool allDone_ = false;
};

} // namespace setup
