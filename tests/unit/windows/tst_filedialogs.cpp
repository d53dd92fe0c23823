/*
 * Drives the open, save and directory choosers with Qt's widget-based file dialog and checks what
 * they return, store and mark as picked. A chooser blocks until its dialog closes, so a test arms
 * a DialogDriver first; its callback records the dialog's state and then accepts or rejects it,
 * which lets the chooser return. The test then compares the result with that record, the settings
 * ini and isPickedFile. The temporary folder is shared by the whole run, while the settings folder
 * is removed before each test.
 */
#include "core/files/pickedfiles.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "widgets/dialogs/filedialogs.h"
#include "filedialoganswer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cancelReturnsEmptyAndStoresNothing();
    void openStartsInFallbackAndRemembersTheFolder();
    void saveStartsInRememberedFolderWithPreset();
    void directoryIsRememberedButNotPicked();
    void parentWidget();

private:
    // Lives as long as the test object. init() leaves it alone, so files made by one test are
    // still there for the next; the tests therefore use different file names.
    QTemporaryDir m_dir;
};

namespace {

// Runs the action on the file dialog as soon as it is shown modally; what it saw is kept for checks.
struct DialogDriver
{
    // Has to be called before the chooser, since nothing after that call runs until the dialog is
    // closed.
    void armFor(std::function<void(QFileDialog *)> handle)
    {
        action = std::move(handle);
        seen = false;
        poll();
    }

    void poll()
    {
        // The callback keeps a pointer to this driver, so the driver must outlive the chooser
        // call. The state is copied before the action runs, because the action changes the typed
        // name and closes the dialog.
        onNextFileDialog([this](QFileDialog *dialog) {
            seen = true;
            directory = dialog->directory().absolutePath();
            parent = dialog->parentWidget();
            modal = dialog->isModal();
            acceptMode = dialog->acceptMode();
            fileMode = dialog->fileMode();
            options = dialog->options();
            nameFilters = dialog->nameFilters();
            selected = dialog->selectedFiles();
            title = dialog->windowTitle();
            action(dialog);
        });
    }

    std::function<void(QFileDialog *)> action;
    bool seen = false;
    QString directory;
    // Becomes null if the parent widget is destroyed before the check, instead of dangling.
    QPointer<QWidget> parent;
    bool modal = false;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QStringList nameFilters;
    QStringList selected;
    QString title;
};

// Types the path into the file name field, as the user would, and presses the accept button.
void choose(QFileDialog *dialog, const QString &path)
{
    // This is the object name inside Qt's own dialog; a native dialog has no such child to find.
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(path);
    // accept() is protected in QFileDialog but public and virtual in QDialog, so the cast makes
    // the call possible and still reaches the override.
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the selection
}

// Reads one key of the FileDialogs group, for example "FileDialogs/lastDir". A missing key gives
// an empty string.
QString stored(const QString &key)
{
    return QSettings(NYX::settingsIniPath(), QSettings::IniFormat)
        .value(QStringLiteral("FileDialogs/") + key)
        .toString();
}

} // namespace

void TestFileDialogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // Read when a dialog is created, so setting it here, after the application object exists, is
    // early enough.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("fallback"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("remembered"))));
}

// Without this, a folder remembered by one test could become the start folder of the next, and the
// cancel test could find an ini file that it did not cause.
void TestFileDialogs::init()
{
    QDir(NYX::settingsDir()).removeRecursively();
}

