/*
 * Runs both repair passes in their fixed order and keeps the text between them, which still holds
 * the characters that the second pass turns into blanks.
 */
#include "protocol/repair/framerepair.h"

#include "protocol/repair/xmlrepair.h"

namespace {

constexpr qsizetype excerptBefore = 60;
constexpr qsizetype excerptLength = 120;

} // namespace

RepairedFrame RepairedFrame::repair(const QString &frame)
{
    RepairedFrame repaired;
    repaired.beforeControlPass = NYX::repairAmpersands(frame);
    NYX::ForbiddenCharRepair pass = NYX::replaceXmlForbiddenChars(repaired.beforeControlPass);
    repaired.text = std::move(pass.text);
    repaired.replacedCount = pass.count;
    repaired.firstReplacement = pass.firstPosition;
    return repaired;
}

QString RepairedFrame::excerptNearFirstReplacement() const
{
    // A first replacement at 20 would give -40, so the excerpt starts at 0; mid() shortens it at
    // the end of the text.
    const qsizetype start = qMax<qsizetype>(0, firstReplacement - excerptBefore);
    return text.mid(start, excerptLength);
}
