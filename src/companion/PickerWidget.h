#pragma once
// The row of character tiles as a widget, for the name prompt: the picker's QML on `pick`, drawn
// by Qt Quick inside the prompt's window.
class AvatarPick;
class QWidget;

namespace companion {

QWidget* pickerWidget(AvatarPick& pick, QWidget* parent);

} // namespace companion
