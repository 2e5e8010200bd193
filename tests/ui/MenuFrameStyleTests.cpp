#include "ui/MenuFrameStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tool bar's extension arrows come from our own loading of Fusion's pictures: they
// must stay Fusion's, at every size, state and device pixel ratio a tool bar asks for.
TEST(MenuFrameStyle, ToolBarExtensionArrowsAreFusionsOwn)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    MenuFrameStyle::install();
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_TRUE(style);
    ASSERT_EQ(style->baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive), 0);
    for (const QStyle::StandardPixmap arrow :
        { QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton }) {
        const QIcon ours = style->standardIcon(arrow);
        const QIcon theirs = fusion->standardIcon(arrow);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (const int size : { 5, 8, 10, 16, 20, 24, 32, 48 })
            for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active })
                for (const qreal ratio : { 1.0, 2.0 }) {
                    const QImage a = ours.pixmap(QSize(size, size), ratio, mode).toImage();
                    const QImage b = theirs.pixmap(QSize(size, size), ratio, mode).toImage();
                    EXPECT_EQ(a, b) << "arrow " << arrow << " size " << size << " mode " << mode << " ratio " << ratio;
                }
    }
}

} // namespace
