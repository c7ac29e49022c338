/*
 * Describes the connected screens in the app's global coordinates and tells one handler when they
 * change. The constructor hooks the screens already there and each one added later, and every
 * signal ends in changed(), which carries no detail, so the owner asks screens() again. screens()
 * and mainIndex() must keep the same order, the primary screen first, because the index refers to
 * that list.
 */
#include "platform/x11/QtScreens.h"

#include "platform/x11/Coordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

QtScreens::QtScreens(QObject* parent) : QObject(parent) {
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreens::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreens::changed);
}

void QtScreens::watch(QScreen* s) {
    connect(s, &QScreen::geometryChanged, this, &QtScreens::changed);
    // The available area can change alone, for example when a panel appears.
    connect(s, &QScreen::availableGeometryChanged, this, &QtScreens::changed);
}

void QtScreens::changed() {
    if (handler_) handler_();
}

void QtScreens::setChangedHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

QRect QtScreens::primaryGeometry() {
    QScreen* p = QGuiApplication::primaryScreen();
    return p ? p->geometry() : QRect();
}

std::optional<geo::Size> QtScreens::parseNotch(const QString& text) {
    const auto parts = text.trimmed().toLower().split(QLatin1Char('x'));
    if (parts.size() != 2) return std::nullopt;
    bool okW = false, okH = false;
    const double w = parts[0].toDouble(&okW);
    const double h = parts[1].toDouble(&okH);
    if (!okW || !okH || !(w > 0) || !(h > 0) || w > 4000 || h > 200) return std::nullopt;
    return geo::Size{w, h};
}

std::vector<ScreenDescription> QtScreens::screens() const {
    std::vector<ScreenDescription> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return out;
    const QRect origin = primary->geometry();
    auto list = QGuiApplication::screens();
    list.removeAll(primary);
    list.prepend(primary);
    for (QScreen* s : list) {
        ScreenDescription d;
        d.name = s->name().toStdString();
        d.frame = coords::toGlobal(QRectF(s->geometry()), origin);
        d.visibleFrame = coords::toGlobal(QRectF(s->availableGeometry()), origin);
        out.push_back(d);
    }
    // Read once per run; later changes to the variable have no effect.
    static const auto notch = parseNotch(qEnvironmentVariable("TULO_DEV_NOTCH"));
    if (notch && notch->width < out.front().frame.width) {
        auto& s = out.front();
        // On a 1920 wide screen at x 0, a 200 wide notch leaves 860 on each side: the left area
        // spans 0 to 860 and the right one 1060 to 1920. The areas hang from maxY, the top edge
        // here.
        const double side = (s.frame.width - notch->width) / 2;
        s.safeAreaTop = notch->height;
        s.auxiliaryTopLeftArea = geo::Rect{s.frame.x, s.frame.maxY() - notch->height, side, notch->height};
        s.auxiliaryTopRightArea =
            geo::Rect{s.frame.maxX() - side, s.frame.maxY() - notch->height, side, notch->height};
    }
    return out;
}

// The screen under the pointer. With Qt's list A, P, B and P primary, a pointer on B finds index 1
// in A, B and returns 2, its place in screens().
std::optional<std::size_t> QtScreens::mainIndex() const {
    QScreen* at = QGuiApplication::screenAt(QCursor::pos());
    if (!at) return std::nullopt;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (at == primary) return 0;
    auto list = QGuiApplication::screens();
    list.removeAll(primary);
    const auto i = list.indexOf(at);
    return i < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(i) + 1);
}

} // namespace platform
