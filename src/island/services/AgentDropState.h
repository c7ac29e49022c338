#pragma once
// Which AI service's chip a drag is over, shared by the chips of the Now tab's AI row and the
// service chips of the drop zone. A chip only ever clears its own id, so a drag moving from one
// chip to the next ends with the new one hot whichever of the two events comes first.
// Main thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>

class QJSEngine;
class QQmlEngine;

namespace agent_drop {

// The target after a chip for `id` reports that a drag is (`targeted`) or is no longer over it.
inline std::optional<std::string> after(const std::optional<std::string>& target, const std::string& id,
                                        bool targeted) {
    if (targeted) return id;
    if (target == id) return std::nullopt;
    return target;
}

} // namespace agent_drop

class AgentDropState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The id of the service whose chip a drag is over; empty when none.
    Q_PROPERTY(QString target READ target NOTIFY targetChanged)

public:
    static AgentDropState& shared();
    static AgentDropState* create(QQmlEngine*, QJSEngine*);
    // Not default-constructible, so that QML takes the shared instance from create() instead of
    // making one of its own; tests make their own with a parent (or none).
    explicit AgentDropState(QObject* parent) : QObject(parent) {}

    QString target() const { return target_ ? QString::fromStdString(*target_) : QString(); }
    const std::optional<std::string>& current() const { return target_; }

    // A chip's targeted state: reading it is whether the chip is hot; setting it follows the
    // rule above.
    Q_INVOKABLE bool isHot(const QString& id) const { return target_ && *target_ == id.toStdString(); }
    Q_INVOKABLE void setTargeted(const QString& id, bool targeted);

signals:
    void targetChanged();

private:
    std::optional<std::string> target_;
};
