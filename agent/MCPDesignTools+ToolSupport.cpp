/*
 * Gives the tool functions their shared target lookup, argument errors, result builders and value
 * parsing. A tool first calls lookupTarget and returns its failure if set, then reads its
 * arguments and returns failureResult if that holds one.
 */
#include "agent/MCPDesignTools+ToolSupport.h"
#include "agent/MCPDocumentRegistry.h"
#include "canvas/GlimmetDocument.h"
#include "model/core/VXArtboard.h"

#include <QRegularExpression>

namespace MCPDesignTools {

std::optional<MCPToolResult> MCPToolArguments::failureResult() const
{
    if (errors().isEmpty() && m_lines.empty())
        return std::nullopt;
    // Each own line carries the number of errors that preceded it, in rising order. With errors A
    // and B and a line marked 1, the output is A, the line, B. The loop runs one past the last
    // error to print lines added after it.
    QStringList lines;
    auto own = m_lines.begin();
    for (qsizetype i = 0; i <= errors().size(); ++i) {
        for (; own != m_lines.end() && own->first == i; ++own)
            lines << QStringLiteral("- ") + own->second;
        if (i < errors().size())
            lines << QStringLiteral("- ") + errors()[i];
    }
    // The text promises that nothing was changed, so callers must ask before their first write.
    return failure(QStringLiteral("Invalid parameters. Nothing was changed.\n") + lines.join(QLatin1Char('\n')));
}

// When only the artboard lookup fails, document is already set, so callers must test failure and
// not document.
ToolTarget lookupTarget(const MCPToolCall &call, bool artboard)
{
    ToolTarget target;
    const auto document = lookupDocument(call.arguments, *call.registry);
    if (!document) {
        target.failure = document.failure();
        return target;
    }
    target.document = document.value();
    if (!artboard)
        return target;
    const auto found = lookupArtboard(call.arguments, *target.document);
    if (!found) {
        target.failure = found.failure();
        return target;
    }
    target.artboard = found.value();
    return target;
}

MCPToolResult failure(const QString &text)
{
    return MCPToolResult::error(text.toStdString());
}

MCPToolResult emptyFailure()
{
    MCPToolResult result;
    result.isError = true;
    return result;
}

MCPToolResult textResult(const QString &text)
{
    return MCPToolResult::text(text.toStdString());
}

MCPToolResult emptyResult()
{
    return MCPToolResult {};
}

std::optional<QUuid> rawUuid(const nlohmann::json &arguments, const char *key)
{
    if (!arguments.is_object())
        return std::nullopt;
    const auto it = arguments.find(key);
    return it == arguments.end() ? std::nullopt : MCPArguments::uuidFrom(*it);
}

std::optional<Color> agentHexColor(const QString &text)
{
    // Only one prefix is dropped: "0xFF5733" passes, "#0xFF5733" does not, and neither does the
    // short form "#F53".
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    else if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
        digits = digits.mid(2);
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!hex.match(digits).hasMatch())
        return std::nullopt;
    return Color::fromHex(QStringLiteral("#") + digits);
}

} // namespace MCPDesignTools
