#pragma once

#include "canvas/ports/DynamicBackgroundBaking.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

// A baker that writes nothing and answers when the test says so, so a bake can be seen
// while it runs; `failure` makes every answer an error.
class FakeBaker final : public DynamicBackgroundBaking
{
public:
    QString importedImagesDirectory() override { return folder.path(); }
    void bake(const DynamicBackgroundRecipe &recipe, const QString &designID, QSizeF rowSize, const QString &path,
        std::function<void(std::optional<QString>)> done) override
    {
        bakes << designID + " " + QString::number(recipe.seed) + " " + QString::number(rowSize.width());
        pending.push_back(std::move(done));
        (void)path;
    }
    // Answers every bake that waits.
    void finish()
    {
        auto answers = std::move(pending);
        pending.clear();
        for (auto &done : answers)
            done(failure);
    }

    QTemporaryDir folder;
    QStringList bakes;
    std::vector<std::function<void(std::optional<QString>)>> pending;
    std::optional<QString> failure;
};
