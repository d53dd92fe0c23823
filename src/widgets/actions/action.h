#pragma once

#include <QAction>
#include <QString>

#include <array>

// A command the user can trigger: an ON ACTION name ("accept", "druck") or an ON KEY key. The 4GL name
// is kept normalised to its key code where it names a key ("F5" is "3004", "escape" is "27"); it is
// also the object name. Besides what QAction holds it carries up to four accelerator texts, each with a
// mark that says whether the accelerator is in use, an image name and the default-view mode that tells
// the form whether the command gets a button on the action panel ("auto", "yes" or "no").
class Action : public QAction
{
    Q_OBJECT

public:
    static constexpr int acceleratorSlots = 4;

    Action(const QString &name, const QString &text, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString image() const { return m_image; }
    QString defaultView() const { return m_defaultView; }
    QString comment() const { return toolTip(); }

    // Accelerator slot 1..4: its text, and whether it is in use. Slots outside 1..4 read as empty.
    QString acceleratorText(int slot) const;
    bool isAcceleratorInUse(int slot) const;
    // Marks a slot in use or not without rebuilding the shortcuts; the form's key arbitration takes an
    // accelerator away from one action and gives it back this way, then calls checkAccelerators.
    void setAcceleratorInUse(int slot, bool inUse);

    QString acceleratorName() const { return acceleratorText(1); }
    QString acceleratorName2() const { return acceleratorText(2); }
    QString acceleratorName3() const { return acceleratorText(3); }
    QString acceleratorName4() const { return acceleratorText(4); }

    // Store the text in that slot, mark the slot in use and rebuild the shortcuts.
    void setAcceleratorName(const QString &ac) { setAccelerator(1, ac); }
    void setAcceleratorName2(const QString &ac) { setAccelerator(2, ac); }
    void setAcceleratorName3(const QString &ac) { setAccelerator(3, ac); }
    void setAcceleratorName4(const QString &ac) { setAccelerator(4, ac); }
    void setAccelerator(int slot, const QString &ac);

    // The shortcuts become the sequences of the slots in use, in slot order ("-" read as "+"); a slot in
    // use whose text names no key contributes an empty sequence.
    void checkAccelerators();

    // The comment is the tool tip.
    void setComment(const QString &comment);
    void setDefaultView(const QString &dv) { m_defaultView = dv; }

    // Loads the icon named by the image (see imagePath) and keeps the name as given.
    void setImage(const QString &image);

    // The file an image name stands for: a leading ":pics/" is dropped; a name that then starts with ":"
    // or "/" is a path of its own; an SVG name is taken from ":pics/svg/" when that resource exists;
    // anything else from ":pics/". Empty for an empty name.
    static QString imagePath(const QString &image);

private:
    QString m_name;
    QString m_image;
    QString m_defaultView;
    std::array<QString, acceleratorSlots> m_accelerators;
    std::array<bool, acceleratorSlots> m_inUse{};
};
