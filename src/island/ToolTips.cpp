/*
 * Shows a tooltip after a delay for the item under the pointer. Entering an item stores it with
 * its text and starts the single-shot timer, whose timeout calls show. Leaving, hiding or
 * destroying the item ends in itemGone, which stops the timer and hides the tip.
 */
#include "island/ToolTips.h"

#include <QApplication>
#include <QCursor>
#include <QQuickItem>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

ToolTips::ToolTips(QObject* parent) : QObject(parent) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &ToolTips::show);
}

QString ToolTips::markup(const QString& plain) {
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

int ToolTips::delay() {
    // The widgets' style knows the desktop's tooltip delay; without an application of widgets
    // there is no tooltip window at all.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app ? QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) : 700;
}

void ToolTips::hover(QQuickItem* item, const QString& text, bool inside) {
    if (!inside) {
        // A late leave is ignored once another item has been entered, so moving from A to B keeps
        // B's tip even if A's leave comes second.
        if (item_ == item || !item_) itemGone();
        return;
    }
    disconnect(gone_);
    disconnect(hidden_);
    item_ = item;
    text_ = text;
    if (item) {
        gone_ = connect(item, &QObject::destroyed, this, &ToolTips::itemGone);
        hidden_ = connect(item, &QQuickItem::visibleChanged, this, [this] {
            if (item_ && !item_->isVisible()) itemGone();
        });
    }
    if (text.trimmed().isEmpty()) {
        // The wait of the previous item may still be running and would end in show with this blank
        // text.
        wait_.stop();
        return;
    }
    wait_.start(delay());
}

void ToolTips::itemGone() {
    disconnect(gone_);
    disconnect(hidden_);
    wait_.stop();
    item_ = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QToolTip::hideText();
}

void ToolTips::show() {
    if (!item_ || !item_->isVisible() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QToolTip::showText(QCursor::pos(), markup(text_));
}
