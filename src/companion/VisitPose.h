/*
 * Makes the pure walk function usable from QML bindings. A real change of time or width recomputes
 * one stored pose, and the figure's and bubble's properties are read from that pose, so they
 * belong to the same moment.
 */
#pragma once
// The walk's numbers for the strip's view: set `t` and `width`, read the figure's place, tilt and
// pulse and the bubble's opacity (VisitWalk::at).
#include "companion/VisitWalk.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class VisitPose : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double x READ x NOTIFY changed)
    Q_PROPERTY(double y READ y NOTIFY changed)
    Q_PROPERTY(double tilt READ tilt NOTIFY changed)
    Q_PROPERTY(double pulse READ pulse NOTIFY changed)
    Q_PROPERTY(bool bubbleShown READ bubbleShown NOTIFY changed)
    Q_PROPERTY(double bubbleOpacity READ bubbleOpacity NOTIFY changed)

public:
    explicit VisitPose(QObject* parent = nullptr) : QObject(parent) {}

    double t() const { return t_; }
    void setT(double v) {
        if (v == t_) return;
        t_ = v;
        update();
    }
    double width() const { return width_; }
    void setWidth(double v) {
        if (v == width_) return;
        width_ = v;
        update();
    }
    double x() const { return pose_.x; }
    double y() const { return pose_.y; }
    double tilt() const { return pose_.tilt; }
    double pulse() const { return pose_.pulse; }
    bool bubbleShown() const { return pose_.bubble.has_value(); }
    // Reads 0 both without a bubble and at a fully faded one; bubbleShown tells the two apart.
    double bubbleOpacity() const { return pose_.bubble.value_or(0); }

signals:
    void changed();

private:
    // The pose is stored before the signal goes out, because listeners read the getters back while
    // handling it.
    void update() {
        pose_ = VisitWalk::at(t_, width_);
        emit changed();
    }
    double t_ = 0, width_ = 0;
    // Starts as the walk's own first pose, so y is 64 and x is -40 before either setter runs.
    VisitWalk::Pose pose_ = VisitWalk::at(0, 0);
};
