/*
 * Cuts a stretch out of a path by walking it as a polyline and measuring length along the way. It
 * gathers the points, sums their distances, turns the two fractions into distances, and copies the
 * segments or parts of segments between them. An empty range or a path without length gives an
 * empty path.
 */
#include "island/PathTrim.h"

#include <QLineF>
#include <algorithm>
#include <vector>

namespace PathTrim {

QPainterPath trimmed(const QPainterPath& path, double from, double to) {
    QPainterPath out;
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (to <= from) return out;
    // Flattened to a polyline of short segments; the curves of the island are gentle.
    std::vector<QPointF> points;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        for (const QPointF& p : poly)
            if (points.empty() || points.back() != p) points.push_back(p);
    if (points.size() < 2) return out;
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += QLineF(points[i - 1], points[i]).length();
    if (total <= 0) return out;
    const double a = from * total;
    const double b = to * total;
    double at = 0;
    bool started = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QLineF seg(points[i - 1], points[i]);
        const double len = seg.length();
        const double end = at + len;
        // Takes the segments that overlap the stretch from a to b; the test of len also guards the
        // divisions below. With segments of 10 and 30 and fractions 0.125 and 0.5, a is 5 and b is
        // 20: the first is drawn from its middle to its end, the second over its first third.
        if (len > 0 && end >= a && at <= b) {
            const double t0 = std::max(0.0, (a - at) / len);
            const double t1 = std::min(1.0, (b - at) / len);
            // Only the first piece moves the pen. Later ones continue from the last point, so the
            // result is one connected line.
            if (!started) {
                out.moveTo(seg.pointAt(t0));
                started = true;
            }
            out.lineTo(seg.pointAt(t1));
        }
        at = end;
        if (at > b) break;
    }
    return out;
}

} // namespace PathTrim
