#pragma once
// The visiting buddy as the strip draws it: the character's face with a soft shadow in its own
// colour behind it. Both are kept as images and made again only when the face changes (its
// character, size, blink, or its bass by AvatarView::rebuildStep), so moving and tilting the
// item each frame costs no painting.
#include "companion/AvatarView.h"

#include <QColor>
#include <QImage>

class VisitFigure : public AvatarView {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double shadowRadius = 6;
    static constexpr double shadowOpacity = 0.5;

    explicit VisitFigure(QQuickItem* parent = nullptr);

    // The face and its shadow on one transparent square of canvasSide(size), centred.
    static QImage compose(Avatar avatar, double size, double bass, bool blink);

    void paint(QPainter* painter) override;
    long long rebuilds() const { return rebuilds_; }

private:
    QImage image_;
    Avatar builtAvatar_ = Avatar::tulo;
    double builtSize_ = -1, builtBass_ = 0;
    bool builtBlink_ = false;
    long long rebuilds_ = 0;
};
