/*
 * Reads the text listing of a simulated device's displays into records, and helps choose among
 * them by type, darkness and size. The parser walks the lines once, gathering "key: value" fields
 * under a numbered header, and turns them into a screen when the block ends. A block without a
 * device name or a valid pixel size is dropped. The darkness test works on an image file on its
 * own; its answer reaches the choice of the largest screen through the caller, as a flag paired
 * with each screen.
 */
#include "capture/SimulatorScreen.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace {

// An optional sign followed only by decimal digits, without overflow.
std::optional<qint64> screenParseInteger(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern comes first because toLongLong also accepts surrounding white space, which is
    // not wanted here.
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone can still overflow: 9223372036854775808 is one above the qint64 maximum and
    // gives none.
    if (!ok)
        return std::nullopt;
    return value;
}

bool screenIsHorizontalSpace(QChar c)
{
    // A tab is a control character to Unicode, so it needs its own test; the category adds others
    // such as the no-break space.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString screenTrimHorizontal(const QString &line)
{
    qsizetype b = 0, e = line.size();
    while (b < e && screenIsHorizontalSpace(line[b]))
        ++b;
    while (e > b && screenIsHorizontalSpace(line[e - 1]))
        --e;
    return line.mid(b, e - b);
}

} // namespace

// Expects a line already trimmed, since the first and last characters decide at once.
bool SimulatorScreen::isBlockHeader(const QString &line)
{
    if (!line.startsWith(QLatin1Char('(')) || !line.endsWith(QLatin1Char(':')))
        return false;
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    // An index below 2 means there is no closing bracket, or nothing between the brackets as in
    // "()".
    if (close < 2)
        return false;
    for (qsizetype i = 1; i < close; ++i) {
        if (!line[i].isNumber())
            return false;
    }
    // Demands at least one character between the bracket and the final colon. "(1):" has size 4
    // and its bracket at 2, which leaves 2 and fails; "(1) A:" leaves 4 and passes.
    return line.size() - close >= 3;
}

// Takes text such as "{1170, 2532}": the braces and spaces come off the ends, the rest is split at
// the comma, and the pair is 1170 and 2532.
std::optional<std::pair<qint64, qint64>> SimulatorScreen::parsePixelSize(const QString &value)
{
    auto isEdge = [](QChar c) { return c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char(' '); };
    qsizetype b = 0, e = value.size();
    while (b < e && isEdge(value[b]))
        ++b;
    while (e > b && isEdge(value[e - 1]))
        --e;
    std::vector<qint64> numbers;
    for (const QString &chunk : value.mid(b, e - b).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (auto n = screenParseInteger(chunk.trimmed()))
            numbers.push_back(*n);
    }
    // Chunks that are not integers were skipped above, so the count is taken of the numbers that
    // parsed. One number, three numbers or a zero edge all give none.
    if (numbers.size() != 2 || numbers[0] <= 0 || numbers[1] <= 0)
        return std::nullopt;
    return std::pair { numbers[0], numbers[1] };
}

std::vector<SimulatorScreen> SimulatorScreen::parse(const QString &output)
{
    std::vector<SimulatorScreen> screens;
    QHash<QString, QString> fields;
    std::optional<qsizetype> blockIndent;

    // Closes the current block, if there is one, and clears the state for the next. It runs at a
    // new header, at a line that leaves the block, and once after the last line.
    auto finish = [&] {
        if (blockIndent) {
            const QString device = fields.value(QStringLiteral("device name"));
            const auto size = fields.contains(QStringLiteral("pixel size"))
                ? parsePixelSize(fields.value(QStringLiteral("pixel size")))
                : std::nullopt;
            if (!device.isEmpty() && size) {
                SimulatorScreen s;
                // A missing id reads as an empty string, which does not parse, so the screen is
                // kept without an id.
                s.screenID = screenParseInteger(fields.value(QStringLiteral("screen id")));
                s.name = fields.contains(QStringLiteral("name")) ? fields.value(QStringLiteral("name")) : device;
                s.deviceName = device;
                if (fields.contains(QStringLiteral("unique id")))
                    s.uniqueID = fields.value(QStringLiteral("unique id"));
                s.type = fields.value(QStringLiteral("screen type"));
                s.pixelSize = *size;
                screens.push_back(std::move(s));
            }
        }
        fields.clear();
        blockIndent.reset();
    };

    // A "\r\n" pair splits into the line and an extra empty one, which does no harm because empty
    // lines neither end a block nor hold a field.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString &line : output.split(lineBreaks)) {
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == QLatin1Char(' ') || line[indent] == QLatin1Char('\t')))
            ++indent;
        const QString trimmed = screenTrimHorizontal(line);
        // Headers are tested before the indentation, so a header starts a new block however deep
        // it stands.
        if (isBlockHeader(trimmed)) {
            finish();
            blockIndent = indent;
            continue;
        }
        if (!blockIndent)
            continue;
        // A line no deeper than its header ends the block and is itself discarded; what follows is
        // ignored until the next header.
        if (!trimmed.isEmpty() && indent <= *blockIndent) {
            finish();
            continue;
        }
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Splitting at the first colon keeps later colons in the value. Keys are lowercased to
        // match the lookups in finish, and a repeated key keeps its last value.
        fields.insert(
            screenTrimHorizontal(trimmed.left(colon)).toLower(), screenTrimHorizontal(trimmed.mid(colon + 1)));
    }
    finish();
    return screens;
}

std::vector<SimulatorScreen> SimulatorScreen::integratedScreens(const QString &output)
{
    std::vector<SimulatorScreen> screens = parse(output);
    std::erase_if(screens,
        [](const SimulatorScreen &s) { return s.type.compare(QLatin1String("Integrated"), Qt::CaseInsensitive) != 0; });
    return screens;
}

std::optional<bool> SimulatorScreen::isAllDark(const QString &imagePath, int threshold)
{
    QImageReader reader(imagePath);
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // This format fixes the bytes as red, green, blue, alpha on every platform. Premultiplying
    // scales colour by alpha, so a fully transparent white pixel reads as 0, 0, 0 and counts as
    // dark.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return std::nullopt;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            const uchar *p = row + 4 * x;
            // The limit itself is still dark: with a threshold of 10, a component of 10 passes and
            // 11 ends the scan.
            if (p[0] > threshold || p[1] > threshold || p[2] > threshold)
                return false;
        }
    }
    return true;
}

std::optional<SimulatorScreen> SimulatorScreen::largestNonDark(
    const std::vector<std::pair<SimulatorScreen, bool>> &screens)
{
    std::optional<SimulatorScreen> best;
    // In long double, so absurd sizes compare without overflow.
    long double bestArea = -1;
    for (const auto &[screen, dark] : screens) {
        if (dark)
            continue;
        const long double area = (long double)screen.pixelSize.first * (long double)screen.pixelSize.second;
        // The strict comparison keeps the earlier screen on a tie: after 100 by 50, a 50 by 100
        // screen has the same area of 5000 and does not replace it. If all are dark, best stays
        // empty.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}
