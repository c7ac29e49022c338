/*
 * Builds the fixed-size window around the QML view and shows or hides it on request. The
 * constructor creates the view model, hands it to the scene and loads the scene once. Later calls
 * reuse both, so hiding the window loses neither its position nor its content.
 */
#include "setup/SetupWindow.h"

#include "base/Log.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QUrl>

namespace setup {

SetupWindow::SetupWindow(Setup& setup, SetupViewModel::Buddy buddy)
    : model_(std::make_unique<SetupViewModel>(setup, std::move(buddy))),
      view_(std::make_unique<QQuickView>()) {
    // Both registrations and the import path come before setSource(), which resolves the scene's
    // imports.
    registerLookQml();
    registerSymbolsQml();
    view_->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view_->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    view_->setTitle(QStringLiteral("Tulo"));
    view_->setColor(Qt::black);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    view_->setMinimumSize(QSize(width, height));
    view_->setMaximumSize(QSize(width, height));
    view_->resize(width, height);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties take effect only when the root object is created, so they must be set
    // before setSource().
    view_->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}});
    view_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Setup/SetupView.qml")));
    // A scene that fails to load is logged, and the window object stays usable.
    if (view_->status() != QQuickView::Ready)
        for (const QQmlError& e : view_->errors())
            base::log("setup window: " + e.toString().toStdString());
}

// Defined here because destroying the unique_ptr needs the full QQuickView type, which the header
// only declares. The view is destroyed before the model it shows.
SetupWindow::~SetupWindow() = default;

void SetupWindow::present() {
    // Centred on the first call only, so a window the user has moved reappears where it was left.
    // The offset is half the size, 260 by 280.
    if (!placed_) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            view_->setPosition(area.center() - QPoint(width / 2, height / 2));
        }
        placed_ = true;
    }
    view_->show();
    view_->raise();
    view_->requestActivate();
}

void SetupWindow::close() {
    view_->hide();
}

bool SetupWindow::visible() const {
    return view_->isVisible();
}

} // namespace setup
