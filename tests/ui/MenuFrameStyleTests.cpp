#include "ui/MenuFrameStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleFactory>
#include <dlfcn.h>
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

// The image-format plug-ins in the process.
QStringList loadedImageFormatPlugins()
{
    QStringList loaded;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    for (const QString &name : folder.entryList({ QStringLiteral("*.so") }, QDir::Files)) {
        if (void *handle = ::dlopen(QFile::encodeName(folder.filePath(name)).constData(), RTLD_LAZY | RTLD_NOLOAD)) {
            ::dlclose(handle);
            loaded << name;
        }
    }
    return loaded;
}

// Group boxes are framed as Fusion frames them, titled or not, with a check box or not,
// without the image-format plug-ins that Fusion's own reading of its picture loads.
TEST(MenuFrameStyle, GroupBoxFramesAreFusionsOwn)
{
    MenuFrameStyle::install();
    ASSERT_EQ(qobject_cast<QProxyStyle *>(QApplication::style())
                  ->baseStyle()
                  ->name()
                  .compare(QStringLiteral("fusion"), Qt::CaseInsensitive),
        0);
    // Other tests in the same process may have read images already: what counts is that
    // framing loads none of its own.
    const QStringList loadedBefore = loadedImageFormatPlugins();
    struct Case {
        QString title;
        bool checkable;
    };
    const Case cases[] = { { QStringLiteral("Shadow"), false }, { QString(), false },
        { QStringLiteral("Shadow"), true }, { QString(), true } };
    std::vector<QImage> ours;
    for (const Case &c : cases) {
        QGroupBox box(c.title);
        box.setCheckable(c.checkable);
        box.resize(120, 64);
        ours.push_back(box.grab().toImage());
    }
    EXPECT_EQ(loadedImageFormatPlugins(), loadedBefore);

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QGroupBox box(cases[i].title);
        box.setCheckable(cases[i].checkable);
        box.setStyle(fusion.get());
        box.resize(120, 64);
        EXPECT_EQ(ours[i], box.grab().toImage())
            << "title \"" << cases[i].title.toStdString() << "\" checkable " << cases[i].checkable;
    }
}

} // namespace
