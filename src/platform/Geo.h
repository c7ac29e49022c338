#pragma once
// Plain lengths, points and rectangles in points. Which way y runs is up to the user of the value:
// the logic's global coordinates have the origin at the bottom left of the primary screen, y up.
namespace geo {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    bool isZero() const { return width == 0 && height == 0; }
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    Size size() const { return {width, height}; }
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    // The smallest rectangle holding both.
    Rect united(const Rect& o) const {
        const double x0 = x < o.x ? x : o.x;
        const double y0 = y < o.y ? y : o.y;
        const double x1 = maxX() > o.maxX() ? maxX() : o.maxX();
        const double y1 = maxY() > o.maxY() ? maxY() : o.maxY();
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace geo
