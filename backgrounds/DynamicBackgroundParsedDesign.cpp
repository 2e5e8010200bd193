/*
 * Reads a design's SVG text into an element tree and finds the nodes that a recipe can recolour.
 * parse() goes in a fixed order: it refuses forbidden content, reads the labels and property
 * ranges from the metadata, sorts the top-level elements into groups, and lets ColorCollector turn
 * their paints into rows. Each row keeps pointers into the tree that root owns, so rows and
 * slotElements are valid only as long as that tree. applyColors() later follows those pointers and
 * edits the tree in place, leaving the values stored in the rows unchanged.
 */
#include "backgrounds/DynamicBackgroundParsedDesign.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString generatorAttribute = u"data-gm-generator"_s;

bool isStructural(const XmlElement &element)
{
    return element.name() == "defs"_L1 || element.name() == "metadata"_L1;
}

// A url(...) target inside `text` that points outside the document, if any.
std::optional<QString> externalReference(const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf("url("_L1, from, Qt::CaseInsensitive);
        if (start < 0)
            return std::nullopt;
        const qsizetype end = text.indexOf(u')', start);
        // Without a closing bracket the rest of the text is the target. For url( '#sky' ) the
        // bracket content is trimmed, the quotes are cut off and #sky remains, which is internal.
        QString target = text.mid(start + 4, end < 0 ? -1 : end - start - 4).trimmed();
        if (target.size() >= 2 && (target.front() == u'"' || target.front() == u'\''))
            target = target.mid(1, target.size() - 2).trimmed();
        // Whatever is neither a fragment nor a data URI counts as external, relative paths and an
        // empty target included.
        if (!target.startsWith(u'#') && !target.startsWith("data:"_L1))
            return target;
        if (end < 0)
            return std::nullopt;
        from = end;
    }
}

// Checks this one element, not its children, so parse() calls it for the root and for each
// descendant. It compares local names, which makes a namespace prefix on a tag or on href
// irrelevant.
std::optional<DynamicBackgroundLoadError> checkSafety(const XmlElement &element)
{
    if (element.localName == "script"_L1 || element.localName == "foreignObject"_L1)
        return DynamicBackgroundLoadError::forbidden(u'<' + element.localName + u'>');
    for (const auto &attribute : element.attributes) {
        if (attribute.localName == "href"_L1) {
            if (!attribute.value.startsWith(u'#') && !attribute.value.startsWith("data:"_L1))
                return DynamicBackgroundLoadError::forbidden(u"external reference "_s + attribute.value);
        } else if (const auto target = externalReference(attribute.value)) {
            return DynamicBackgroundLoadError::forbidden(u"external reference "_s + *target);
        }
    }
    // Style sheets can fetch too.
    if (element.localName == "style"_L1) {
        for (const auto &node : element.children) {
            const auto *text = std::get_if<XmlElement::Text>(&node);
            if (!text || text->kind == XmlElement::Text::Kind::comment)
                continue;
            if (text->text.contains("@import"_L1, Qt::CaseInsensitive))
                return DynamicBackgroundLoadError::forbidden(u"external reference @import"_s);
            if (const auto target = externalReference(text->text))
                return DynamicBackgroundLoadError::forbidden(u"external reference "_s + *target);
        }
    }
    return std::nullopt;
}

// The colour rows of one group while its elements are scanned.
struct GroupScan {
    QString group;
    int counter = 0;
    // Looked up by exact hex and opacity. The second value is an index into the parsed rows,
    // because a pointer would dangle when that vector grows.
    std::vector<std::pair<std::pair<QString, double>, size_t>> rowByColor;
    std::map<QString, size_t> firstRowOfHex;
    // Invisible uses of a colour seen before any visible one. What is still here when the scan
    // ends is dropped, so a colour that is hidden throughout its group gets no row.
    std::map<QString, std::vector<DynamicBackgroundParsedDesign::Target>> pendingHidden;
};

// Builds the rows of all groups. One collector has to serve the whole document, since m_visited
// lets a gradient contribute its stops just once, to the first group that uses it.
class ColorCollector
{
public:
    ColorCollector(DynamicBackgroundParsedDesign &parsed, const std::map<QString, XmlElement *> &gradients)
        : m_parsed(parsed)
        , m_gradients(gradients)
    {
    }

