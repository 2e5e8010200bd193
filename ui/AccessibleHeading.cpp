/*
 * Gives marked QLabels the accessible role of a heading. mark() sets a dynamic property on the
 * label, and a factory registered with QAccessible on the first call looks for that property when
 * Qt asks for an accessible interface.
 */
#include "ui/AccessibleHeading.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr const char *headingProperty = "glimmetAccessibleHeading";

class HeadingAccessible : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const auto *label = static_cast<const QLabel *>(widget());
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *headingAccessible(const QString &className, QObject *object)
{
    // Null passes the object on, so unmarked labels keep the interface Qt would give them.
    if (className != QLatin1String("QLabel") || !object || !object->property(headingProperty).toBool())
        return nullptr;
    return new HeadingAccessible(static_cast<QLabel *>(object));
}

} // namespace

namespace AccessibleHeading {

void mark(QLabel *label)
{
    // The static initialiser runs once per process, so marking many labels registers one factory.
    static const bool installed = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    (void)installed;
    label->setProperty(headingProperty, true);
}

bool isMarked(const QLabel *label)
{
    return label->property(headingProperty).toBool();
}

} // namespace AccessibleHeading
