/*
 * Plain string transformations on a copy, so the caller's text stays unchanged.
 */
#include "widgets/menu/menutext.h"

QString foldedIconName(const QString &text)
{
    // Lower-casing first lets the replacements below cover capital umlauts too.
    QString name = text.toLower();
    name.replace(QChar(0x00F6), QLatin1String("oe"));
    name.replace(QChar(0x00FC), QLatin1String("ue"));
    name.replace(QChar(0x00E4), QLatin1String("ae"));
    name.replace(QChar(0x00DF), QLatin1String("ss"));
    // Removed before the trim, which then also takes the blank in front.
    name.remove(QLatin1String("..."));
    return name.trimmed();
}

QString withoutFirstAmpersand(const QString &caption)
{
    QString text = caption;
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text;
}
