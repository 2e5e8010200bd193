#include "model/core/VXShapeKind.h"

#include <QSet>
#include <gtest/gtest.h>

// The stored words are a file format: every kind keeps its word, and no other text names one.
TEST(ShapeKind, EveryKindReadsBackFromItsStoredWordAndNothingElseIsAKind)
{
    const struct {
        VXShapeKind kind;
        const char *word;
        bool corners;
    } kinds[] = { { VXShapeKind::rectangle, "rectangle", true }, { VXShapeKind::ellipse, "ellipse", false } };
    ASSERT_EQ(std::size(kinds), allShapeKinds.size());
    QSet<QString> words;
    for (const auto &k : kinds) {
        EXPECT_EQ(toString(k.kind), QString::fromLatin1(k.word));
        EXPECT_EQ(shapeKindFromString(toString(k.kind)), k.kind) << k.word;
        EXPECT_EQ(hasCornerRadius(k.kind), k.corners) << k.word;
        words.insert(toString(k.kind));
    }
    EXPECT_EQ(words.size(), qsizetype(allShapeKinds.size()));
    for (const char *other : { "", "Ellipse", "RECTANGLE", " ellipse", "triangle", "shape" })
        EXPECT_EQ(shapeKindFromString(QString::fromLatin1(other)), std::nullopt) << other;
}
