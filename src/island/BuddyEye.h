#pragma once
// One of the buddy's eyes: follows the pointer anywhere on the screen, blinks, sleeps while the
// user is away and shows the buddy's mood, glowing in the accent colour. Both eyes share one
// on-demand frame clock, woken by pointer motion, a change of the moods and the times at which
// an eye changes by itself (its blinks, the sleepy "z", the user counting as away), so a still
// pointer costs no frames between blinks; an eye repaints only when its drawing changed, and
// while the pointer moves only once the pupil has moved half a point (exactly once it rests).
#include "island/EyeModel.h"
#include "island/FrameClock.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Hub;

class BuddyEye : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // When set, the mood, the accent and the island's place on screen follow this hub.
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHub NOTIFY hubChanged)
    // Horizontal distance of this eye from the island's centre on screen; negative on the left.
    Q_PROPERTY(double screenOffset READ screenOffset WRITE setScreenOffset NOTIFY inputsChanged)
    // The hub's mood and the buddy's resting mood (calm or tired), as Mood values.
    Q_PROPERTY(int mood READ mood WRITE setMood NOTIFY inputsChanged)
    Q_PROPERTY(int restingMood READ restingMood WRITE setRestingMood NOTIFY inputsChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY inputsChanged)
    // The island's place on screen (points, y up): its centre, the top of its screen, the notch height.
    Q_PROPERTY(double centerX READ centerX WRITE setCenterX NOTIFY inputsChanged)
    Q_PROPERTY(double screenTop READ screenTop WRITE setScreenTop NOTIFY inputsChanged)
    Q_PROPERTY(double cutHeight READ cutHeight WRITE setCutHeight NOTIFY inputsChanged)

public:
    explicit BuddyEye(QQuickItem* parent = nullptr);

    QObject* hubObject() const;
    void setHub(QObject* hub);

    double screenOffset() const { return screenOffset_; }
    void setScreenOffset(double v);
    int mood() const { return static_cast<int>(mood_); }
    void setMood(int v);
    int restingMood() const { return static_cast<int>(resting_); }
    void setRestingMood(int v);
    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    double centerX() const { return centerX_; }
    void setCenterX(double v);
    double screenTop() const { return screenTop_; }
    void setScreenTop(double v);
    double cutHeight() const { return cutHeight_; }
    void setCutHeight(double v);

    // Where the buddy's resting mood comes from (the buddy's energy); read at each frame, so at
    // every blink at the latest. Unset, the resting mood is the `restingMood` property.
    static void setRestingMoodSource(std::function<std::optional<Mood>()> source);

    // Tests and benchmarks run the eye on a clock of their own.
    void setClock(FrameClock* clock);
    bool isRight() const { return screenOffset_ > 0; }
    Mood shownMood() const { return shown_; }
    const EyeModel::Drawing& drawing() const { return drawing_; }
    long long repaints() const { return repaints_; }
    // Frames whose drawing differed from the one before (each asks for one repaint).
    long long changes() const { return changes_; }

    void paint(QPainter* painter) override;

    // An eye's glow, kept between frames: it is cast by the white of the eye (the pupil inside
    // it adds nothing), so it is blurred afresh only when that shape, the tint or the place
    // changes, not at every move of the pupil.
    struct Glow {
        EyeModel::Drawing shape;
        QRgb tint = 0;
        QPointF centre;
        qreal dpr = 0;
        QImage image;
        long long casts = 0; // how often the glow was blurred afresh
    };

    // Draws one eye centred at `centre` with its glow, reusing `glow` where it still holds.
    static void paintEye(QPainter& painter, QPointF centre, const EyeModel::Drawing& drawing,
                         const QColor& tint, Glow& glow);

signals:
    void hubChanged();
    void inputsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void onFrame();
    void refresh();
    void updateHold();
    FrameClock& clock() const;
    void pull();

    Hub* hub_ = nullptr;

    double screenOffset_ = 0;
    Mood mood_ = Mood::calm;
    Mood resting_ = Mood::calm;
    Mood shown_ = Mood::calm;
    QColor tint_ = QColor(0xF2, 0xF2, 0xF7);
    double centerX_ = 0;
    double screenTop_ = 0;
    double cutHeight_ = 0;
    FrameClock* clock_ = nullptr;
    FrameHold hold_;
    QMetaObject::Connection frameConnection_;
    EyeModel::Drawing drawing_;
    bool painted_ = false;
    long long repaints_ = 0;
    long long changes_ = 0;
    Glow glow_;
};
