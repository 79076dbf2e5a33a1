/*
 * Turns a "|"-separated list of description and pattern pairs into Qt file-dialog filters, two
 * parts per step.
 */
#include "ui/FileFilter.h"

#include "ui/UiText.h"

QStringList QtFileFilters(std::string_view filter) {
    const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    // The i + 1 test drops a last description that has no pattern part. For example,
    // "Images|*.iso;*.img||" splits into "Images", "*.iso;*.img", "", "" and yields the single
    // filter "Images (*.iso *.img)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString& patterns = parts[i + 1];
        if (patterns.trimmed().isEmpty()) break;  // the closing "||", or a pair cut short
        QStringList qtPatterns;
        for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            qtPatterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // The group is built from the untrimmed patterns, so the description's ending must match
        // them exactly, spaces included.
        const QString ownGroup = QLatin1Char('(') + patterns + QLatin1Char(')');
        if (description.endsWith(ownGroup)) description.chop(ownGroup.size());
        description = description.trimmed();
        filters << description + QStringLiteral(" (") + qtPatterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}