// An existing file is typed in before the reject, so there is a valid choice that the cancel has
// to discard.
void TestFileDialogs::cancelReturnsEmptyAndStoresNothing()
{
    const QString file = m_dir.filePath(QStringLiteral("fallback/cancelled.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    DialogDriver driver;
    driver.armFor([&file](QFileDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        dialog->reject();
    });
    QCOMPARE(NYX::chooseOpenFileName(nullptr, QStringLiteral("Open File"), QStringLiteral("documents"),
                                     QString(), QString(), m_dir.filePath(QStringLiteral("fallback"))),
             QString());
    QVERIFY(driver.seen);
    // The whole ini file must be absent, which also rules out a stored lastDir.
    QVERIFY(!QFileInfo::exists(NYX::settingsIniPath()));
    QVERIFY(!NYX::isPickedFile(file));
}

void TestFileDialogs::openStartsInFallbackAndRemembersTheFolder()
{
    const QString fallback = m_dir.filePath(QStringLiteral("fallback"));
    const QString file = fallback + QStringLiteral("/invoice.pdf");
    // The file has to exist, because the ExistingFile mode does not accept a missing path.
    QFile(file).open(QIODevice::WriteOnly);
    QWidget window;
    QWidget *child = new QWidget(&window);
    window.show();

    DialogDriver driver;
    driver.armFor([&file](QFileDialog *dialog) { choose(dialog, file); });
    const QString chosen =
        NYX::chooseOpenFileName(child, QStringLiteral("Open File"), QStringLiteral("4gl-openfile"),
                                QStringLiteral("PDF (*.pdf)"), QString(), fallback);
    QCOMPARE(chosen, file);
    QCOMPARE(driver.directory, fallback);
    // The chooser was given the child, yet the dialog must belong to the top-level window around
    // it.
    QCOMPARE(driver.parent.data(), &window);
    QVERIFY(driver.modal);
    QCOMPARE(driver.title, QStringLiteral("Open File"));
    QCOMPARE(driver.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(driver.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(driver.nameFilters, QStringList{QStringLiteral("PDF (*.pdf)")});

    // One choice is stored twice: under the caller's own key and under the common lastDir.
    QCOMPARE(stored(QStringLiteral("4gl-openfile")), fallback);
    QCOMPARE(stored(QStringLiteral("lastDir")), fallback);
    QVERIFY(NYX::isPickedFile(file));
}

void TestFileDialogs::saveStartsInRememberedFolderWithPreset()
{
    const QString remembered = m_dir.filePath(QStringLiteral("remembered"));
    // The call below passes no fallback folder, so the start folder checked later has to come from
    // this entry.
    NYX::writeSettingToIni(QStringLiteral("FileDialogs"), QStringLiteral("screenshot"), remembered);
    const QString target = remembered + QStringLiteral("/Screenshot.png");
    // Checked beforehand so that the same check at the end proves the save made the difference.
    // The target is never created, so no overwrite question comes up either.
    QVERIFY(!NYX::isPickedFile(target));

    DialogDriver driver;
    driver.armFor([](QFileDialog *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    const QString chosen = NYX::chooseSaveFileName(
        nullptr, QStringLiteral("Save File"), QStringLiteral("screenshot"), QStringLiteral("Screenshot.png"),
        QStringLiteral("Image File(*.png *.gif *.jpg *.jpeg)"));
    QCOMPARE(chosen, target);
    QCOMPARE(driver.directory, remembered);
    QCOMPARE(driver.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(driver.fileMode, QFileDialog::AnyFile);
    // Recorded before the accept: the preset name is already resolved against the remembered
    // folder, with nothing typed.
    QCOMPARE(driver.selected, QStringList{target});
    QCOMPARE(stored(QStringLiteral("lastDir")), remembered);
    QVERIFY(NYX::isPickedFile(target));
}

void TestFileDialogs::directoryIsRememberedButNotPicked()
{
    const QString folder = m_dir.filePath(QStringLiteral("remembered"));
    DialogDriver driver;
    driver.armFor([&folder](QFileDialog *dialog) { choose(dialog, folder); });
    const QString chosen = NYX::chooseDirectory(nullptr, QStringLiteral("Open Directory"),
                                                QStringLiteral("4gl-opendir"), m_dir.path());
    // Compared through QDir so that a trailing slash does not matter.
    QCOMPARE(QDir(chosen).absolutePath(), folder);
    QCOMPARE(driver.directory, m_dir.path());
    QCOMPARE(driver.fileMode, QFileDialog::Directory);
    QVERIFY(driver.options.testFlag(QFileDialog::ShowDirsOnly));
    QVERIFY(driver.options.testFlag(QFileDialog::DontResolveSymlinks));
    QCOMPARE(QDir(stored(QStringLiteral("4gl-opendir"))).absolutePath(), folder);
    QVERIFY(!NYX::isPickedFile(folder));
}

// With no widget given, only a visible window counts: the hidden one still yields null. A given
// child leads to its own window, even though that one is hidden and another is shown.
void TestFileDialogs::parentWidget()
{
    QCOMPARE(NYX::dialogParentWidget(nullptr), nullptr);
    QWidget hidden;
    QCOMPARE(NYX::dialogParentWidget(nullptr), nullptr);
    QWidget shown;
    shown.show();
    QCOMPARE(NYX::dialogParentWidget(nullptr), &shown);
    QWidget *child = new QWidget(&hidden);
    QCOMPARE(NYX::dialogParentWidget(child), &hidden);
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
