// Every picture the client asks the resource tree for is there and can be read: the names written in
// the sources (":/pics/...", ":pics/...", "pics:...", style sheets' url(...), bare icon file names handed
// to the dialogs, the editors' icon names), and the families of names the client builds at run time.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kSourceTree = QStringLiteral(NYX_SOURCE_DIR "/src");
const QString kCommandIconList = QStringLiteral(NYX_SOURCE_DIR "/resources/styles/nyx.4id");
const QLatin1String kResourceRoot(":/pics/");

// Drawings of the SVG folder that are one picture under two names because the names mean the same:
// the red cross of "no" is the one of "cancel".
const QList<QPair<QString, QString>> kSynonymDrawings{
    {QStringLiteral("abbrechen_rot.svg"), QStringLiteral("nein.svg")},
};

// The edge at which two drawings are compared: large enough that any visible difference shows.
constexpr int kComparedEdge = 96;

// Bare file names in the sources that name no picture of the resource tree.
const QSet<QString> kNotResourceNames{
    QStringLiteral("Screenshot.png"), // the proposed name of a saved screenshot
};

struct PictureName
{
    QString resource;         // below ":/pics/"
    QStringList alternatives; // other places the same name may be found (a bare SVG name)
    QString origin;           // file:line, or the family
};

// The picture named right after a resource prefix, or an empty text when the literal only holds the
// start of a name that the code completes at run time (a folder, "%1", "<name>", a name without suffix).
QString completedName(const QString &rest)
{
    static const QRegularExpression complete(QStringLiteral("^[A-Za-z0-9_+./-]+\\.(png|svg|gif)$"));
    return complete.match(rest).hasMatch() ? rest : QString();
}

QList<PictureName> namesInSources()
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression prefixed(QStringLiteral("(?::/?pics/|pics:)([^)\"'\\s;,]*)"));
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_+-]+\\.(png|svg|gif)$"));
    // The editors' tool-bar icons are named without suffix: the SVG drawing of that name.
    static const QRegularExpression editorIcon(
        QStringLiteral("editorIcon\\(QStringLiteral\\(\"([A-Za-z0-9_-]+)\"\\)"));
    QList<PictureName> names;
    QDirIterator files(kSourceTree, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString relative = path.mid(kSourceTree.size() + 1);
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            const QString origin = QStringLiteral("%1:%2").arg(relative).arg(lineNumber);
            for (auto icon = editorIcon.globalMatch(line); icon.hasNext();)
                names.append({QStringLiteral("svg/%1.svg").arg(icon.next().captured(1)), {}, origin});
            for (auto text = literal.globalMatch(line); text.hasNext();) {
                const QString content = text.next().captured(1);
                bool hadPrefix = false;
                for (auto match = prefixed.globalMatch(content); match.hasNext();) {
                    hadPrefix = true;
                    const QString name = completedName(match.next().captured(1));
                    if (!name.isEmpty())
                        names.append({name, {}, origin});
                }
                if (hadPrefix || !bare.match(content).hasMatch() || kNotResourceNames.contains(content))
                    continue;
                // A bare name is handed on to a dialog or an icon lookup: SVG names live in the SVG
                // folders, the others beside them.
                if (content.endsWith(QLatin1String(".svg")))
                    names.append(
                        {QStringLiteral("svg/") + content, {QStringLiteral("dashboard/") + content}, origin});
                else
                    names.append({content, {}, origin});
            }
        }
    }
    return names;
}

QList<PictureName> namesBuiltAtRunTime()
{
    QList<PictureName> names;
    // The pulldown's position keys: options 1 to 9 take the digits, the next ones the letters.
    for (char key = '1'; key <= '9'; ++key)
        names.append(
            {QStringLiteral("svg/%1.svg").arg(QLatin1Char(key)), {}, QStringLiteral("position key")});
    for (char key = 'a'; key <= 'z'; ++key)
        names.append(
            {QStringLiteral("svg/%1.svg").arg(QLatin1Char(key)), {}, QStringLiteral("position key")});
    // The numbered pictures of options shown again.
    for (int number = 1; number <= 9; ++number)
        names.append({QStringLiteral("%1.png").arg(number), {}, QStringLiteral("numbered option")});
    // The message icons the client itself gives its dialogs, and the date field's button.
    for (const char *icon : {"information", "stop", "kalender"})
        names.append(
            {QStringLiteral("svg/%1.svg").arg(QLatin1String(icon)), {}, QStringLiteral("icon name")});
    // The built-in command-icon list.
    QFile list(kCommandIconList);
    if (list.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&list);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Icon"))
                continue;
            QString icon = xml.attributes().value(QLatin1String("icon")).toString();
            if (icon.isEmpty())
                continue;
            if (icon.endsWith(QLatin1String(".svg")) || icon.endsWith(QLatin1String(".png")))
                icon.chop(4);
            names.append({QStringLiteral("svg/%1.svg").arg(icon), {}, QStringLiteral("nyx.4id")});
        }
    }
    return names;
}

