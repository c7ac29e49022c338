/*
 * Turns a left press and enough movement into one file drag, run by a replaceable starter. A press
 * on a local file URL arms `pressed_` and records the spot, moves are measured from there, and a
 * release or a lost grab disarms it.
 */
#include "island/FileDragSource.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>

namespace {

void platformDrag(FileDragSource& source, const QUrl& url) {
    // Qt deletes the drag object when the drag is over, and the drag owns its mime data, so
    // neither is freed here.
    auto* drag = new QDrag(&source);
    auto* mime = new QMimeData();
    mime->setUrls({url});
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

FileDragSource::Starter& starter() {
    static FileDragSource::Starter s = platformDrag;
    return s;
}

} // namespace

FileDragSource::FileDragSource(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void FileDragSource::setStarter(Starter s) {
    // An empty starter brings the platform drag back.
    starter() = s ? std::move(s) : Starter(platformDrag);
}

void FileDragSource::setUrl(const QUrl& url) {
    if (url == url_) return;
    url_ = url;
    emit urlChanged();
}

void FileDragSource::mousePressEvent(QMouseEvent* event) {
    if (!url_.isValid() || !url_.isLocalFile()) {
        event->ignore();
        return;
    }
    pressed_ = true;
    pressAt_ = event->position();
    event->accept();
}

void FileDragSource::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const double distance = (event->position() - pressAt_).manhattanLength();
    if (distance < QGuiApplication::styleHints()->startDragDistance()) return;
    // Disarmed before the starter runs, so a move delivered during the drag cannot start a second
    // one.
    pressed_ = false;
    ungrabMouse();
    emit dragStarted(url_);
    starter()(*this, url_);
}

void FileDragSource::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
}

void FileDragSource::mouseUngrabEvent() {
    pressed_ = false;
}
