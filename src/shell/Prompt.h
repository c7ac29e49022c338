#pragma once
// The app's one small question window: a title, an informative line, a text field and a row of
// buttons, as the caller gives them. It is a top-level window of its own that takes the keyboard
// (the window manager is asked through _NET_ACTIVE_WINDOW, as Qt activates windows on X11); it
// never runs a nested event loop: the answer comes back through a callback on the main thread.
// Only one is open at a time: asking while one is open raises that one and drops the new request.
//
// The texts are shown as plain text. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

class Prompt {
public:
    struct Request {
        std::string title;
        std::string info;                 // may be empty: then no informative line is shown
        std::string value;                // the field's first text, all of it selected
        std::vector<std::string> buttons; // in this order, left to right; the first is the default
        std::string placeholder = {};     // shown in the empty field
        int fieldWidth = Prompt::fieldWidth;
        // Content above the field, made with the window and owned by it; it is handed the field
        // so that a choice made in it can change the field while the window is open.
        std::function<QWidget*(QWidget* parent, QLineEdit& field)> accessory = nullptr;
    };
    struct Answer {
        int button = 0;   // the index in `buttons` of the one pressed
        std::string text; // the field's text as typed, untrimmed
    };
    // Called once: with an answer when a button was pressed, with nothing when the window was
    // closed or Escape pressed.
    using Done = std::function<void(std::optional<Answer>)>;

    // Opens the window and returns true; when one is already open, raises it, never calls `done`
    // and returns false.
    static bool ask(Request request, Done done);

    // The open window, else null (for tests and for raising it).
    static QWidget* current();

    // The field's size in points.
    static constexpr int fieldWidth = 260;
    static constexpr int fieldHeight = 24;
};