QString foundResource(const PictureName &name)
{
    for (const QString &candidate : QStringList{name.resource} + name.alternatives) {
        if (QFile::exists(kResourceRoot + candidate))
            return kResourceRoot + candidate;
    }
    return QString();
}

} // namespace

class TestPictureNames : public QObject
{
    Q_OBJECT

private slots:
    // Guards the scan itself: it reaches names of each kind the sources write.
    void scanFindsEveryKindOfName()
    {
        QSet<QString> scanned;
        for (const PictureName &name : namesInSources())
            scanned.insert(name.resource);
        for (const char *expected : {"svg/korvel_erp_header.svg",          // ":/pics/..."
                                     "nyx.png",                            // ":pics/..."
                                     "escape.png",                         // "pics:..." and a bare name
                                     "svg/branch-open-black.svg",          // url(:/pics/...) in a style sheet
                                     "KORVEL_11_btn_dialog_gelb_grau.png", // url(:pics/...)
                                     "ok_gruen.png", "svg/array_pending.svg"})
            QVERIFY2(scanned.contains(QLatin1String(expected)), expected);
        QVERIFY(!scanned.contains(QStringLiteral("Screenshot.png")));
    }

    void pictureIsInResourceTree_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QStringList>("alternatives");
        QSet<QString> seen;
        for (const PictureName &name : namesInSources() + namesBuiltAtRunTime()) {
            if (seen.contains(name.resource))
                continue;
            seen.insert(name.resource);
            QTest::addRow("%s (%s)", qPrintable(name.resource), qPrintable(name.origin))
                << name.resource << name.alternatives;
        }
    }

    void pictureIsInResourceTree()
    {
        QFETCH(QString, resource);
        QFETCH(QStringList, alternatives);
        const QString path = foundResource({resource, alternatives, QString()});
        QVERIFY2(!path.isEmpty(), qPrintable(QStringLiteral("no picture %1%2").arg(kResourceRoot, resource)));
        QImageReader reader(path);
        QVERIFY2(reader.canRead(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
        QVERIFY2(!reader.read().isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    }

    // Every drawing shows what its name means, so two names that mean different things never share one
    // picture (the command icons of the built-in list among them); only names listed as synonyms may.
    void differentNamesHaveDifferentDrawings()
    {
        QHash<QByteArray, QStringList> namesByPicture;
        QDirIterator files(kResourceRoot + QStringLiteral("svg"), {QStringLiteral("*.svg")}, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QImageReader reader(path);
            reader.setScaledSize(QSize(kComparedEdge, kComparedEdge));
            QImage picture = reader.read();
            QVERIFY2(!picture.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            const QByteArray bytes(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
            namesByPicture[bytes].append(QFileInfo(path).fileName());
        }
        QVERIFY(namesByPicture.size() > 100);
        const auto synonyms = [](const QString &first, const QString &second) {
            return kSynonymDrawings.contains({first, second}) || kSynonymDrawings.contains({second, first});
        };
        QStringList shared;
        for (QStringList names : std::as_const(namesByPicture)) {
            names.sort();
            for (qsizetype i = 0; i < names.size(); ++i) {
                for (qsizetype j = i + 1; j < names.size(); ++j) {
                    if (!synonyms(names.at(i), names.at(j)))
                        shared.append(names.at(i) + QStringLiteral(" = ") + names.at(j));
                }
            }
        }
        QVERIFY2(shared.isEmpty(), qPrintable(QStringLiteral("one drawing under different names: ") +
                                              shared.join(QStringLiteral(", "))));
    }

    // The busy animation moves.
    void busyAnimationHasFrames()
    {
        QImageReader reader(QStringLiteral(":/pics/progressbar.gif"));
        QVERIFY(reader.supportsAnimation());
        QVERIFY2(reader.imageCount() > 1, qPrintable(QString::number(reader.imageCount())));
        const QImage first = reader.read();
        QVERIFY(reader.jumpToNextImage() || reader.canRead());
        const QImage second = reader.read();
        QVERIFY(!first.isNull() && !second.isNull());
        QVERIFY(first != second);
    }
};

QTEST_GUILESS_MAIN(TestPictureNames)
#include "tst_picturenames.moc"
