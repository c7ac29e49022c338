/*
 * Turns a character, a size and a music level into a flat list of shapes, without drawing anything
 * itself. face() picks the character's recipe and appends its parts from back to front, so the
 * order of the push_back calls is the stacking order. It takes the head from head() and, for two
 * of the characters, the eyes from happyEyes(), so a change there shows in the whole face too. No
 * state is kept between calls.
 */
#include "companion/FaceModel.h"

#include "shell/style/Look.h"

#include <algorithm>

namespace FaceModel {

namespace {

const Color ink = Color::hex("#0E1014");
const Color led = Color::hex("#5CF2FF");
const Color fur = Color::hex("#FF9A3C");

// Replaces the colour's alpha and does not multiply it, so an already translucent colour loses its
// old value.
Color withOpacity(Color c, double a) {
    c.a = a;
    return c;
}

Primitive filled(Shape shape, double w, double h, double dx, double dy, Color fill) {
    Primitive p;
    p.shape = shape;
    p.width = w;
    p.height = h;
    p.dx = dx;
    p.dy = dy;
    p.fill = fill;
    return p;
}

// As wide and high as a gradient head at rest. The music level changes the blur alone, from 3 at b
// = 0 to 7 at b = 1.
Primitive glow(double s, double b, Color c) {
    Primitive p = filled(Shape::ellipse, s, 0.85 * s, 0, 0, withOpacity(c, 0.45));
    p.blur = 3 + 4 * b;
    return p;
}

Primitive gradientHead(double s, double b, Color top, Color bottom) {
    Primitive p = filled(Shape::ellipse, s * (1 + 0.12 * b), 0.85 * s * (1 - 0.1 * b), 0, 0, top);
    p.gradientBottom = bottom;
    return p;
}

} // namespace

// Each eye's centre lies half an eye plus half the gap from dx: e = 100 gives eyes 22 wide,
// centred 21 to either side, with 20 between them. The stroke is 8 there and never thinner than 1,
// so small faces keep visible eyes.
std::vector<Primitive> happyEyes(double e, Color c, double dx, double dy) {
    const double w = 0.22 * e;
    const double half = (w + 0.2 * e) / 2;
    std::vector<Primitive> out;
    for (double side : {-1.0, 1.0}) {
        Primitive p = filled(Shape::happyArc, w, 0.12 * e, dx + side * half, dy, c);
        p.stroke = std::max(0.08 * e, 1.0);
        out.push_back(p);
    }
    return out;
}

Primitive head(Avatar avatar, double s, double b) {
    switch (avatar) {
    case Avatar::tulo:
        return gradientHead(s, b, Color::white(0.95), Look::pink());
    case Avatar::jax:
        return gradientHead(s, b, Color::hex("#BFE8FF"), Color::hex("#3D7BFF"));
    case Avatar::miso:
        return gradientHead(s, b, Color::hex("#FFE2BF"), fur);
    case Avatar::byte: {
        Primitive p = filled(Shape::roundedRect, s * (1 + 0.08 * b), 0.78 * s * (1 - 0.06 * b), 0, 0,
                             Color::hex("#F4F6F9"));
        p.corner = 0.24 * s;
        p.gradientBottom = Color::hex("#8E98A5");
        return p;
    }
    }
    // Reached when the value matches no case: the result is a default primitive of zero size.
    return {};
}

std::vector<Primitive> face(Avatar avatar, double s, double b, bool blink) {
    std::vector<Primitive> out;
    auto add = [&out](const std::vector<Primitive>& more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    switch (avatar) {
    case Avatar::tulo:
        out.push_back(glow(s, b, Look::pink()));
        out.push_back(head(avatar, s, b));
        add(happyEyes(s, Color{0, 0, 0, 0.8}, 0, -0.04 * s));
        break;
    case Avatar::jax: {
        out.push_back(glow(s, b, Color::hex("#4DA3FF")));
        out.push_back(head(avatar, s, b));
        out.push_back(filled(Shape::capsule, 0.78 * s, 0.3 * s, 0, -0.34 * s, ink));
        out.push_back(filled(Shape::capsule, 0.34 * s, 0.1 * s, -0.44 * s, -0.27 * s, ink));
        const double lens = 0.3 * s, gap = 0.05 * s, group = -0.02 * s;
        for (double side : {-1.0, 1.0}) {
            Primitive p = filled(Shape::roundedRect, lens, 0.17 * s, side * (lens + gap) / 2, group, ink);
            p.corner = 0.06 * s;
            out.push_back(p);
        }
        // The glint comes after the lenses because it lies on the left one, which spans -0.325 s
        // to -0.025 s.
        out.push_back(
            filled(Shape::capsule, 0.1 * s, 0.03 * s, -0.12 * s, group - 0.03 * s, Color::white(0.55)));
        Primitive mouth = filled(Shape::smirk, 0.22 * s, 0.07 * s, 0.07 * s, 0.2 * s, ink);
        mouth.stroke = std::max(0.07 * s, 1.0);
        out.push_back(mouth);
        break;
    }
    case Avatar::byte: {
        // Added before the head, which hides its foot: the stalk ends at -0.34 s, still below the
        // head's top edge at b = 1 (about -0.367 s).
        out.push_back(filled(Shape::capsule, 0.07 * s, 0.2 * s, 0, -0.44 * s, Color::hex("#9AA3AE")));
        Primitive light = filled(Shape::ellipse, 0.15 * s, 0.15 * s, 0, -0.53 * s, led);
        light.shadow = Shadow{withOpacity(led, 0.4 + 0.6 * b), 2 + 3 * b};
        out.push_back(light);
        out.push_back(head(avatar, s, b));
        out.push_back(filled(Shape::capsule, 0.74 * s, 0.32 * s, 0, 0, Color::hex("#0B1220")));
        const double eye = 0.14 * s, gap = 0.18 * s;
        for (double side : {-1.0, 1.0}) {
            // A blink keeps the width and cuts the height from 0.14 s to 0.03 s, leaving a thin
            // bar.
            Primitive p = filled(Shape::capsule, eye, blink ? 0.03 * s : eye, side * (eye + gap) / 2, 0, led);
            p.shadow = Shadow{led, 2};
            out.push_back(p);
        }
        break;
    }
    case Avatar::miso: {
        out.push_back(glow(s, b, fur));
        // The ears go in before the head so that it covers their lower parts; the sign of side
        // tilts each one outwards.
        for (double side : {-1.0, 1.0}) {
            Primitive ear = filled(Shape::ear, 0.3 * s, 0.3 * s, side * 0.27 * s, -0.33 * s, fur);
            ear.rotation = side * 14;
            out.push_back(ear);
        }
        out.push_back(head(avatar, s, b));
        add(happyEyes(s, Color::hex("#3A2414"), 0, -0.05 * s));
        out.push_back(filled(Shape::ellipse, 0.09 * s, 0.09 * s, 0, 0.1 * s, Look::pink()));
        break;
    }
    }
    return out;
}

} // namespace FaceModel
