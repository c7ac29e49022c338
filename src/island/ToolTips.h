#pragma once
// Tooltips of the island's views as the desktop's own tooltip windows: the island window is
// clipped to the island and takes input only on its body, so a tip drawn inside it would be
// cut off. QML calls hover() from a HoverHandler; the tip shows at the pointer after the
// desktop's delay and hides on leaving. Texts are plain: they can come from the user's
// settings (recipe names), and the tooltip would otherwise guess rich text.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class ToolTips : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ToolTips(QObject* parent = nullptr);

    Q_INVOKABLE void hover(QQuickItem* item, const QString& text, bool inside);
    // The rich text a plain text is shown as: escaped, so nothing in it is markup.
    static QString markup(const QString& plain);
    // The desktop's delay before a tip shows, in milliseconds.
    static int delay();

private:
    void show();
    // The tip's item went away (the panel closed under the pointer): no leave event will come.
    void itemGone();

    QTimer wait_;
    QPointer<QQuickItem> item_;
    QMetaObject::Connection gone_;
    QMetaObject::Connection hidden_;
    QString text_;
};
