// nyx-bench: gui
// The help editor's Markdown conversion beside Qt's own Markdown reader of the same text, and one key's
// reflow in a long wrapped text beside the bare keystroke.
#include "benchtiming.h"
#include "documents/text/markdownconversion.h"
#include "documents/text/textwrapping.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 7;

// Repeats a block with heading, emphasis, link, list, table and quote until the size is reached.
// Whole blocks only, so the text can exceed the wanted size by less than one block; zero or less
// gives an empty text. The block is plain ASCII, so characters equal UTF-8 bytes.
QString markdownOf(int bytes)
{
    const QString block = QStringLiteral(
        "## Kunden anlegen\n\nDer **Kunde** wird mit *Nummer* und `Name` angelegt, siehe [Hilfe](seite.html).\n\n"
        "- erster Punkt\n- zweiter Punkt\n\n| Feld | Bedeutung |\n|------|-----------|\n| nr | Nummer |\n\n"
        "> Hinweis: die Nummer ist eindeutig.\n\n");
    QString text;
    while (text.size() < bytes)
        text += block;
    return text;
}

void markdown(int bytes, bool withQt)
{
    const QString text = markdownOf(bytes);
    // Volatile, so the compiler has to store each result and cannot drop the conversion as unused.
    volatile qsizetype sink = 0;
    const double ours = Bench::medianMs(kRuns, [&] { sink = NYX::markdownToHtml(text).size(); });
    if (!withQt) {
        std::printf("markdownToHtml %7d bytes: %8.2f ms\n", bytes, ours);
        return;
    }
    // The document is created anew in each run, so its construction counts towards Qt's time.
    const double qt = Bench::medianMs(kRuns, [&] {
        QTextDocument document;
        document.setMarkdown(text);
        sink = document.characterCount();
    });
    std::printf("markdownToHtml %7d bytes: %8.2f ms   QTextDocument::setMarkdown: %8.2f ms   ratio %.2f\n", bytes,
                ours, qt, ours / qt);
}

// Times the same keystroke on two documents with equal text. One of them is wrapped beforehand, so
// the timed reflow meets text already at width 80 and not the costly first wrapping.
void reflowKey()
{
    QString text;
    for (int line = 0; line < 20000; ++line)
        text += QStringLiteral("Zeile %1 mit einigen Worten, die den Absatz fuellen und weiterlaufen\n").arg(line);
    QTextDocument typed(text);
    QTextDocument wrapped(text);
    bool reflowing = false;
    NYX::reflowParagraphs(&wrapped, 80, false, reflowing);
    // Inserts one letter in the middle as a single undo step. The position is computed anew for
    // each key, as every run leaves its letter in the text.
    const auto type = [](QTextDocument &document) {
        QTextCursor cursor(&document);
        cursor.setPosition(document.characterCount() / 2);
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("x"));
        cursor.endEditBlock();
    };
    const double bare = Bench::medianMs(kRuns, [&] { type(typed); });
    const double withReflow = Bench::medianMs(kRuns, [&] {
        type(wrapped);
        // The undo state is read after the key was typed, so it reflects that insertion; the first
        // wrapping passed false.
        NYX::reflowParagraphs(&wrapped, 80, wrapped.isUndoAvailable(), reflowing);
    });
    std::printf("one key in 20,000 lines: bare %.3f ms, with the reflow at width 80 %.3f ms\n", bare, withReflow);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // An argument is a size in KB: "200" compares both converters on 204,800 bytes and skips the
    // other measurements. Text that is not a number counts as 0.
    if (arguments.size() > 1) {
        markdown(arguments.at(1).toInt() * 1024, true);
        return 0;
    }
    markdown(100 * 1024, true);
    // Qt's reader grows faster than linearly (about half a second at 100 KB): only ours at 1 MB.
    markdown(1024 * 1024, false);
    reflowKey();
    return 0;
}
