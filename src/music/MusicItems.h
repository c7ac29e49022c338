#pragma once
// The music views' drawing: the artwork tile with its glow, the dancing buddy with its note,
// the level bars, one lyric line and the card's edge. Each draws from `views` (the model, the
// buddy's character and the frame clock); the animated ones hold the clock only while music
// plays and they are on screen, and otherwise stand still at their last moment.
#include "companion/AvatarView.h"
#include "island/FrameClock.h"
#include "music/MusicViews.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class MusicItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject* views READ views WRITE setViews NOTIFY viewsChanged)

public:
    explicit MusicItem(bool animated, QQuickItem* parent = nullptr);
    QObject* views() const;
    void setViews(QObject* views);
    music::MusicViews* slot() const { return views_; }
    // The moment drawn: the frame clock's while it runs, else the last one drawn.
    std::chrono::system_clock::time_point moment() const { return moment_; }
    bool holdsFrames() const { return hold_.held(); }

signals:
    void viewsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void refreshHold();
    bool playing() const;

private:
    bool animated_;
    QPointer<music::MusicViews> views_;
    std::chrono::system_clock::time_point moment_ = std::chrono::system_clock::now();
    FrameHold hold_;
    QMetaObject::Connection frame_;
    std::vector<QMetaObject::Connection> watched_;
};

class MusicArt : public MusicItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
public:
    explicit MusicArt(QQuickItem* parent = nullptr);
    double size() const { return size_; }
    void setSize(double s);
    void paint(QPainter* painter) override;
    // The side the item takes: room for the glow that swells past the frame.
    static double canvasSide(double size) { return (size + 8) * 1.6; }
signals:
    void sizeChanged();

private:
    double size_ = 20;
    QImage glow_;
    double glowBass_ = -1;
    QRgb glowColor_ = 0;
};

class TuloVibe : public MusicItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
public:
    explicit TuloVibe(QQuickItem* parent = nullptr);
    double size() const { return size_; }
    void setSize(double s);
    void paint(QPainter* painter) override;
    static double canvasSide(double size);
signals:
    void sizeChanged();

private:
    double size_ = 18;
    AvatarView::Cache cache_;
};

class MusicBars : public MusicItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY shapeChanged)
    Q_PROPERTY(double barHeight READ barHeight WRITE setBarHeight NOTIFY shapeChanged)
public:
    explicit MusicBars(QQuickItem* parent = nullptr);
    int count() const { return count_; }
    void setCount(int c);
    double barHeight() const { return height_; }
    void setBarHeight(double h);
    // The bars' heights for the moment drawn.
    std::vector<double> heights() const;
    void paint(QPainter* painter) override;
signals:
    void shapeChanged();

private:
    int count_ = 5;
    double height_ = 14;
};

// One line of text in the system font, semi-bold, painted with a gradient from white to `tint`;
// shrunk to 75 % of its size before it is cut with an ellipsis.
class LyricText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
    Q_PROPERTY(double drawnSize READ drawnSize NOTIFY changed)
    Q_PROPERTY(bool elided READ elided NOTIFY changed)
public:
    explicit LyricText(QQuickItem* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& t);
    double size() const { return size_; }
    void setSize(double s);
    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    double drawnSize() const;
    bool elided() const;
    void paint(QPainter* painter) override;
signals:
    void changed();

private:
    QString text_;
    double size_ = 12;
    QColor tint_ = Qt::white;
};

// The card's 0.8-point edge: a rounded rectangle stroked with a gradient from `tint` at 0.45 to
// white at 0.04, left to right.
class CardEdge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
public:
    explicit CardEdge(QQuickItem* parent = nullptr);
    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    void paint(QPainter* painter) override;
signals:
    void tintChanged();

private:
    QColor tint_ = Qt::white;
};