    void scanGroup(const QString &group, const std::vector<XmlElement *> &elements)
    {
        GroupScan scan;
        scan.group = group;
        for (XmlElement *element : elements) {
            collect(scan, element, u"fill"_s, u"fill-opacity"_s);
            collect(scan, element, u"stroke"_s, u"stroke-opacity"_s);
        }
    }

private:
    // Adds one paint of an element to the rows. A gradient reference leads to a call for each
    // stop; any other value that normalizedHex() rejects is ignored.
    void collect(GroupScan &scan, XmlElement *element, const QString &attribute, const QString &opacityAttribute)
    {
        const auto raw = element->attribute(attribute);
        if (!raw)
            return;
        QString value = *raw;
        while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
            value.remove(0, 1);
        while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
            value.chop(1);
        if (value.startsWith("url(#"_L1) && value.endsWith(u')')) {
            // url(#sky) has 9 characters: 5 before the id and 1 after it, so mid(5, 3) gives sky.
            const QString id = value.mid(5, value.size() - 6);
            const auto found = m_gradients.find(id);
            // The insert happens before the stops are scanned, so a stop that points back to its
            // own gradient ends here and cannot recurse forever.
            if (found == m_gradients.end() || !m_visited.insert(found->second).second)
                return;
            for (XmlElement *stop : found->second->childElements(u"stop"_s))
                collect(scan, stop, u"stop-color"_s, u"stop-opacity"_s);
            return;
        }
        const auto hex = DynamicBackgroundColorRow::normalizedHex(value);
        if (!hex)
            return;
        double opacity = 1;
        if (const auto text = element->attribute(opacityAttribute)) {
            if (const auto number = DynamicBackgroundParsedDesign::readNumber(*text))
                opacity = *number;
        }
        // A hidden paint makes no row of its own. It follows the first row of the same hex in the
        // group, so recolouring that row keeps the two in step, while appliesOpacity is false so
        // that it is not made visible.
        if (opacity <= 0) {
            DynamicBackgroundParsedDesign::Target hidden { element, attribute, opacityAttribute, false };
            if (const auto first = scan.firstRowOfHex.find(*hex); first != scan.firstRowOfHex.end())
                m_parsed.rows[first->second].targets.push_back(hidden);
            else
                scan.pendingHidden[*hex].push_back(hidden);
            return;
        }
        const DynamicBackgroundParsedDesign::Target target { element, attribute, opacityAttribute, true };
        for (const auto &[color, index] : scan.rowByColor) {
            if (color.first == *hex && color.second == opacity) {
                m_parsed.rows[index].targets.push_back(target);
                return;
            }
        }
        // The key is the group name and a count from 1, such as Sky#1. Recipes and metadata labels
        // refer to rows by it, so changing the scan order would attach them to other colours.
        ++scan.counter;
        DynamicBackgroundParsedDesign::RowNodes row;
        row.row.key = scan.group + u'#' + QString::number(scan.counter);
        row.row.group = scan.group;
        row.row.index = scan.counter;
        row.row.hex = *hex;
        row.row.opacity = opacity;
        const auto label = m_parsed.labels.find(row.row.key);
        row.row.label = label != m_parsed.labels.end() ? label->second : u"Color "_s + QString::number(scan.counter);
        row.targets.push_back(target);
        if (const auto pending = scan.pendingHidden.find(*hex); pending != scan.pendingHidden.end()) {
            row.targets.insert(row.targets.end(), pending->second.begin(), pending->second.end());
            scan.pendingHidden.erase(pending);
        }
        const size_t index = m_parsed.rows.size();
        m_parsed.rows.push_back(std::move(row));
        scan.rowByColor.push_back({ { *hex, opacity }, index });
        // try_emplace keeps the earliest row of this hex: with #FF0000 at opacity 1 and then at
        // 0.5, later hidden uses go to the first.
        scan.firstRowOfHex.try_emplace(*hex, index);
    }

    DynamicBackgroundParsedDesign &m_parsed;
    const std::map<QString, XmlElement *> &m_gradients;
    std::set<XmlElement *> m_visited;
};

// Four decimals without trailing zeros: 0.25 becomes 0.2500 and then 0.25, while 1 becomes 1.0000,
// loses its zeros and then the bare point.
QString opacityText(double opacity)
{
    QString text = QString::number(opacity, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() || text == "-"_L1 ? u"0"_s : text;
}

} // namespace

