#pragma once
// A drop target of the island's views: the whole island, or one AI chip inside it. It takes a
// drag only when it offers a type the target takes, and copies what it takes into drop items
// while the drag's own event runs: on X11 the data is fetched from the source during the drag's
// events, and asked for again at the drop it can come back empty. A target on top (a chip) that
// takes the drag hides it from the target under it (the island). Main thread only.
#include "island/DropRead.h"
#include "island/services/CaptureServices.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QMimeData;

class DropTarget : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY kindChanged)
    Q_PROPERTY(bool containsDrag READ containsDrag NOTIFY containsDragChanged)
    // Set by the dropped() handler: whether the drop was taken.
    Q_PROPERTY(bool taken READ taken WRITE setTaken)

public:
    enum Kind { Island, Chip };
    Q_ENUM(Kind)

    explicit DropTarget(QQuickItem* parent = nullptr);

    DropRead::Target target() const {
        return kind_ == Chip ? DropRead::Target::chip : DropRead::Target::island;
    }
    bool containsDrag() const { return containsDrag_; }
    bool taken() const { return taken_; }
    void setTaken(bool taken) { taken_ = taken; }
    // What the drop being handled carries (during dropped(); empty when nothing usable came).
    const std::vector<services::DropItem>& items() const { return dropped_; }

    // What a target takes of a drag's data, bounded.
    static DropRead::Result copy(const QMimeData& data, DropRead::Target target,
                                 const DropRead::Limits& limits = {});

signals:
    void kindChanged();
    void containsDragChanged();
    void dropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int kindValue() const { return kind_; }
    void setKindValue(int kind);
    void setContains(bool on);

    Kind kind_ = Island;
    bool containsDrag_ = false;
    bool taken_ = false;
    std::vector<services::DropItem> entered_; // copied when the drag came in
    std::vector<services::DropItem> dropped_;
};
