#include "companion/PickerWidget.h"

#include "base/Log.h"
#include "companion/AvatarPick.h"
#include "shell/style/SymbolsQml.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QUrl>

namespace companion {

QWidget* pickerWidget(AvatarPick& pick, QWidget* parent) {
    registerSymbolsQml();
    auto* view = new QQuickWidget(parent);
    view->setObjectName(QStringLiteral("picker"));
    view->setFocusPolicy(Qt::NoFocus); // a click on a tile leaves the keyboard in the name field
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    // The tiles draw light text for the island's dark panels: they keep a dark ground in the
    // window's light one.
    view->setClearColor(QColor(0x1C, 0x1C, 0x1E));
    // The picker's model is a required property: it has to be there when the row is made.
    const QUrl url(QStringLiteral("qrc:/qt/qml/Tulo/Companion/AvatarPicker.qml"));
    auto* component = new QQmlComponent(view->engine(), url, view);
    QObject* row = component->createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&pick)}});
    if (row == nullptr)
        base::log("the character picker did not load: " + component->errorString().toStdString());
    view->setContent(url, component, row);
    return view;
}

} // namespace companion
