#include "companion/VisitFigure.h"

#include "island/BoxBlur.h"

#include <QPainter>
#include <cmath>

VisitFigure::VisitFigure(QQuickItem* parent) : AvatarView(parent) {}

QImage VisitFigure::compose(Avatar avatar, double size, double bass, bool blink) {
    const QImage face = AvatarView::render(avatar, size, bass, blink);
    // The shadow: the face's own outline filled with its colour, blurred, at half strength.
    QImage shadow(face.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        const Color t = Avatars::tint(avatar);
        QPainter p(&shadow);
        p.drawImage(0, 0, face);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor::fromRgbF(float(t.r), float(t.g), float(t.b), float(shadowOpacity)));
    }
    BoxBlur::blur(shadow, shadowRadius);
    QPainter p(&shadow);
    p.drawImage(0, 0, face);
    p.end();
    return shadow;
}

void VisitFigure::paint(QPainter* painter) {
    if (image_.isNull() || builtAvatar_ != avatar() || builtSize_ != size() || builtBlink_ != blink() ||
        std::abs(builtBass_ - bass()) >= rebuildStep) {
        image_ = compose(avatar(), size(), bass(), blink());
        builtAvatar_ = avatar();
        builtSize_ = size();
        builtBass_ = bass();
        builtBlink_ = blink();
        ++rebuilds_;
    }
    painter->drawImage(QPointF((width() - image_.width()) / 2, (height() - image_.height()) / 2), image_);
}
