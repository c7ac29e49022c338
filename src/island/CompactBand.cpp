#include "island/CompactBand.h"

CompactBand::CompactBand(QObject* parent) : QObject(parent) {
    connect(this, &CompactBand::inputsChanged, this, &CompactBand::recompute);
    recompute();
}

void CompactBand::recompute() {
    BandModel::Inputs in;
    in.hasNotch = hasNotch_;
    in.onIsland = onIsland_;
    in.isHandle = isHandle_;
    in.cutWidth = cutWidth_;
    in.pillWidth = pillWidth_;
    in.earWidth = earWidth_;
    in.bandHeight = bandHeight_;
    if (hasLive_) in.liveId = liveId_.toStdString();
    in.buddy = buddy_;
    layout_ = BandModel::layout(in);
    emit layoutChanged();
}

QString CompactBand::content() const {
    switch (layout_.content) {
    case BandModel::Content::music:
        return QStringLiteral("music");
    case BandModel::Content::live:
        return QStringLiteral("live");
    case BandModel::Content::eyes:
        return QStringLiteral("eyes");
    case BandModel::Content::handleBar:
        return QStringLiteral("handleBar");
    case BandModel::Content::blank:
        break;
    }
    return QStringLiteral("blank");
}
