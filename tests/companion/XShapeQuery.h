#pragma once
// Reads a window's shape back from the X server for the desktop tests of windows that cut
// their shape: the number of rectangles of one kind (-1 when the server answers nothing) and,
// when asked, the box around them.
#include <QRect>
#include <cstdlib>
#include <xcb/shape.h>
#include <xcb/xcb.h>

inline int shapeRectsOf(xcb_connection_t* x, xcb_window_t w, xcb_shape_kind_t kind,
                        QRect* extents = nullptr) {
    auto* r = xcb_shape_get_rectangles_reply(x, xcb_shape_get_rectangles(x, w, kind), nullptr);
    const int n = r ? xcb_shape_get_rectangles_rectangles_length(r) : -1;
    if (r && extents) {
        QRect all;
        const auto* rects = xcb_shape_get_rectangles_rectangles(r);
        for (int i = 0; i < n; ++i)
            all |= QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        *extents = all;
    }
    std::free(r);
    return n;
}
