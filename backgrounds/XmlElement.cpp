/*
 * Reads XML text into a tree of elements and writes any element of it back as text. Each element
 * owns its children through unique_ptr and points back to its parent with a raw pointer, so
 * pointers handed out by the search methods last only as long as the tree that holds them. Parsing
 * stores decoded values and writing escapes them again, so code that edits the tree works with
 * plain text. Namespace declarations are kept apart from attributes, which lets serialized() add
 * those an element inherits from its ancestors.
 */
#include "backgrounds/XmlElement.h"

#include <QXmlStreamReader>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Line breaks and tabs in attributes become character references because a parser would otherwise
// turn them into spaces. A carriage return is escaped in text as well, since a parser normalises a
// raw one to a line feed.
QString escaped(const QString &text, bool inAttribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += "&amp;"_L1;
            break;
        case '<':
            out += "&lt;"_L1;
            break;
        case '>':
            out += "&gt;"_L1;
            break;
        case '"':
            out += inAttribute ? "&quot;"_L1 : "\""_L1;
            break;
        case '\n':
            out += inAttribute ? "&#10;"_L1 : "\n"_L1;
            break;
        case '\r':
            out += "&#13;"_L1;
            break;
        case '\t':
            out += inAttribute ? "&#9;"_L1 : "\t"_L1;
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::variant<std::unique_ptr<XmlElement>, XmlElement::ParseFailure> XmlElement::parse(const QString &source)
{
    QXmlStreamReader reader(source);
    // With this on, the reader reports xmlns declarations apart from the ordinary attributes,
    // which is why they are collected separately below.
    reader.setNamespaceProcessing(true);
    std::unique_ptr<XmlElement> root;
    // The innermost open element, null before the root starts and after it ends. Comments and
    // whitespace outside the root are therefore dropped.
    XmlElement *current = nullptr;
    // A syntax error also makes atEnd() true, so the loop stops there and hasError() is checked
    // afterwards.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities could pull in text the design does not show; a plain doctype is harmless.
            if (!reader.entityDeclarations().isEmpty())
                return ParseFailure { true, u"an entity declaration"_s };
            break;
        case QXmlStreamReader::EntityReference:
            // Predefined references such as &amp; do not come here; the reader delivers them as
            // ordinary characters.
            return ParseFailure { true, u"the entity &"_s + reader.name().toString() + u';' };
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<XmlElement>();
            element->qualifiedName = reader.qualifiedName().toString();
            element->localName = reader.name().toString();
            for (const auto &declaration : reader.namespaceDeclarations())
                element->namespaceDeclarations.emplace_back(
                    declaration.prefix().toString(), declaration.namespaceUri().toString());
            for (const auto &attribute : reader.attributes())
                element->attributes.push_back({ attribute.qualifiedName().toString(), attribute.name().toString(),
                    attribute.value().toString() });
            // Taken before the move empties the unique_ptr. The element itself stays at the same
            // heap address, so this pointer and its children's parent pointers remain valid.
            XmlElement *raw = element.get();
            if (current) {
                element->parent = current;
                current->children.emplace_back(std::move(element));
            } else {
                root = std::move(element);
            }
            current = raw;
            break;
        }
        // Leaving the root sets current to null, as the root has no parent.
        case QXmlStreamReader::EndElement:
            if (current)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            if (current)
                current->children.emplace_back(
                    Text { reader.isCDATA() ? Text::Kind::cdata : Text::Kind::characters, reader.text().toString() });
            break;
        case QXmlStreamReader::Comment:
            if (current)
                current->children.emplace_back(Text { Text::Kind::comment, reader.text().toString() });
            break;
        default:
            break;
        }
    }
    // Must come before the root test: a text that breaks off halfway already has a root, and that
    // partial tree must not be returned.
    if (reader.hasError())
        return ParseFailure { false, reader.errorString() };
    if (!root)
        return ParseFailure { false, u"The document has no root element."_s };
    return root;
}

// The prefix counts: "href" does not find "xlink:href". An attribute with an empty value gives an
// empty string, not nullopt.
std::optional<QString> XmlElement::attribute(const QString &name) const
{
    for (const auto &a : attributes) {
        if (a.qualifiedName == name)
            return a.value;
    }
    return std::nullopt;
}

bool XmlElement::hasAttribute(const QString &name) const
{
    return attribute(name).has_value();
}

