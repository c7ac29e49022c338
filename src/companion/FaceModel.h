#pragma once
// The four faces as ordered drawing primitives: a pure function of the character, the size s
// (the head's width at rest), the music level b and, for Byte alone, the blink. Every measure is
// a fraction of s; offsets are from the face's centre, x right, y down; later primitives are
// drawn on top. Callers keep b within 0...1; nothing here clamps it.
#include "companion/Avatar.h"
#include "shell/style/Color.h"

#include <optional>
#include <vector>

namespace FaceModel {

enum class Shape { ellipse, capsule, roundedRect, happyArc, smirk, ear };

struct Shadow {
    Color color;
    double radius = 0;
    bool operator==(const Shadow&) const = default;
};

struct Primitive {
    Shape shape = Shape::ellipse;
    double width = 0, height = 0; // the frame the shape fills
    double dx = 0, dy = 0;        // its centre's offset from the face's centre
    double rotation = 0;          // degrees, clockwise on screen, about its own centre
    double corner = 0;            // rounded rectangles
    Color fill;                   // or the gradient's top, or the stroke's colour
    std::optional<Color> gradientBottom;
    std::optional<double> stroke; // line width: stroked (round caps) instead of filled
    double blur = 0;              // the whole element blurred (the glows)
    std::optional<Shadow> shadow; // drawn under the element, no offset
    bool operator==(const Primitive&) const = default;
};

std::vector<Primitive> face(Avatar avatar, double s, double b = 0, bool blink = false);

// The head of each face (the element that squashes and stretches with b).
Primitive head(Avatar avatar, double s, double b = 0);

// The smiling eyes of size e in colour c, centred at (dx, dy).
std::vector<Primitive> happyEyes(double e, Color c, double dx, double dy);

} // namespace FaceModel
