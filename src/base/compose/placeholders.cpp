#include "base/compose/placeholders.h"

#include <QStringView>

#include <array>
#include <vector>

namespace {

constexpr QChar Tilde = u'~';

// One piece of the result: a stretch of the message (searched by the
// replacements that follow) or an inserted value (never searched again).
struct Piece {
    qsizetype start = 0; // in the message, for a stretch
    qsizetype length = 0;
    int value = -1; // index of the inserted value, -1 for a stretch
};

// Calls token(view) for every token the left-to-right pairing closes.
template <class F>
void ScanTokens(QStringView message, F&& token)
{
    qsizetype open = -1;
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message[i] != Tilde)
            continue;
        if (open < 0) {
            open = i;
        } else {
            token(message.sliced(open, i - open + 1));
            open = -1;
        }
    }
}

} // namespace

const QStringList& PlaceholderTokens()
{
    static const QStringList tokens{
        QStringLiteral("~Name~"),    QStringLiteral("~Phone~"),   QStringLiteral("~Field 1~"),
        QStringLiteral("~Field 2~"), QStringLiteral("~Field 3~"), QStringLiteral("~Field 4~"),
        QStringLiteral("~Field 5~"),
    };
    return tokens;
}

QStringList MessageTokens(const QString& message)
{
    QStringList tokens;
    ScanTokens(message, [&](QStringView token) { tokens.append(token.toString()); });
    return tokens;
}

qsizetype PersonalisedLengthCap(const QString& message)
{
    return std::max(MaxPersonalisedLength, message.size());
}

QString ClientMsgConvert(const QString& message, const QString& name, const QString& phone, const QString& field1,
                         const QString& field2, const QString& field3, const QString& field4, const QString& field5,
                         bool* cut)
{
    if (cut)
        *cut = false;
    if (message.isEmpty())
        return QString();
    const QStringList& placeholders = PlaceholderTokens();
    const std::array<const QString*, 7> values{&name, &phone, &field1, &field2, &field3, &field4, &field5};

    // The placeholders among the tokens, in the order of their first token.
    std::vector<int> order;
    std::array<bool, 7> listed{};
    ScanTokens(message, [&](QStringView token) {
        if (order.size() == listed.size())
            return;
        for (int p = 0; p < int(placeholders.size()); ++p) {
            if (!listed[size_t(p)] && token == placeholders[p]) {
                listed[size_t(p)] = true;
                order.push_back(p);
                break;
            }
        }
    });
    if (order.empty())
        return message;

    // Each placeholder in turn replaces its occurrences in what is left of
    // the message, left to right and without overlap.
    const QStringView text(message);
    std::vector<Piece> pieces{{0, message.size(), -1}};
    for (int p : order) {
        const QString& placeholder = placeholders[p];
        std::vector<Piece> next;
        next.reserve(pieces.size());
        for (const Piece& piece : pieces) {
            if (piece.value >= 0) {
                next.push_back(piece);
                continue;
            }
            const QStringView stretch = text.sliced(piece.start, piece.length);
            qsizetype from = 0;
            for (;;) {
                const qsizetype hit = stretch.indexOf(placeholder, from);
                if (hit < 0)
                    break;
                if (hit > from)
                    next.push_back({piece.start + from, hit - from, -1});
                next.push_back({0, 0, p});
                from = hit + placeholder.size();
            }
            if (from < stretch.size())
                next.push_back({piece.start + from, stretch.size() - from, -1});
        }
        pieces = std::move(next);
    }

    auto partOf = [&](const Piece& piece) {
        return piece.value >= 0 ? QStringView(*values[size_t(piece.value)]) : text.sliced(piece.start, piece.length);
    };
    const qsizetype cap = PersonalisedLengthCap(message);
    qsizetype whole = 0;
    for (const Piece& piece : pieces)
        whole += partOf(piece).size();
    if (cut)
        *cut = whole > cap;
    QString result;
    result.reserve(std::min(whole, cap));
    for (const Piece& piece : pieces) {
        const QStringView part = partOf(piece);
        const qsizetype room = cap - result.size();
        if (part.size() >= room) {
            QStringView kept = part.first(room);
            // A cut never leaves half of a character that needs two units.
            if (!kept.isEmpty() && kept.back().isHighSurrogate())
                kept.chop(1);
            result.append(kept);
            break;
        }
        result.append(part);
    }
    return result;
}