// An existing attribute keeps its place in the order. No namespace declaration is added, so a new
// prefix must already be in scope.
void XmlElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : attributes) {
        if (a.qualifiedName == name) {
            a.value = value;
            return;
        }
    }
    // "xlink:href" gets the local name "href"; a name without a colon is its own local name.
    const qsizetype colon = name.indexOf(u':');
    attributes.push_back({ name, colon < 0 ? name : name.mid(colon + 1), value });
}

std::vector<XmlElement *> XmlElement::childElements() const
{
    std::vector<XmlElement *> out;
    for (const auto &node : children) {
        if (const auto *element = std::get_if<std::unique_ptr<XmlElement>>(&node))
            out.push_back(element->get());
    }
    return out;
}

// Compares names without their prefix, so "rect" also finds "svg:rect".
std::vector<XmlElement *> XmlElement::childElements(const QString &wanted) const
{
    std::vector<XmlElement *> out;
    for (XmlElement *element : childElements()) {
        if (element->name() == wanted)
            out.push_back(element);
    }
    return out;
}

// The list is a snapshot: elements added later are not in it, and removing an element leaves its
// pointer here dangling.
std::vector<XmlElement *> XmlElement::descendants() const
{
    std::vector<XmlElement *> out;
    collectDescendants(out);
    return out;
}

// Adds each child before going into it: for a root holding b, which holds c, and then d, the order
// is b, c, d. The recursion is as deep as the nesting.
void XmlElement::collectDescendants(std::vector<XmlElement *> &out) const
{
    for (XmlElement *element : childElements()) {
        out.push_back(element);
        element->collectDescendants(out);
    }
}

QString XmlElement::serialized() const
{
    // Every declaration in scope from the ancestors, nearest first winning.
    std::vector<std::pair<QString, QString>> inherited;
    std::set<QString> seen;
    // Starts at the parent because write() puts out this element's own declarations itself.
    for (const XmlElement *e = parent; e; e = e->parent) {
        for (const auto &declaration : e->namespaceDeclarations) {
            // Insertion succeeds only for the first sight of a prefix, so a nearer declaration
            // hides one further out, as XML scoping requires.
            if (seen.insert(declaration.first).second)
                inherited.push_back(declaration);
        }
    }
    QString out;
    write(out, inherited);
    return out;
}

void XmlElement::write(QString &out, const std::vector<std::pair<QString, QString>> &inherited) const
{
    out += u'<' + qualifiedName;
    // Prefixes this element declares itself; repeating one from the inherited list would give a
    // duplicate attribute, which is not well-formed XML.
    std::set<QString> declared;
    for (const auto &[prefix, uri] : namespaceDeclarations) {
        declared.insert(prefix);
        out += prefix.isEmpty() ? u" xmlns=\""_s : u" xmlns:"_s + prefix + u"=\""_s;
        out += escaped(uri, true) + u'"';
    }
    // The default namespace comes from the surrounding document; only prefixes are carried.
    for (const auto &[prefix, uri] : inherited) {
        if (prefix.isEmpty() || declared.contains(prefix))
            continue;
        out += u" xmlns:"_s + prefix + u"=\""_s + escaped(uri, true) + u'"';
    }
    for (const auto &a : attributes)
        out += u' ' + a.qualifiedName + u"=\""_s + escaped(a.value, true) + u'"';
    // An element without children is written in the short form, so <a></a> comes back as <a/>.
    if (children.empty()) {
        out += u"/>"_s;
        return;
    }
    out += u'>';
    for (const auto &node : children) {
        // Children get an empty list, as the prefixes declared on the outermost element are
        // already in scope for them.
        if (const auto *element = std::get_if<std::unique_ptr<XmlElement>>(&node)) {
            (*element)->write(out, {});
            continue;
        }
        const Text &text = std::get<Text>(node);
        switch (text.kind) {
        case Text::Kind::characters:
            out += escaped(text.text, false);
            break;
        // Escapes mean nothing inside CDATA or comments, so both are written raw. Text from
        // parse() cannot hold the closing mark; text put in by hand must not either.
        case Text::Kind::cdata:
            out += u"<![CDATA["_s + text.text + u"]]>"_s;
            break;
        case Text::Kind::comment:
            out += u"<!--"_s + text.text + u"-->"_s;
            break;
        }
    }
    out += u"</"_s + qualifiedName + u'>';
}
