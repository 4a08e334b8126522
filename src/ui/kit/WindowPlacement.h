// WindowPlacement: where the program's windows open.
//
// The main window is a strip docked across the top of the screen. Every other window opens in
// the opening area: the available area of its screen (without the task bar) below the strip.
// Each time a window shows it is put back into that area, whole: a window larger than the area
// shrinks to fit it, its layout giving the loss to what stretches (the grids), and it is centred
// over the window that owns it, or in the area when none does. Placing it at every showing,
// rather than trusting where the window system left it, keeps a dialog from creeping down the
// screen by its title bar's height each time it opens again.
#pragma once

#include <QRect>

class QWidget;

namespace zarnic {

class WindowPlacement {
public:
    // The window the others open below, while it shows (null: none). It is never placed itself.
    static void setMainStrip(QWidget* strip);

    // From now on every window of the application (main and dialog windows; not menus, tool tips
    // or balloons) is placed as it shows.
    static void placeEveryWindow();

    // The area windows open in on the screen of `window`.
    static QRect openingArea(const QWidget* window);

    // Puts the window, frame included, inside its opening area, shrunk to fit when it is larger.
    static void place(QWidget* window);
};

}  // namespace zarnic
