#pragma once
// Makes whatever it wraps a drag source for one file: dragging anywhere on it (beyond the
// platform's drag distance) drags the file out, by its URL, also when the file is gone.
// Children that take the pointer themselves (buttons) keep working.
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class FileDragSource : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)

public:
    // Starts the platform drag; tests replace it to see which file would be dragged.
    using Starter = std::function<void(FileDragSource& source, const QUrl& url)>;

    explicit FileDragSource(QQuickItem* parent = nullptr);

    QUrl url() const { return url_; }
    void setUrl(const QUrl& url);

    static void setStarter(Starter starter);

signals:
    void urlChanged();
    void dragStarted(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    QUrl url_;
    QPointF pressAt_;
    bool pressed_ = false;
};
