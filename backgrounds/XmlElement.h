#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// A small editable XML tree for design documents. Built by a stream reader that never
// expands entities or reads anything outside the text, and written back by its own
// serialiser, so what composition emits is exactly what the tree holds.
class XmlElement
{
public:
    struct Attribute {
        QString qualifiedName;
        QString localName;
        QString value;
    };
    struct Text {
        enum class Kind { characters, cdata, comment };
        Kind kind = Kind::characters;
        QString text;
    };
    using Node = std::variant<std::unique_ptr<XmlElement>, Text>;

    // Why a text could not be read: the reader's message, or what it refused.
    struct ParseFailure {
        bool refused = false;
        QString message;
    };

    // The root element of `source`; refuses entity declarations and references.
    static std::variant<std::unique_ptr<XmlElement>, ParseFailure> parse(const QString &source);

    QString qualifiedName;
    QString localName;
    // Declarations made on this element: prefix ("" for the default namespace), URI.
    std::vector<std::pair<QString, QString>> namespaceDeclarations;
    std::vector<Attribute> attributes;
    std::vector<Node> children;
    XmlElement *parent = nullptr;

    // The local name, or the qualified one when there is none.
    [[nodiscard]] const QString &name() const { return localName.isEmpty() ? qualifiedName : localName; }
    // By qualified name ("fill", "xlink:href").
    [[nodiscard]] std::optional<QString> attribute(const QString &qualifiedName) const;
    [[nodiscard]] bool hasAttribute(const QString &qualifiedName) const;
    // Replaces the value, or adds the attribute at the end.
    void setAttribute(const QString &qualifiedName, const QString &value);

    // Direct element children, in order.
    [[nodiscard]] std::vector<XmlElement *> childElements() const;
    // Direct element children of that local name, in order.
    [[nodiscard]] std::vector<XmlElement *> childElements(const QString &name) const;
    // Every element below this one in document order (not this one).
    [[nodiscard]] std::vector<XmlElement *> descendants() const;

    // The element as text, self-contained: prefixes declared on its ancestors and used
    // below are declared again on it.
    [[nodiscard]] QString serialized() const;

private:
    void collectDescendants(std::vector<XmlElement *> &out) const;
    void write(QString &out, const std::vector<std::pair<QString, QString>> &inherited) const;
};
