/*
 * Filters INI text in one pass over its lines and joins the kept ones again. Each line meets the
 * tests in a fixed order: blanks and comments, section headers, the skipping state, a missing "=",
 * typed values, length, then suspicious text; the first test that applies decides. Besides the
 * counters and the notes, the only state carried from line to line is whether the current section
 * is being dropped.
 */
#include "core/settings/inisanitizer.h"

#include <QRegularExpression>

#include <cstdio>

namespace NYX {

namespace {

constexpr int kMaxNotes = 40;
constexpr int kShownCharacters = 80;
constexpr int kNotedCharacters = 60;
constexpr qsizetype kMaxPlainLineLength = 2000;
constexpr qsizetype kMaxTypedLineLength = 65536;
constexpr char16_t kFirstPrintable = 32;

const QLatin1String kTruncatedNote("... (more, truncated)");

// Remains of numbers that went wrong when a double was stored (denormals, printf garbage, hex floats).
const QRegularExpression &corruptNumberPattern()
{
    // The match is case-sensitive and may lie anywhere in the text: "1.5E-310" hits, "1.5e-310"
    // does not. A percent-encoded plus or space after the E counts too, as in "E%2B05".
    static const QRegularExpression pattern(
        QStringLiteral("E[-+][0-9]{2,5}|E%2[0B][0-9]{2,5}|[0-9]+\\.[0-9]{6,}E|0x[01]\\.|0X[01]"));
    return pattern;
}

bool hasCorruptNumber(const QString &text)
{
    return corruptNumberPattern().match(text).hasMatch();
}

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Tab is the one character below 32 that passes.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < kFirstPrintable && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

// Cuts before the conversion, so the limit counts UTF-16 units and the UTF-8 result may have more
// bytes.
QByteArray shown(const QString &text)
{
    return text.left(kShownCharacters).toUtf8();
}

// Attempts are counted even past the limit, which is how the 41st adds the truncation note once
// and the 42nd adds nothing. With a null list, add does nothing, so callers need no check.
class Notes
{
public:
    explicit Notes(QStringList *list)
        : m_list(list)
    {
    }
    void add(const QString &note)
    {
        if (!m_list)
            return;
        ++m_attempts;
        if (m_attempts <= kMaxNotes)
            m_list->append(note);
        else if (m_attempts == kMaxNotes + 1)
            m_list->append(kTruncatedNote);
    }

private:
    QStringList *m_list;
    int m_attempts = 0;
};

// A typed value is well-formed when it is complete and holds no control characters.
bool isWellFormedTypedLine(const QString &line, const QString &trimmed)
{
    // Splits at the first "=", so further ones inside the value stay part of it.
    QString value = trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
    // One pair of outer quotes is peeled off, so a quoted @ByteArray(abc) is judged like a bare
    // one. The size test keeps a single quote character from counting as both ends.
    if (value.size() > 1 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return startsWithAny(value, {"@ByteArray(", "@Variant(", "@String("}) &&
           value.endsWith(QLatin1Char(')')) && !hasControlCharacter(trimmed) &&
           line.size() <= kMaxTypedLineLength;
}

} // namespace

QString sanitizeIniContent(const QString &text, QStringList *notes)
{
    if (text.isEmpty())
        return text;

    Notes noteList(notes);
    bool skipping = false;
    int removedLines = 0;
    int removedSections = 0;
    QStringList kept;
    const QStringList lines = text.split(QLatin1Char('\n'));
    kept.reserve(lines.size());

    for (const QString &line : lines) {
        // The tests look at the trimmed text but the untrimmed line is kept, so indentation and a
        // trailing carriage return survive.
        const QString trimmed = line.trimmed();

        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            // Blanks and comments inside a dropped section vanish with it but do not count as
            // removed lines.
            if (!skipping)
                kept.append(line);
            continue;
        }

        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Headers are judged more strictly than values: "[a0.000000]" is corrupt, while the
            // line "a=0.000000" is kept.
            const bool corrupt = hasCorruptNumber(trimmed) || trimmed.contains(QLatin1String("0.000000")) ||
                                 trimmed.contains(QLatin1String("0x0."));
            if (!corrupt) {
                skipping = false;
                kept.append(line);
                continue;
            }
            // Stays set through further corrupt headers; only a clean header ends the skipping.
            skipping = true;
            ++removedSections;
            noteList.add(QLatin1String("section ") + trimmed);
            std::fprintf(stderr, "NYX::sanitizeIniContent: Skipping corrupt section: %s\n",
                         trimmed.toUtf8().constData());
            continue;
        }

        if (skipping) {
            ++removedLines;
            continue;
        }

        if (!trimmed.contains(QLatin1Char('='))) {
            ++removedLines;
            std::fprintf(stderr, "NYX::sanitizeIniContent: Removing invalid INI line: %s...\n",
                         shown(trimmed).constData());
            continue;
        }

        // These lines are settled here, before the plain length limit and the text tests, because
        // encoded binary data may be long and may contain sequences such as "%22". The words count
        // in the key as well: "oldstate=5" is removed, since its value has no type prefix.
        if (containsAny(trimmed, {"@ByteArray", "@Variant", "@String", "oldstate"})) {
            if (isWellFormedTypedLine(line, trimmed)) {
                kept.append(line);
                continue;
            }
            ++removedLines;
            noteList.add(QLatin1String("binary  ") + trimmed.left(kNotedCharacters));
            std::fprintf(stderr, "NYX::sanitizeIniContent: Removing corrupt binary line: %s...\n",
                         shown(trimmed).constData());
            continue;
        }

        if (line.size() > kMaxPlainLineLength) {
            ++removedLines;
            std::fprintf(stderr, "NYX::sanitizeIniContent: Removing oversized line (%d chars)\n",
                         int(line.size()));
            continue;
        }
        const char *reason = nullptr;
        if (containsAny(trimmed, {"%3C", "%3E", "%22", "%3F"}))
            reason = "URL-encoded line";
        else if (containsAny(trimmed, {"<?xml", "<BACKGROUNDREQUEST"}))
            reason = "XML fragment";
        else if (hasCorruptNumber(trimmed))
            reason = "corrupt value";
        if (reason) {
            ++removedLines;
            std::fprintf(stderr, "NYX::sanitizeIniContent: Removing %s: %s...\n", reason,
                         shown(trimmed).constData());
            continue;
        }
        kept.append(line);
    }

    if (removedLines > 0 || removedSections > 0)
        std::fprintf(stderr, "NYX::sanitizeIniContent: Removed %d lines, %d sections\n", removedLines,
                     removedSections);
    // Splitting and joining use the same separator, so text without removals comes back unchanged,
    // final newline included.
    return kept.join(QLatin1Char('\n'));
}

} // namespace NYX
