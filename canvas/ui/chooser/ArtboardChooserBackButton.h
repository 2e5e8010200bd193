#pragma once

#include <functional>

class QToolButton;
class QWidget;

// "All Devices" with a leading chevron, in the secondary style: the way back to the
// chooser's device list from its format page and its custom size form.
QToolButton *makeArtboardChooserBackButton(QWidget *parent, std::function<void()> onBack);
