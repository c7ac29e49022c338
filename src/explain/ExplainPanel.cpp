/*
 * Each showing works out the frame, builds the window if there is none, then places and presents
 * it before outside presses start to count. Esc and such presses only call the dismiss callback;
 * the fade-out starts in close().
 */
#include "explain/ExplainPanel.h"

#include "explain/ExplainLayout.h"
#include "island/FloatingCard.h"
#include "platform/Screens.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlEngine>
#include <QUrl>

ExplainPanel::ExplainPanel(Deps deps, QObject* parent)
    : QObject(parent), d_(std::move(deps)), model_(&d_.explanation) {
    model_.onMove = [this] {
        // The model exists before the window, so an early move is dropped.
        if (window_) window_->moveCard();
    };
}

ExplainPanel::~ExplainPanel() = default;

void ExplainPanel::present(geo::Point near) {
    const geo::Rect frame = ExplainLayout::cardFrame(near, d_.screens.screens(), d_.screens.mainIndex());
    if (!window_) {
        registerLookQml();
        registerSymbolsQml();
        window_ = std::make_unique<FloatingCard>(d_.stack, QStringLiteral("Tulo explains"), &d_.scheduler);
        window_->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The views hold a bare pointer to model_, which is declared before window_ and so
        // outlives it.
        window_->setInitialProperties({{QStringLiteral("card"), QVariant::fromValue<QObject*>(&model_)}});
        window_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Explain/ExplainCard.qml")));
        connect(window_.get(), &FloatingCard::escaped, this, [this] {
            if (d_.dismiss) d_.dismiss();
        });
    }
    window_->place(frame);
    window_->present(true, fadeIn);
    watching_ = true;
}

void ExplainPanel::close() {
    // Cleared first, so a press during the fade-out doesn't dismiss again.
    watching_ = false;
    if (window_) window_->dismiss(fadeOut);
}

bool ExplainPanel::visible() const {
    return window_ && window_->shown();
}

void ExplainPanel::pointerDown(bool onOwnWindow) {
    if (!watching_ || onOwnWindow) return;
    if (d_.dismiss) d_.dismiss();
}
