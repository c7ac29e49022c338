#pragma once
// What the listening view shows while a take is heard: the running transcript (its last 90
// characters after "…" when longer) or a dim hint, the heights of the level meter's bars, and
// its check mark, which ends the take. Follows dictation's changes. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <string>
#include <vector>

class Hub;
namespace services {
class Dictation;
}

class ListenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // The hint, not the transcript: drawn dim.
    Q_PROPERTY(bool hint READ hint NOTIFY changed)
    // The meter's bars, oldest first, in points.
    Q_PROPERTY(QVariantList bars READ barsValue NOTIFY changed)

public:
    static constexpr int textLimit = 90;
    static constexpr int barCount = 20;
    static constexpr double barMax = 22, barMin = 2.5;

    explicit ListenModel(QObject* parent = nullptr);
    ~ListenModel() override;

    // The pure rules, for any caller.
    static QString shownText(const std::string& partial, bool handsFree);
    static std::vector<double> barHeights(const std::vector<double>& levels);

    QString text() const { return text_; }
    bool hint() const { return hint_; }
    const std::vector<double>& bars() const { return bars_; }
    Q_INVOKABLE void finish();

    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    void attach(Hub* hub);

signals:
    void hubChanged();
    void changed();

private:
    void refresh();
    QVariantList barsValue() const;

    QPointer<Hub> hub_;
    std::function<void()> unwatch_;
    QString text_ = QStringLiteral("Listening…");
    bool hint_ = true;
    std::vector<double> bars_;
};
