#pragma once

#include <QPixmap>

class QPrinter;
class QWidget;

// A picture of a form or dialog with a drawn title bar (when it has a window title), saved to an image
// file, printed or put on the clipboard. The form's and the dialogs' "Hard Copy" entries use them. GUI
// thread.
class HardCopy
{
public:
    static constexpr int printResolution = 600;

    // The widget's grab; with a window title, a title bar of the style's height above it showing the
    // title (elided at the right) centred in the theme's title-bar colours.
    static QPixmap picture(QWidget *widget);

    // Asks for a file and saves the picture there (the suffix picks the format) through a save file.
    static void save(QWidget *widget);
    // Shows the print dialog for an A4 printer at 600 dpi and prints the picture when it is accepted.
    static void print(QWidget *widget);
    // The picture becomes the clipboard's image.
    static void copy(QWidget *widget);

    // Paints the picture at the top left of the printer's page, scaled to fit with its aspect ratio.
    static bool printTo(QPrinter &printer, const QPixmap &picture);
    // Writes the picture to the file (format by its suffix); false when it could not be written.
    static bool saveTo(const QString &fileName, const QPixmap &picture);
    // Prepares a printer as the print command does: A4, 600 dpi, screen resolution mode.
    static void setUpPrinter(QPrinter &printer);

    // Makes these the hard-copy actions of forms and dialogs.
    static void install();

    HardCopy() = delete;
};