std::optional<double> DynamicBackgroundParsedDesign::readNumber(const QString &text)
{
    // strtod skips leading white space, so it has to be refused here.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The POSIX form whatever the process locale says.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, posix);
    // The whole text must have been consumed: 12px stops at the p and is refused, as is 0,5 at the
    // comma.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<quint64> DynamicBackgroundParsedDesign::readSeed(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'+')) {
        digits = digits.mid(1);
    } else if (digits.startsWith(u'-')) {
        negative = true;
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // Tests before multiplying, since unsigned arithmetic would wrap unnoticed. At
        // 1844674407370955161 a further digit 5 gives exactly the 64-bit maximum and passes; for a
        // 6 the limit is one lower and the text is refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

std::variant<std::unique_ptr<DynamicBackgroundParsedDesign>, DynamicBackgroundLoadError>
DynamicBackgroundParsedDesign::parse(const QString &source)
{
    auto parsedRoot = XmlElement::parse(source);
    if (auto *failure = std::get_if<XmlElement::ParseFailure>(&parsedRoot)) {
        return failure->refused ? DynamicBackgroundLoadError::forbidden(failure->message)
                                : DynamicBackgroundLoadError::notWellFormed(failure->message);
    }
    std::unique_ptr<DynamicBackgroundParsedDesign> parsed(new DynamicBackgroundParsedDesign);
    parsed->root = std::move(std::get<std::unique_ptr<XmlElement>>(parsedRoot));
    XmlElement &root = *parsed->root;
    if (root.name() != "svg"_L1)
        return DynamicBackgroundLoadError::notSVG();

    if (auto refusal = checkSafety(root))
        return *refusal;
    for (const XmlElement *element : root.descendants()) {
        if (auto refusal = checkSafety(*element))
            return *refusal;
    }

    // This precedes the colour scan because the collector looks up labels as it creates rows. With
    // several design entries, later values replace earlier ones.
    for (XmlElement *metadata : root.childElements(u"metadata"_s)) {
        for (XmlElement *design : metadata->childElements(u"design"_s)) {
            if (const auto name = design->attribute(u"name"_s))
                parsed->name = *name;
            if (const auto seedText = design->attribute(u"seed"_s)) {
                if (const auto seed = readSeed(*seedText))
                    parsed->seed = *seed;
            }
            for (XmlElement *entry : design->childElements()) {
                if (entry->name() == "color"_L1) {
                    const auto key = entry->attribute(u"key"_s);
                    const auto label = entry->attribute(u"label"_s);
                    if (key && label)
                        parsed->labels[*key] = *label;
                } else if (entry->name() == "prop"_L1) {
                    const auto slot = entry->attribute(u"for"_s);
                    const auto name = entry->attribute(u"name"_s);
                    if (!slot || !name)
                        continue;
                    PropMeta meta;
                    meta.label = entry->attribute(u"label"_s);
                    const auto number = [&](const QString &attribute) -> std::optional<double> {
                        const auto text = entry->attribute(attribute);
                        return text ? readNumber(*text) : std::nullopt;
                    };
                    meta.min = number(u"min"_s);
                    meta.max = number(u"max"_s);
                    meta.step = number(u"step"_s);
                    parsed->propMeta[*slot + u'.' + *name] = meta;
                }
            }
        }
    }

    std::vector<std::pair<QString, std::vector<XmlElement *>>> groups;
    std::vector<XmlElement *> designGroup;
    for (XmlElement *top : root.childElements()) {
        if (isStructural(*top))
            continue;
        // A slot is listed here and also stays in the scan below, so its own fill can become a
        // colour row.
        if (top->hasAttribute(generatorAttribute))
            parsed->slotElements.push_back(top);
        const auto below = top->descendants();
        for (const XmlElement *element : below) {
            if (element->hasAttribute(generatorAttribute))
                return DynamicBackgroundLoadError::forbidden(u"a generator slot nested inside another element"_s);
        }
        std::vector<XmlElement *> members { top };
        members.insert(members.end(), below.begin(), below.end());
        if (top->name() == "g"_L1)
            groups.emplace_back(top->attribute(u"id"_s).value_or(u"Group"_s), std::move(members));
        else
            designGroup.insert(designGroup.end(), members.begin(), members.end());
    }
    // Loose top-level elements share one group, which is scanned after the named ones wherever its
    // elements stand in the document.
    if (!designGroup.empty())
        groups.emplace_back(u"Design"_s, std::move(designGroup));

    std::map<QString, XmlElement *> gradients;
    for (XmlElement *element : root.descendants()) {
        if (element->name() != "linearGradient"_L1 && element->name() != "radialGradient"_L1)
            continue;
        if (const auto id = element->attribute(u"id"_s))
            gradients[*id] = element;
    }

    ColorCollector collector(*parsed, gradients);
    for (const auto &[group, elements] : groups)
        collector.scanGroup(group, elements);
    return parsed;
}

void DynamicBackgroundParsedDesign::applyColors(const DynamicBackgroundRecipe &recipe)
{
    for (auto &row : rows) {
        const auto override = recipe.colors.find(row.row.key);
        if (override == recipe.colors.end())
            continue;
        // An override with an unusable hex falls back to the row's original colour, and its
        // opacity still applies.
        const QString color = DynamicBackgroundColorRow::normalizedHex(override->second.hex).value_or(row.row.hex);
        const double value = override->second.opacity;
        // Written so that NaN, which fails both comparisons, ends as 0.
        const QString opacity = opacityText(value > 1 ? 1 : (value >= 0 ? value : 0));
        for (const Target &target : row.targets) {
            target.element->setAttribute(target.attribute, color);
            if (target.appliesOpacity)
                target.element->setAttribute(target.opacityAttribute, opacity);
        }
    }
}
