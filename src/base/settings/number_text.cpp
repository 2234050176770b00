/*
 * Turns stored texts into numbers and back, using the C locale throughout so the user's regional
 * settings don't change the result. The two whole-number functions share one path: parse, round,
 * check the range, then narrow. LeadingNumber stands apart, taking a numeric start and ignoring
 * what follows, and it does not throw.
 */
#include "base/settings/number_text.h"

#include "base/app/error_record.h"

#include <QLocale>

#include <cfenv>
#include <cmath>
#include <limits>

double RoundHalfEven(double value)
{
    // nearbyint follows the thread's current rounding mode, so that mode is set here and put back
    // for other code.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

std::optional<double> ParseDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // Infinity and not-a-number are refused here, so the range checks need not handle them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

qint64 wholeNumber(const QString& text, qint64 low, qint64 high)
{
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    const double rounded = RoundHalfEven(*value);
    // Checked after rounding and before the cast. For 16 bits, 32767.4 becomes 32767 and passes,
    // while 32767.5 becomes 32768 and overflows.
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint64>(rounded);
}

} // namespace

qint32 WholeNumber32(const QString& text)
{
    return static_cast<qint32>(
        wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint16 WholeNumber16(const QString& text)
{
    return static_cast<qint16>(
        wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

double LeadingNumber(const QString& text)
{
    // Neither signs nor leading blanks are accepted: "12.5abc" gives 12.5, "1.2.3" gives 1.2 and
    // "-5" gives 0.
    int end = 0;
    bool seenStop = false;
    bool seenDigit = false;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenStop) {
            seenStop = true;
        } else {
            break;
        }
        ++end;
    }
    if (!seenDigit)
        return 0;
    QString run = text.left(end);
    if (run.endsWith(QLatin1Char('.')))
        run.chop(1);
    if (run.startsWith(QLatin1Char('.')))
        run.prepend(QLatin1Char('0'));
    return QLocale::c().toDouble(run);
}

QString DecimalText(double value)
{
    QString text = QLocale::c().toString(value, 'f', 10);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.00000000001 is trimmed to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
