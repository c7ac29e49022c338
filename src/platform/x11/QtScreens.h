#pragma once
// Screens from Qt. Linux screens have no notch; for trying the notch layouts by hand the
// developer variable TULO_DEV_NOTCH=<width>x<height> (for example 200x38) makes the primary
// screen report a notch of that size at its top centre.
#include "platform/Screens.h"

#include <QObject>
#include <QRect>

class QScreen;

namespace platform {

class QtScreens final : public QObject, public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);
    std::vector<ScreenDescription> screens() const override;
    std::optional<std::size_t> mainIndex() const override;
    void setChangedHandler(std::function<void()> handler) override;

    // The primary screen's geometry in Qt coordinates (the origin of the conversions).
    static QRect primaryGeometry();
    // Parses TULO_DEV_NOTCH's value; nullopt when it is not "<w>x<h>" with both above 0.
    static std::optional<geo::Size> parseNotch(const QString& text);

private:
    void watch(QScreen* screen);
    void changed();
    std::function<void()> handler_;
};

} // namespace platform
